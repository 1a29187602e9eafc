#pragma once
// Pieces shared by the welcome, login, forgot-password and sign-up screens: the form key that
// validates a form's fields at once, the painted boxes (banners, pills, tiles), the green text
// link, the logo, the brand panel and the scrolling form column. None of them keeps form state:
// the screens own it and hand it in.
#include "core/theme/text_style.h"
#include "core/theme/tones.h"

#include <QAbstractButton>
#include <QLayout>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace dk {

class IconView;
class ResponsiveSwitch;

inline const QColor kBrandGreen = QColor::fromRgba(tone::green);
inline const QColor kErrorRed = QColor::fromRgba(tone::red);

// Identifies one form: the layout in use attaches its fields, the screen validates them all at
// once. Every attached field runs its check (so every message shows), fields that are gone are
// skipped. A rebuilt layout attaches its new fields after clear().
class FormKey
{
public:
    void attach(QObject *field, std::function<bool()> validate);
    void clear() { m_fields.clear(); }
    // True when every attached field passes its rule.
    bool validate();

private:
    std::vector<std::pair<QPointer<QObject>, std::function<bool()>>> m_fields;
};

// Takes the keyboard focus away from any control inside `w`.
void clearFocusWithin(QWidget *w);
// True while `page` exists and is still on its navigator's stack.
bool isStillShown(const QWidget *page);

// A rounded box with a fill and a border (1 pixel; either colour may be transparent). A radius
// below zero rounds the ends fully.
class RoundedBox : public QWidget
{
    Q_OBJECT
public:
    RoundedBox(const QColor &fill, const QColor &border, qreal radius, QWidget *parent = nullptr);
    void setColors(const QColor &fill, const QColor &border);
    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_fill;
    QColor m_border;
    qreal m_radius;
};

// The error banner and its green twin: corner radius 10, the colour at 8 % as fill and at 30 %
// as border, an icon and the message (plain text), which wraps to the banner's width.
class StatusBanner : public RoundedBox
{
    Q_OBJECT
public:
    enum class Kind { Error, Success };
    StatusBanner(Kind kind, const QString &text, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    QString text() const;
    void setText(const QString &text);

private:
    Kind m_kind;
    QLabel *m_label;
};

// A text link in the brand green (Inter 14, weight 600), with an optional icon before it.
class TextLink : public QAbstractButton
{
    Q_OBJECT
public:
    TextLink(const QString &text, const QString &icon, std::function<void()> onTap, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_icon;
};

// A plain box in the background colour of the theme in force (tone::page in the light theme).
RoundedBox *makeBackground(QWidget *parent = nullptr);

// A plain-text label in a text style of the theme in force at the label (AppTextStyles::headingOf,
// bodySmallOf, ...), kept up to date when the theme changes.
using ThemedStyle = TextStyle (*)(const QWidget *);
QLabel *makeThemedLabel(const QString &text, ThemedStyle style, QWidget *parent = nullptr);

// "assets/logo.png" at the given height.
QLabel *makeLogo(int height, QWidget *parent = nullptr);

// The brand panel behind the name and the features: the table picture scaled to cover under the
// brand green at 88 %, or solid brand green with a dot grid (white dots of radius 1.2 at 8 %
// wherever both coordinates are multiples of 28 from the top-left corner). Its column starts
// with free space and the brand heading (the tile when `withTile`, "DORVEL KASPIN" and `line`);
// the caller adds what follows.
class BrandPanel : public QWidget
{
    Q_OBJECT
public:
    enum class Backdrop { Picture, DotGrid };
    BrandPanel(Backdrop backdrop, const QString &line, bool withTile, QWidget *parent = nullptr);
    Backdrop backdrop() const { return m_backdrop; }
    QVBoxLayout *column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Backdrop m_backdrop;
    QVBoxLayout *m_column;
    QPixmap m_picture;
    QPixmap m_scaled;
};

// A fully rounded pill on a brand panel: white at 12 % with a white border at
// `borderOpacity`, a white 16-pixel icon and the label.
QWidget *makeBrandPill(const QString &icon, const QString &label, qreal borderOpacity, QWidget *parent = nullptr);

// The form column: `form` centred, at most `maxWidth` wide, within `padding`, scrolling when
// the window is too low, on the theme's background. With `forceLight` it is drawn in the light
// theme (background tone::page) whatever the system's.
QWidget *makeFormPanel(QWidget *form, int maxWidth, const QMargins &padding, bool forceLight,
                       bool centreVertically = true, QWidget *parent = nullptr);

// Two panels side by side, their widths in the ratio of the stretches.
QWidget *makeSplit(QWidget *left, int leftStretch, QWidget *right, int rightStretch, QWidget *parent = nullptr);

// A text between two thin horizontal lines ("SIGN IN").
QWidget *makeDividerTitle(const QString &text, QWidget *parent = nullptr);

// A vertical layout on `owner` with no margins and no spacing.
QVBoxLayout *makeColumn(QWidget *owner);

// The head of a sign-in form: the logo (44 pixels high at the left on the desktop, 64 and
// centred on the narrow layout), an optional mark under it, the heading and the line under it.
void addFormHeading(QVBoxLayout *col, QWidget *form, bool narrow, const QString &heading, const QString &line,
                    QWidget *mark = nullptr);

// A screen that hands its state to a desktop or a narrow layout, built again whenever the
// window crosses 1200 logical pixels.
class ResponsiveScreen : public QWidget
{
    Q_OBJECT
public:
    ResponsiveSwitch *layoutSwitch() const { return m_switch; }
    bool isDesktopLayout() const;

protected:
    ResponsiveScreen(const QString &name, QWidget *parent);
    // Builds the first layout; the subclass calls it once its state exists.
    void installLayouts();
    virtual QWidget *buildLayout(bool desktop) = 0;

private:
    ResponsiveSwitch *m_switch = nullptr;
};

// Lays its items out in rows, each row centred, wrapping to a further row when the width is
// short; `spacing` between items and between rows.
class WrapLayout : public QLayout
{
public:
    explicit WrapLayout(int spacing, QWidget *parent = nullptr);
    ~WrapLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;

    std::vector<QLayoutItem *> m_items;
    int m_gap;
};

} // namespace dk
