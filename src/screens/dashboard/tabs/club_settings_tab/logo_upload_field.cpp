/*
 * Lets the user pick a club logo image and shows it in a preview tile with an animated border,
 * alongside a button whose label and look follow whether a file is picked. A click on the tile
 * (caught by an event filter) or on the button starts pickImage. pickImage marks the field as
 * loading, waits for the platform file picker, then waits for ClubLogo::checkFile, and stores the
 * path, the file name and the decoded preview only when no refusal comes back. Each state change
 * ends in refresh, which pushes m_picked and m_loading into the button, the hint, the name row,
 * the tile and the card outline. The card is painted by this field's event filter, not by a
 * subclass.
 */
#include "screens/dashboard/tabs/club_settings_tab/logo_upload_field.h"

#include "core/theme/tones.h"
#include "screens/dashboard/tabs/club_settings_tab/settings_controls.h"
#include "shared/widgets/boxes.h"

#include "core/platform/file_picker.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "services/club_logo.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/theme_watch.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace dk::club_settings {

// The filter is a function-local static, built on the first call and then returned by reference,
// so every caller shares one object. It lists the extensions offered in the picker under the
// "Images" label.
const FileFilter &LogoUploadField::imageFilter()
{
    static const FileFilter filter{QStringLiteral("Images"),
                                   {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                    QStringLiteral("bmp"), QStringLiteral("webp"), QStringLiteral("gif"),
                                    QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("apng")}};
    return filter;
}

// The 64 x 64 preview: spinner while the dialog is open, the picked image, or an image icon.
// Its border follows the pick over 200 ms.
class LogoUploadField::Tile : public QWidget
{
public:
    // The tile keeps a pointer to its field and reads the field's loading, pick and preview state
    // whenever it follows or paints. The 22 px spinner is centred in the 64 px tile at (64 - 22) /
    // 2 = 21 on both axes. The animation drives m_picked between 0 and 1 and repaints on each
    // step.
    explicit Tile(LogoUploadField *field) : QWidget(field), m_field(field)
    {
        setFixedSize(64, 64);
        setCursor(Qt::PointingHandCursor);
        m_spinner = new Spinner(22, 2.5, tone::color(tone::green), this);
        m_spinner->move((64 - 22) / 2, (64 - 22) / 2);
        m_spinner->hide();
        m_anim.setDuration(200);
        connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_picked = v.toReal();
            update();
        });
    }
    // The target is 1 when a file is picked and 0 otherwise. While the tile is hidden it jumps
    // straight to the target. While it is shown, the animation restarts from the current m_picked,
    // so a move that is cut short turns back smoothly: if it is at 0.4 heading to 0 when a pick
    // lands, it runs from 0.4 to 1.0.
    void follow()
    {
        m_spinner->setVisible(m_field->isLoading());
        const qreal target = m_field->pickedFile() ? 1.0 : 0.0;
        if (!isVisible()) {
            m_picked = target;
        } else if (target != m_anim.endValue().toReal() || m_anim.state() != QAbstractAnimation::Running) {
            m_anim.stop();
            m_anim.setStartValue(m_picked);
            m_anim.setEndValue(target);
            m_anim.start();
        }
        update();
    }

protected:
    // The border width grows from 1.0 to 1.5 with m_picked. The rectangle is inset by half that
    // width so the stroke stays inside the widget; at 1.5 the inset is 0.75. While loading, only
    // the fill is drawn here, because the spinner child covers the centre.
    void paintEvent(QPaintEvent *) override
    {
        const AppColorScheme &c = themeOf(this).colors;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal bw = 1.0 + 0.5 * m_picked;
        const QRectF r = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
        QPainterPath clip;
        clip.addRoundedRect(r, 10, 10);
        p.fillPath(clip, c.inputFill);
        if (!m_field->isLoading() && m_field->pickedFile() && !m_field->preview().isNull()) {
            p.save();
            p.setClipPath(clip);
            const QImage &img = m_field->preview();
            // KeepAspectRatioByExpanding makes the image cover the whole rounded square, and the
            // clip path crops the rest. For example, a 200 x 100 image in a 62.5 px square becomes
            // 125 x 62.5, centred, so 31.25 px is cut from each side.
            const QSizeF scaled = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
            const QRectF target(r.center().x() - scaled.width() / 2, r.center().y() - scaled.height() / 2,
                                scaled.width(), scaled.height());
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(target, img);
            p.restore();
        } else if (!m_field->isLoading()) {
            // The 28 px icon at (18, 18) is centred in the 64 px tile, since (64 - 28) / 2 = 18.
            // It is also shown when a file is picked but its preview is null.
            AppIcon::paint(p, QRectF(18, 18, 28, 28), QStringLiteral("image"), c.hint, 28);
        }
        // The border colour blends from the theme border to green at 40 % opacity, using the same
        // m_picked that sets the width.
        p.setPen(QPen(AppColorScheme::lerpColor(c.border, withOpacity(tone::color(tone::green), 0.4), m_picked), bw));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, 10, 10);
    }

