/*
 * Builds the head of a tab: a title column with a "Home › crumb" row under it, and a search input
 * whose style, icon, hint and size are all set here.
 */
#include "shared/widgets/page_header.h"

#include "core/theme/tones.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/input_frame.h"
#include "shared/widgets/labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace dk {

QWidget *titleBlock(const QString &title, const QString &crumb)
{
    auto *block = new QWidget;
    auto *col = bareColumn(block, 4);
    col->addWidget(interLabel(title, 20, 700, tone::ink));
    auto *crumbs = new QHBoxLayout;
    crumbs->setSpacing(4);
    crumbs->addWidget(interLabel(QStringLiteral("Home"), 12, 500, tone::muted));
    crumbs->addWidget(new IconView(QStringLiteral("chevron_right"), 14, tone::color(tone::faint)));
    crumbs->addWidget(interLabel(crumb, 12, 600, tone::green));
    // The stretch keeps the crumb row packed to the left.
    crumbs->addStretch(1);
    col->addLayout(crumbs);
    return block;
}

QWidget *tabSearchField(const QString &hint, int width, int height)
{
    auto *frame = new InputFrame;
    frame->setObjectName(QStringLiteral("tabSearchField"));
    // The style provider captures the height, so the drawn style matches the fixed height set
    // below.
    frame->setStyleProvider([height](const QWidget *) { return InputFrameStyle::tabSearch(height); });
    frame->setLeadingIcon(QStringLiteral("search"), 18);
    frame->lineEdit()->setPlaceholderText(hint);
    frame->setFixedHeight(height);
    // Any width of 0 or less leaves the width to the layout.
    if (width > 0)
        frame->setFixedWidth(width);
    return frame;
}

} // namespace dk
