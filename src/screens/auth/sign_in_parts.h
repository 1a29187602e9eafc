#pragma once
// Pieces shared by the welcome, login, forgot-password and sign-up screens: the form key that
// validates a form's fields at once, the logo, the brand panel and its pills, the scrolling
// form column, the split, the divider title and the form heading. None of them keeps form
// state: the screens own it and hand it in. Their controls are the shared widgets'
// (rounded_card.h, status_banner.h, text_button.h, wrap_layout.h, labels.h).
#include "shared/widgets/rounded_card.h"

#include <QMargins>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace dk {

class ResponsiveSwitch;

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

} // namespace dk
