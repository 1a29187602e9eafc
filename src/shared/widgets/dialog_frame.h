#pragma once
// The frame of every dialog shown with ModalHost (modal_host.h): a rounded card, optionally
// outlined and shadowed, at most (or exactly) so wide, with the dialog's rows in its body.
// Its look is a DialogFrameLook; each family of dialogs has a named preset. A frame may carry
// a title row (the title, an optional subtitle, an optional close button) and, when banded,
// a divider under the title and a right-aligned row of actions under a second divider.
// The frame keeps no state and never closes itself: the owning dialog's callbacks do.
#include "core/theme/app_theme.h"

#include <QColor>
#include <QList>
#include <QMargins>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace dk {

class IconButton;

struct DialogFrameLook
{
    // A colour picked at paint time from the theme in force at the frame.
    using Colour = QColor (*)(const QWidget *);

    struct Shadow
    {
        QColor colour;
        int dy = 0;
        qreal blur = 0;
    };

    // The title row: none (the dialog draws its own), a row of title and close button above
    // the body, or a band with dividers and an action row (the monitoring screen's dialogs).
    enum class Header { None, Row, Band };

    struct Title
    {
        int px = 16;
        int weight = 700;
        Colour colour = nullptr;
        bool wraps = false;
    };

    struct Close
    {
        int iconPx = 18;
        int side = 32; // the filled square
        qreal radius = 8;
        Colour fill = nullptr;
        Colour icon = nullptr;
    };

    qreal radius = 20;
    Colour fill = nullptr;
    Colour border = nullptr; // null: no outline
    qreal borderWidth = 1;
    std::optional<Shadow> shadow;
    // Drawn on its own (a grab), the corners outside the card stay clear instead of taking
    // the window colour.
    bool clearCorners = false;
    std::optional<Brightness> theme; // drawn in this theme whatever the application's

    int maxWidth = QWIDGETSIZE_MAX;
    bool fixedWidth = false;     // exactly maxWidth wide
    bool scrolls = true;         // the body scrolls when the window is too low for it
    bool heightForWidth = true;  // false: as high as the rows ask, whatever the width
    QMargins padding;            // around the title row and the body
    QMargins bodyPadding;        // inside the scrolling body
    int spacing = 0;             // between the body's rows

    Header header = Header::None;
    Title title;
    Title subtitle{13, 400, nullptr, true};
    int titleGap = 0; // between the title row and the body
    Close close;

    // The light dialogs of the monitoring screen: white, corner 20, a soft deep shadow, the
    // title (and subtitle) in a band over a divider, the body 24 px inside, the actions below.
    static DialogFrameLook banded(int maxWidth);
    // A record dialog of the dashboard's tabs: the theme's card, corner 20, a soft shadow.
    static DialogFrameLook record(int maxWidth, int padding);
    // The club settings' password and PIN dialogs: the theme's card, the title and a close
    // square 20 px above the fields, 24 px inside.
    static DialogFrameLook settings(int maxWidth);
    // A member dialog: the theme's card outlined in the theme's border, no shadow.
    static DialogFrameLook member(int maxWidth);
    // A dark dialog of a table card: the night panel, a faint white outline, a fixed width.
    static DialogFrameLook night(int width);
    // A dialog of the tables and price lists tabs: white with a light grey outline, always in
    // the light theme.
    static DialogFrameLook light(int maxWidth, int padding);
    // A plain white dialog in both themes (corner 20, 24 px inside): a table's session history,
    // the update notice.
    static DialogFrameLook white(int maxWidth);
    // A panel of the monitoring screen: the night panel, corner 16, a fixed width, 20 px inside.
    static DialogFrameLook nightPanel(int width);

    // The Game History tab's "Ticket Details": the dark ink card, corner 16, a 1-px slate
    // outline, 520 wide, its rows 14 apart.
    static DialogFrameLook ticketDetails();
    // The Game History tab's notices of its delete flow: white, corner 16, at most 360 wide.
    static DialogFrameLook historyNotice();

    // The monitoring screen's own.
    // The night panel with nothing inside its edge, for a body that scrolls in dark colours of
    // its own and keeps the margins inside (a ticket's details).
    static DialogFrameLook nightScrolling(int width);
    // The receipt preview: white in both themes, corner 14, a soft shadow, nothing inside its
    // edge (its header, paper and bottom bar keep their own margins).
    static DialogFrameLook receipt(int maxWidth);

    // The shared widgets' own.
    // The date picker's card: the theme's card, corner 16, 16 px inside, at most 360 wide.
    static DialogFrameLook datePicker();
    // The country picker's list: white in both themes, corner 16, 16 px inside, its corners
    // clear, as high as the window lets it.
    static DialogFrameLook countryPicker();
};

class DialogFrame : public QWidget
{
    Q_OBJECT
public:
    explicit DialogFrame(const DialogFrameLook &look, QWidget *parent = nullptr);
    // With the look's title row above the body (a null subtitle: none), a close button in it
    // when `onClose` is given.
    DialogFrame(const DialogFrameLook &look, const QString &title, const QString &subtitle,
                std::function<void()> onClose, QWidget *parent = nullptr);
    // A banded frame around `child`, the action row under it when `actions` are given.
    DialogFrame(const QString &title, const QString &subtitle, QWidget *child, QList<QWidget *> actions,
                std::function<void()> onClose, int maxWidth, QWidget *parent = nullptr);

    // The layout the dialog fills.
    QVBoxLayout *body() const { return m_body; }
    const DialogFrameLook &look() const { return m_look; }
    QLabel *titleLabel() const { return m_title; }       // null without a title
    QLabel *subtitleLabel() const { return m_subtitle; } // null without a subtitle
    IconButton *closeButton() const { return m_close; }  // null without onClose
    QWidget *actionRow() const { return m_actionRow; }   // null without actions
    QScrollArea *bodyArea() const { return m_scroll; }   // null when the body does not scroll
    QWidget *child() const { return m_child; }           // the one child a banded frame was made around

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build(const QString *title, const QString &subtitle, std::function<void()> onClose);
    void addTitleRow(const QString &title, const QString &subtitle, std::function<void()> onClose);
    void addActions(const QList<QWidget *> &actions);

    DialogFrameLook m_look;
    QVBoxLayout *m_outer;
    QVBoxLayout *m_body;
    QWidget *m_inner = nullptr; // the scrolling body's content
    QScrollArea *m_scroll = nullptr;
    QWidget *m_header = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    IconButton *m_close = nullptr;
    QWidget *m_actionRow = nullptr;
    QWidget *m_child = nullptr;
};

} // namespace dk
