/*
 * Builds the members tab's header band: a title block with a breadcrumb, a search field and an add
 * button, plus a sync button on the wide layout only. The `isMobile` input picks the layout. The
 * narrow layout puts the title and add button in a row above a full-width search field. The wide
 * layout puts everything in one row with a fixed-width search field. Search edits and add clicks
 * are forwarded to the optional `Inputs` callbacks, and `onSync` goes straight to the
 * `SyncButton`. `setSyncState` keeps `m_inputs` current and updates the button only when it
 * exists.
 */
#include "screens/dashboard/tabs/members_tab/members_header.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/tones.h"
#include "screens/dashboard/tabs/members_tab/members_shared_widgets.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/input_frame.h"
#include "shared/widgets/sync_button.h"
#include "shared/widgets/theme_watch.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace dk::members {

MembersHeader::MembersHeader(Inputs inputs, QWidget *parent)
    : QWidget(parent), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("membersHeader"));
    // This flag picks the placeholder, the add button's label, the layout, and whether a sync
    // button is created at all.
    const bool mobile = m_inputs.isMobile;

    auto *titleBlock = new QWidget(this);
    auto *tl = bareColumn(titleBlock, 4);
    auto *title = new QLabel(QStringLiteral("Club Members"), titleBlock);
    title->setObjectName(QStringLiteral("membersTitle"));
    title->setTextFormat(Qt::PlainText);
    // The title and the "Home" crumb take their colours from the current scheme through
    // `watchTheme`, while the current-page crumb below gets a fixed green tone once.
    watchTheme(title, [title] { applyTextStyle(title, {interFont(20, 700), AppColorSchemeX::colors(title).textPrimary}); });
    tl->addWidget(title);
    auto *crumbs = new QWidget(titleBlock);
    auto *cl = bareRow(crumbs, 2);
    auto *home = new QLabel(QStringLiteral("Home"), crumbs);
    home->setTextFormat(Qt::PlainText);
    watchTheme(home, [home] { applyTextStyle(home, {interFont(12), AppColorSchemeX::colors(home).textSecondary}); });
    cl->addWidget(home);
    cl->addWidget(new IconView(QStringLiteral("chevron_right"), 14, tone::color(tone::faint), crumbs));
    auto *here = new QLabel(QStringLiteral("Member Directory"), crumbs);
    here->setTextFormat(Qt::PlainText);
    applyTextStyle(here, {interFont(12, 600), tone::color(tone::green)});
    cl->addWidget(here);
    cl->addStretch(1);
    tl->addWidget(crumbs);

    auto *searchFrame = new InputFrame(this);
    searchFrame->setObjectName(QStringLiteral("membersSearch"));
    searchFrame->setStyleProvider([](const QWidget *w) { return InputFrameStyle::memberSearch(themeOf(w)); });
    searchFrame->setLeadingIcon(QStringLiteral("search"), 18);
    m_search = searchFrame->lineEdit();
    m_search->setPlaceholderText(mobile ? QStringLiteral("Search members...") : QStringLiteral("Search anything..."));
    // The text is set before `textChanged` is connected, so the starting text does not call
    // `onSearch`.
    m_search->setText(m_inputs.searchText);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        // `onSearch` may be empty, and then edits are simply not reported.
        if (m_inputs.onSearch) m_inputs.onSearch(text);
    });

    m_add = new FilledButton(ButtonLook::membersAdd(),
                             mobile ? QStringLiteral("Add Member") : QStringLiteral("REGISTER NEW MEMBER"), [this] {
                                 // `onAdd` is optional in the same way.
                                 if (m_inputs.onAdd) m_inputs.onAdd();
                             },
                             this);

    // In the narrow layout the search frame keeps no fixed width, so it stretches across the whole
    // column.
    if (mobile) {
        auto *col = paddedColumn(this, {16, 14, 16, 14}, 12);
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(titleBlock, 1);
        row->addWidget(m_add);
        col->addLayout(row);
        col->addWidget(searchFrame);
    } else {
        auto *row = paddedRow(this, {24, 18, 24, 18}, 12);
        row->addWidget(titleBlock, 1);
        // Only the wide layout pins the search field to 240 pixels.
        searchFrame->setFixedWidth(240);
        row->addWidget(searchFrame);
        // The sync button exists only here, so on the narrow layout `m_sync` stays null and
        // `syncButton()` and `syncText()` return null and an empty string.
        m_sync = new SyncButton(m_inputs.unsyncedCount, m_inputs.isSyncing, m_inputs.onSync, this);
        row->addWidget(m_sync);
        row->addWidget(m_add);
    }
    // The starting state goes through the same path later updates use; on the narrow layout this
    // only rewrites `m_inputs`.
    setSyncState(m_inputs.unsyncedCount, m_inputs.isSyncing);
}

void MembersHeader::setSyncState(int unsyncedCount, bool isSyncing)
{
    // The state is stored even when there is no sync button.
    m_inputs.unsyncedCount = unsyncedCount;
    m_inputs.isSyncing = isSyncing;
    if (m_sync) m_sync->setState(unsyncedCount, isSyncing);
}

QAbstractButton *MembersHeader::syncButton() const
{
    return m_sync;
}

QString MembersHeader::syncText() const
{
    // With no sync button this returns an empty `QString` rather than touching a null pointer.
    return m_sync ? m_sync->text() : QString();
}

void MembersHeader::paintEvent(QPaintEvent *)
{
    const AppColorScheme &c = AppColorSchemeX::colors(this);
    QPainter p(this);
    p.fillRect(rect(), c.card);
    p.setPen(QPen(c.border, 1));
    // `rect().bottom()` is `height() - 1`, so the 1-pixel border lies on the widget's last pixel
    // row.
    p.drawLine(rect().bottomLeft(), rect().bottomRight());
}

} // namespace dk::members