private:
    LogoUploadField *m_field;
    Spinner *m_spinner;
    QVariantAnimation m_anim;
    qreal m_picked = 0;
};

// "Choose File" (grey on light grey) or "Change Image" (green on faint green, green border);
// the look follows over 150 ms.
class LogoUploadField::ChooseButton : public QAbstractButton
{
public:
    // setPicked(false) runs while the button is still hidden, so it sets the "Choose File" text,
    // icon and width at once, with no animation.
    explicit ChooseButton(QWidget *parent = nullptr) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(36);
        m_anim.setDuration(150);
        connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_picked = v.toReal();
            update();
        });
        setPicked(false);
    }
    // The width is the text's advance plus 50 px: 14 px margin, a 16 px icon and a 6 px gap before
    // the text (which starts at x 36), and 14 px after it. The font must match the one paintEvent
    // uses, or the text will not fit. When the button is visible, the animation restarts from the
    // current value even if the state has not changed.
    void setPicked(bool picked)
    {
        setText(picked ? QStringLiteral("Change Image") : QStringLiteral("Choose File"));
        setAccessibleName(text());
        m_icon = picked ? QStringLiteral("swap_horiz") : QStringLiteral("upload");
        const QFontMetrics fm(interFont(12, 600));
        setFixedWidth(fm.horizontalAdvance(text()) + 16 + 6 + 28);
        if (!isVisible()) {
            m_picked = picked ? 1 : 0;
            update();
            return;
        }
        m_anim.stop();
        m_anim.setStartValue(m_picked);
        m_anim.setEndValue(picked ? 1.0 : 0.0);
        m_anim.start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppColorScheme &c = themeOf(this).colors;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // In the dark theme the idle fill is the input fill; otherwise it is the light soft-fill
        // tone. The border blends from transparent, so an unpicked button has no visible outline.
        const QColor greyFill =
            themeOf(this).brightness == Brightness::Dark ? c.inputFill : tone::color(tone::softFill);
        const QColor fill = AppColorScheme::lerpColor(greyFill, withOpacity(tone::color(tone::green), 0.08), m_picked);
        const QColor border =
            AppColorScheme::lerpColor(Qt::transparent, withOpacity(tone::color(tone::green), 0.3), m_picked);
        const QColor fore = AppColorScheme::lerpColor(c.textSecondary, tone::color(tone::green), m_picked);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(border, 1));
        // darker(106) dims the fill by about 6 % while the button is held down.
        p.setBrush(isDown() ? fill.darker(106) : fill);
        p.drawRoundedRect(r, 8, 8);
        AppIcon::paint(p, QRectF(14, (height() - 16) / 2.0, 16, 16), m_icon, fore, 16);
        p.setPen(fore);
        p.setFont(interFont(12, 600));
        p.drawText(QRectF(36, 0, width() - 36, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        if (hasFocus()) FocusRing::paint(p, QRectF(rect()), 8, FocusRing::colour(this));
    }

private:
    QString m_icon;
    qreal m_picked = 0;
    QVariantAnimation m_anim;
};

// The column holds the caption and then the card. The card holds the tile and a side column with
// the button, the hint and the name row. The final refresh sets the starting state: "Choose File",
// hint shown and name row hidden.
LogoUploadField::LogoUploadField(QWidget *parent) : QWidget(parent)
{
    auto *col = bareColumn(this, 6);
    col->addWidget(makeThemedLabel(QStringLiteral("CLUB IDENTITY LOGO"), interFont(11, 700, 0.5),
                               &AppColorScheme::textSecondary));

    m_card = new QWidget;
    m_card->installEventFilter(this);
    auto *row = paddedRow(m_card, {12, 12, 12, 12}, 14);
    // The tile is created with the field as its parent because it reads the field's state, and the
    // row layout then places it inside the card.
    m_tile = new Tile(this);
    m_tile->installEventFilter(this);
    row->addWidget(m_tile, 0, Qt::AlignTop);

    auto *side = new QVBoxLayout;
    side->setSpacing(7);
    m_button = new ChooseButton;
    // The click starts pickImage; the task it returns is not awaited here.
    connect(m_button, &QAbstractButton::clicked, this, [this] { pickImage(); });
    side->addWidget(m_button, 0, Qt::AlignLeft);
    m_hint = makeThemedLabel(kHint, interFont(11), &AppColorScheme::hint);
    side->addWidget(m_hint);
    m_nameRow = new QWidget;
    auto *nameRow = bareRow(m_nameRow, 6);
    nameRow->addWidget(new IconView(QStringLiteral("check_circle"), 14, tone::color(tone::green)), 0, Qt::AlignVCenter);
    m_name = new QLabel;
    m_name->setTextFormat(Qt::PlainText);
    m_name->setObjectName(QStringLiteral("logoFileName"));
    applyTextStyle(m_name, {interFont(11, 500), tone::color(tone::green)});
    m_name->setMinimumWidth(20);
    // The Ignored horizontal policy lets the label shrink below its text's width, so a long file
    // name is elided instead of widening the card.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    nameRow->addWidget(m_name, 1);
    auto *remove = new IconButton(QStringLiteral("close"), 14, tone::color(tone::red));
    remove->setSquare(22, 6, withOpacity(tone::color(tone::red), 0.1));
    remove->setAccessibleName(QStringLiteral("Remove logo"));
    connect(remove, &QAbstractButton::clicked, this, [this] { this->remove(); });
    m_remove = remove;
    nameRow->addWidget(remove, 0, Qt::AlignVCenter);
    side->addWidget(m_nameRow);
    side->addStretch();
    row->addLayout(side, 1);
    col->addWidget(m_card);
    refresh();
}

