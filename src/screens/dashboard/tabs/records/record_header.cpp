/*
 * Builds the record tabs' search field and the base of their head band. SearchBox mirrors its text
 * both ways with a TextController, and only Enter runs its submit callback. RecordHeader keeps a
 * copy of its args. Subclasses add rows to band() and create the title, sync button and search box
 * through the make helpers, whose callbacks look up the stored callbacks when tapped. setSyncState
 * updates the stored state and, if the button exists, the button.
 */
#include "screens/dashboard/tabs/records/record_header.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "screens/dashboard/tabs/records/record_look.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/input_frame.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/notifiers.h"
#include "shared/widgets/sync_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace dk::records {

SearchBox::SearchBox(TextController *controller, const QString &hint, int height, std::function<void()> onSubmit,
                     QWidget *parent)
    : QWidget(parent), m_frame(new InputFrame)
{
    auto *l = bareRow(this);
    l->addWidget(m_frame);
    // The style is computed per widget, so it follows the theme in force at the frame; the height
    // is captured by value.
    m_frame->setStyleProvider([height](const QWidget *w) { return InputFrameStyle::recordSearch(themeOf(w), height); });
    m_frame->setLeadingIcon(QStringLiteral("search"), 18);
    QLineEdit *edit = m_frame->lineEdit();
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(hint);
    if (controller) {
        edit->setText(controller->text());
        // textEdited fires only on user edits. The controller's own changes come back through
        // textChanged and are written only when they differ, so the two never bounce the same
        // text.
        connect(edit, &QLineEdit::textEdited, controller, &TextController::setText);
        connect(controller, &TextController::textChanged, edit, [edit](const QString &t) {
            if (edit->text() != t) edit->setText(t);
        });
    }
    // `onSubmit` may be empty; it is checked on each press rather than at connection time.
    connect(edit, &QLineEdit::returnPressed, this, [onSubmit] {
        if (onSubmit) onSubmit();
    });
}

QLineEdit *SearchBox::lineEdit() const { return m_frame->lineEdit(); }

RecordHeader::RecordHeader(const QString &objectName, const RecordHeaderArgs &args, QWidget *parent)
    : QWidget(parent), m_args(args)
{
    setObjectName(objectName);
    themedBackground(this, [](const AppColorScheme &c) { return c.card; });
    const bool mobile = m_args.isMobile;
    m_band = new QVBoxLayout(this);
    // Mobile uses 16 px at the sides and 14 px above and below; desktop uses 24 px at the sides,
    // 20 px on top and 18 px at the bottom.
    m_band->setContentsMargins(mobile ? 16 : 24, mobile ? 14 : 20, mobile ? 16 : 24, mobile ? 14 : 18);
    m_band->setSpacing(mobile ? 12 : 16);
}

QLabel *RecordHeader::tabTitle(const QString &text) const
{
    auto *title = makeThemedLabel(text, interFont(m_args.isMobile ? 20 : 22, 700), [](const AppColorScheme &c) { return c.textPrimary; });
    title->setObjectName(QStringLiteral("tabTitle"));
    return title;
}

SyncButton *RecordHeader::makeSyncButton()
{
    // The button is kept in m_sync so setSyncState can reach it later. The tap reads m_args.onSync
    // at tap time.
    m_sync = new SyncButton(m_args.unsyncedCount, m_args.isSyncing, [this] {
        if (m_args.onSync) m_args.onSync();
    });
    return m_sync;
}

SearchBox *RecordHeader::makeSearchBox(const QString &mobileHint)
{
    const bool mobile = m_args.isMobile;
    // `mobileHint` is used only on mobile; desktop always shows the fixed hint. The heights are 38
    // px on mobile and 40 px on desktop.
    m_search = new SearchBox(m_args.controller, mobile ? mobileHint : QStringLiteral("Search anything..."), mobile ? 38 : 40,
                             [this] {
                                 if (m_args.onSearch) m_args.onSearch();
                             });
    return m_search;
}

void RecordHeader::setSyncState(int unsyncedCount, bool isSyncing)
{
    // The state is stored even when no button exists yet, so a sync button made later starts from
    // the current count and flag.
    m_args.unsyncedCount = unsyncedCount;
    m_args.isSyncing = isSyncing;
    if (m_sync) m_sync->setState(unsyncedCount, isSyncing);
}

} // namespace dk::records
