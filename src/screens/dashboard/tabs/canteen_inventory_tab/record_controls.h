#pragma once
// The small controls of the record tabs (canteen items and expenses): the dialogs' text field,
// the empty-list placeholder, the square edit/delete buttons, the category chip, the filled
// and outlined buttons, the dialog card and the page's look. Colours that carry a role (green,
// amber, red, blue, the category colours) are fixed; the neutrals follow the theme.
#include "core/theme/app_color_scheme.h"
#include "shared/widgets/hover_button.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPainter;
class QScrollArea;
class QVBoxLayout;

namespace dk {
class IconButton;
class InputFrame;
class TextController;
} // namespace dk

namespace dk::canteen {

namespace colours {
inline const QColor kGreen = QColor::fromRgba(0xFF10B981);
inline const QColor kSyncGreen = QColor::fromRgba(0xFF22C55E);
inline const QColor kAmber = QColor::fromRgba(0xFFF59E0B);
inline const QColor kRed = QColor::fromRgba(0xFFEF4444);
inline const QColor kBlue = QColor::fromRgba(0xFF3B82F6);
inline const QColor kPaleBlue = QColor::fromRgba(0xFFEFF6FF);
inline const QColor kPaleRed = QColor::fromRgba(0xFFFEF2F2);
inline const QColor kSlate = QColor::fromRgba(0xFF64748B);
inline const QColor kFaint = QColor::fromRgba(0xFF94A3B8);
} // namespace colours

// The neutrals of the theme in force at `w`.
const AppColorScheme &paletteAt(const QWidget *w);
// A pale tint of a role colour that reads on the theme's cards (light: the colour at
// `lightOpacity`, dark: a little stronger).
QColor tintAt(const QWidget *w, const QColor &role, double lightOpacity = 0.10);

// Which characters a form field keeps.
enum class InputFilter {
    None,
    Cost,   // the leading part matching ^\d*\.?\d{0,2}
    Digits, // digits only
};
// The text `filter` keeps of `text`.
QString filtered(const QString &text, InputFilter filter);
// A cost text read as rupees: 0 when it does not read as a number ("", ".").
double readCost(const QString &text);
// A quantity text read as a whole number: 0 when it does not read (empty, too long).
qint64 readQuantity(const QString &text);

// The single-line text field of the record dialogs: hint, a 16-px icon at its start, corner
// radius 10, green while focused, red with its message under it after a failed validate().
class AppFormField : public QWidget
{
    Q_OBJECT
public:
    using Validator = std::function<QString(const QString &)>; // an error text, empty when valid

    AppFormField(TextController *controller, const QString &hint, const QString &icon, Validator validator = {},
                 InputFilter filter = InputFilter::None, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const;
    InputFrame *frame() const { return m_frame; }
    QString errorText() const;
    // Runs the validator (none: always valid) and shows or clears its message.
    bool validate();

private:
    void refreshLook();

    QPointer<TextController> m_controller;
    InputFrame *m_frame;
    QLabel *m_error;
    Validator m_validator;
    InputFilter m_filter;
};

// A centred placeholder: a 48-px light grey icon and, 12 px below, a grey line of text.
class Placeholder : public QWidget
{
    Q_OBJECT
public:
    Placeholder(const QString &icon, const QString &text, QWidget *parent = nullptr);
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_icon;
    QString m_text;
};

// The placeholder of an empty product list.
class EmptyState : public Placeholder
{
    Q_OBJECT
public:
    explicit EmptyState(QWidget *parent = nullptr)
        : Placeholder(QStringLiteral("inventory_2"), QStringLiteral("No products found"), parent)
    {
    }
};

// The small square icon button of the rows and cards: a 14-px icon on a square of `bg`
// (6 px around it, corner 6). Always used as a pair, edit then delete, 6 px apart.
class IBtn : public QAbstractButton
{
    Q_OBJECT
public:
    enum Kind { Edit, Delete };
    static constexpr int kSide = 26; // 14 + 2 × 6
    static constexpr int kGap = 6;