QWidget *LogoUploadField::tile() const { return m_tile; }

QAbstractButton *LogoUploadField::chooseButton() const { return m_button; }

// A mouse release on the tile starts a pick and is consumed. The card's paint event is handled
// entirely here, and returning true stops the card's own painting. A resize of the card re-elides
// the file name to the label's current width, with a floor of 20 px, and is passed on.
bool LogoUploadField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tile && event->type() == QEvent::MouseButtonRelease) {
        pickImage();
        return true;
    }
    if (watched == m_card && event->type() == QEvent::Paint) {
        const AppColorScheme &c = themeOf(m_card).colors;
        QPainter p(m_card);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal bw = m_picked ? 1.5 : 1.0;
        p.setPen(QPen(m_picked ? withOpacity(tone::color(tone::green), 0.35) : c.border, bw));
        p.setBrush(c.card);
        p.drawRoundedRect(QRectF(m_card->rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), 10, 10);
        return true;
    }
    if (watched == m_card && event->type() == QEvent::Resize && m_picked) {
        const int w = std::max(20, m_name->width());
        m_name->setText(m_name->fontMetrics().elidedText(m_picked->fileName, Qt::ElideRight, w));
    }
    return QWidget::eventFilter(watched, event);
}

void LogoUploadField::setLoading(bool loading)
{
    m_loading = loading;
    refresh();
}

// refresh is the one place that brings the child widgets in line with m_picked and m_loading.
// Before the first layout the label can be 20 px wide or less, so 220 is used as a first guess;
// for example, a width of 0 elides to 220 px, and the card's next resize corrects it. The full
// name stays available in the tooltip.
void LogoUploadField::refresh()
{
    m_button->setPicked(m_picked.has_value());
    m_hint->setVisible(!m_picked);
    m_nameRow->setVisible(m_picked.has_value());
    if (m_picked) {
        m_name->setToolTip(m_picked->fileName);
        const int w = m_name->width() > 20 ? m_name->width() : 220;
        m_name->setText(m_name->fontMetrics().elidedText(m_picked->fileName, Qt::ElideRight, w));
    }
    m_tile->follow();
    m_card->update();
}

// A call made while already loading returns at once, so a second click during the dialog is
// ignored. The QPointer is checked after each await because the field may be destroyed while it
// waits; when it has been, the coroutine returns without touching any member. A failure shows the
// picker's message in an error bar. An empty path changes nothing. The final setLoading(false)
// also runs refresh, and that is what makes a new pick appear.
QCoro::Task<> LogoUploadField::pickImage()
{
    if (m_loading) co_return;
    QPointer<LogoUploadField> self(this);
    setLoading(true);
    const FilePick pick = co_await FilePicker::instance().pickFile(this, imageFilter());
    if (!self) co_return;
    if (pick.failure) {
        MessageBarHost::showError(this, QStringLiteral("Could not open gallery: ") + *pick.failure);
    } else if (pick.path) {
        // Checked before it is taken: a refused file leaves the field as it was.
        const QString path = *pick.path;
        const LogoCheck check = co_await ClubLogo::checkFile(path);
        if (!self) co_return;
        if (check.refusal) {
            MessageBarHost::showError(this, *check.refusal);
        } else {
            m_picked = PickedFile{path, QFileInfo(path).fileName()};
            // When the check returns no image, the preview becomes a null image and the tile shows
            // the image icon even though a file is picked.
            m_preview = check.image.value_or(QImage());
        }
    }
    setLoading(false);
}

// Clearing both the pick and the preview, then running refresh, switches the button back, shows
// the hint, hides the name row and animates the tile border back to 0.
void LogoUploadField::remove()
{
    m_picked.reset();
    m_preview = QImage();
    refresh();
}

} // namespace dk::club_settings