    IBtn(const QString &icon, const QColor &color, const QColor &bg, std::function<void()> onTap,
         QWidget *parent = nullptr);
    static IBtn *make(Kind kind, std::function<void()> onTap, QWidget *parent = nullptr);
    // Paints a button of `kind` in `rect` (for rows drawn by a list's delegate).
    static void paint(QPainter &p, const QRect &rect, Kind kind);

    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_icon;
    QColor m_color, m_bg;
};

// The chip of a canteen item's category: the text in capitals in the category's colour.
class CategoryBadge : public QWidget
{
    Q_OBJECT
public:
    explicit CategoryBadge(const QString &category, QWidget *parent = nullptr);

    static QColor colorFor(const QString &category);
    static QSize sizeFor(const QString &category);
    // Paints the chip with its top left at `topLeft`, its height centred on `midY` when given.
    static void paint(QPainter &p, const QPoint &topLeft, const QString &category);

    QString category() const { return m_category; }
    QSize sizeHint() const override { return sizeFor(m_category); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_category;
};

// A filled button: white bold text (and an optional leading icon) on `fill`, corner 8.
class SolidButton : public HoverButton
{
    Q_OBJECT
public:
    SolidButton(const QString &label, const QString &icon, const QColor &fill, int height,
                std::function<void()> onTap, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_icon;
    QColor m_fill;
    int m_height;
};

// An outlined grey button ("Cancel").
class OutlineButton : public HoverButton
{
    Q_OBJECT
public:
    OutlineButton(const QString &label, int height, std::function<void()> onTap, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int m_height;
};

// The card of a record dialog: at most `maxWidth` wide, `padding` inside, corner 20, soft
// shadow; its content scrolls when the window is too low for it.
class DialogCard : public QWidget
{
    Q_OBJECT
public:
    DialogCard(int maxWidth, int padding, QWidget *parent = nullptr);
    // The layout the dialog fills.
    QVBoxLayout *body() const { return m_body; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {200, 120}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int m_pad;
    QScrollArea *m_scroll;
    QWidget *m_inner;
    QVBoxLayout *m_body;
};

// The pieces of the record forms: a field with its caption 6 px above it; the close control
// of a title row (closes `card`'s dialog, answering nothing); the foot of a form ("Cancel",
// which closes it answering nothing, and the green `saveLabel` button, 46 px high, side by
// side, 4 px below the rest); and the form shown in the modal host (barrier 54 %, 24 px
// around it), `onResult` receiving what it closed with.
QWidget *captioned(const QString &caption, QWidget *field);
IconButton *dialogCloseButton(QWidget *card);
void addFormActions(QVBoxLayout *body, QWidget *card, const QString &saveLabel, std::function<void()> onSave);
void showFormCard(QWidget *context, QWidget *form, std::function<void(const QVariant &)> onResult);

// A label of plain text in Inter.
QLabel *textLabel(const QString &text, int px, int weight, const QColor &color, QWidget *parent = nullptr);
// A label whose colour follows a theme neutral (picked from the palette at each theme change).
QLabel *themedLabel(const QString &text, int px, int weight, std::function<QColor(const AppColorScheme &)> colour,
                    QWidget *parent = nullptr);
// Runs `refresh` at each theme change (as watchTheme does), but not again from inside itself:
// a refresh that sets the widget's palette or style sheet would otherwise call itself.
void onTheme(QWidget *w, std::function<void()> refresh);
// Fills `w`'s background with a theme neutral, again at each theme change.
void themedBackground(QWidget *w, std::function<QColor(const AppColorScheme &)> colour);

// The record tabs' body pieces: the green loading spinner centred in its page, and the
// desktop page that scrolls `content` (set 20 px in from every side, the rest left free).
QWidget *centredSpinner();
QWidget *pageScroll(QWidget *content);

} // namespace dk::canteen
