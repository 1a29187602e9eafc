/*
 * Builds the thermal receipt preview: a paper-coloured, scrolling column of monospaced lines
 * shaped like the printed receipt, between a header bar and a bottom bar that holds the print
 * status and a Print button. PaperText lays out and paints its own text so that wrapping and line
 * height match the printed receipt. row, centredLine, centredName and divider are made of
 * PaperTexts, and PaperShadow follows the scroll area that holds the paper. The club's name,
 * phone, address and logo come from the settings provider when one is current; otherwise the
 * product name and empty values are used. onPrint sends printJob() to ThermalPrinterService and
 * waits for it, updatePrintState shows the printing, failed or sent state, and paperTexts reads
 * back the tagged lines of the paper.
 */
#include "screens/monitoring/billing/thermal_receipt_preview_dialog.h"

#include "app/app_providers.h"
#include "core/models/club_settings_model.h"
#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "core/utils/clock.h"
#include "core/utils/money.h"
#include "provider/settings_provider.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/text_button.h"
#include "shared/widgets/theme_watch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QRegion>
#include <QPointer>
#include <QScrollArea>
#include <QTextLayout>
#include <QtMath>
#include <QTimer>
#include <QVBoxLayout>

namespace dk {


namespace {

// With no current AppProviders there is no profile. Callers then fall back to kProduct for the
// name and leave the phone, address and logo empty.
std::optional<ClubSettingsModel> clubProfile()
{
    AppProviders *providers = AppProviders::current();
    if (!providers) return std::nullopt;
    return providers->settings().clubSettings();
}

// Every text on the paper uses this monospaced family; only the size and weight change.
QFont paperFont(qreal size, int weight = 400) { return appFont(kSourceCodeProFamily, size, weight); }

// A text of the paper, in lines one and a half times its size high (the line's spare height
// shared above and below the letters as the font's ascent and descent share its height). It
// goes on to further lines as the printed receipt does, at a blank where it can and anywhere
// inside a word longer than the line; a new line in the text starts a new line. A text that
// does not wrap stays whole on one line.
class PaperText : public QWidget
{
public:
    // The defaults give the body text of the receipt: 11.5 size, normal weight, receipt ink,
    // left-aligned and wrapping. `{}` at a call site means exactly this look.
    struct Look
    {
        qreal size = 11.5;
        int weight = 400;
        QRgb colour = tone::receiptInk;
        Qt::Alignment align = Qt::AlignLeft;
        bool wraps = true;
    };

    PaperText(const QString &text, const Look &look, const QString &name = QString())
        : m_text(text), m_look(look)
    {
        setObjectName(name);
        setFont(paperFont(look.size, look.weight));
        // The raw text is stored as the "paperLine" property, which paperTexts reads back.
        setProperty("paperLine", text);
        // A wrapping text expands and asks for a height for its width. A non-wrapping one holds at
        // least its natural width, so it is never cut.
        QSizePolicy policy(look.wraps ? QSizePolicy::Expanding : QSizePolicy::Minimum, QSizePolicy::Preferred);
        policy.setHeightForWidth(look.wraps);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return m_look.wraps; }
    int heightForWidth(int w) const override
    {
        const QMargins m = contentsMargins();
        // Height is the number of wrapped lines times lineHeight, with at least one line even for
        // an empty text, plus the margins. For example, 3 lines at size 11.5 give 3 × 17.25 =
        // 51.75, rounded to 52.
        return qRound(qreal(qMax<qsizetype>(1, lines(w - m.left() - m.right()).size())) * lineHeight()) + m.top() +
               m.bottom();
    }
    QSize sizeHint() const override
    {
        const QMargins m = contentsMargins();
        qreal whole = 0;
        // The natural width is the widest paragraph measured on one line; the height for that
        // width is then normally one line per paragraph.
        for (const QString &paragraph : m_text.split(QLatin1Char('\n')))
            whole = qMax(whole, QFontMetricsF(font()).horizontalAdvance(paragraph));
        const int w = qCeil(whole) + m.left() + m.right();
        return {w, heightForWidth(w)};
    }
    // Wrapping: as narrow as two letters, one line high (the height for a width is
    // heightForWidth's); else whole.
    QSize minimumSizeHint() const override
    {
        // A non-wrapping text reports its full size as the minimum, so a layout can never squeeze
        // it.
        if (!m_look.wraps) return sizeHint();
        const QMargins m = contentsMargins();
        return {QFontMetrics(font()).horizontalAdvance(QStringLiteral("MM")) + m.left() + m.right(),
                qRound(lineHeight()) + m.top() + m.bottom()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(QColor::fromRgba(m_look.colour));
        const QRect box = contentsRect();
        const QFontMetricsF fm(font());
        const qreal line = lineHeight();
        // The first baseline splits the line's height in the font's ascent to descent ratio. With
        // a line of 24 and an ascent of 12 over a descent of 4, the baseline sits 18 below the
        // top.
        qreal y = box.top() + fm.ascent() * line / (fm.ascent() + fm.descent());
        for (const Line &l : lines(box.width())) {
            qreal x = box.left();
            // Centring and right alignment use the line's own natural width, so a trailing blank
            // at a wrap does not shift it.
            if (m_look.align & Qt::AlignHCenter) x += (box.width() - l.advance) / 2;
            else if (m_look.align & Qt::AlignRight) x += box.width() - l.advance;
            p.drawText(QPointF(x, y), l.text);
            y += line;
        }
    }

private:
    struct Line
    {
        QString text;
        qreal advance = 0; // its width, a blank it broke at left out
    };
    qreal lineHeight() const { return 1.5 * m_look.size; }
    // Each '\n' starts a new paragraph with its own QTextLayout, so explicit breaks always begin a
    // new line. The lines of all paragraphs are returned in one flat list.
    QList<Line> lines(int width) const
    {
        QList<Line> out;
        for (const QString &paragraph : m_text.split(QLatin1Char('\n'))) {
            QTextLayout layout(paragraph, font());
            QTextOption option;
            // A word longer than the line breaks anywhere inside it; a non-wrapping text stays one
            // line per paragraph whatever the width.
            option.setWrapMode(m_look.wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                // The width is clamped to at least 1, so a zero or negative width still yields
                // lines instead of a failed layout.
                line.setLineWidth(qMax(1, width));
                out.append({paragraph.mid(line.textStart(), line.textLength()), line.naturalTextWidth()});
            }
            layout.endLayout();
        }
        return out;
    }

    QString m_text;
    Look m_look;
};

// A line of the paper, centred (wrapped when the paper is too narrow for it).
QWidget *centredLine(const QString &text, qreal size = 11.5, QRgb colour = tone::receiptInk)
{
    return new PaperText(text, {size, 400, colour, Qt::AlignHCenter});
}

// The club's or the customer's name, centred, on as many lines as it takes.
QWidget *centredName(const QString &text)
{
    return new PaperText(text, {11.5, 400, tone::receiptInk, Qt::AlignHCenter}, QStringLiteral("receiptName"));
}

QWidget *divider(QChar c)
{
    // A divider is 36 copies of `c`, centred and never wrapped, with 4 pixels above and below. At
    // the default size that is one 17-pixel line plus 8.
    auto *line = new PaperText(QString(36, c), {11.5, 400, tone::receiptInk, Qt::AlignHCenter, false});
    line->setContentsMargins(0, 4, 0, 4);
    return line;
}

// A receipt row: label at the left taking the free width (wrapped onto further lines when
// long), value at the right, always whole.
QWidget *row(const QString &labelText, const QString &value, bool bold = false, const QString &kept = QString())
{
    auto *w = new QWidget;
    // The label, the kept suffix and the value are joined with " | " for paperTexts, e.g. "Pool
    // (Timed) | 500".
    w->setProperty("receiptRow", labelText + kept + QStringLiteral(" | ") + value);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 1, 0, 1);
    l->setSpacing(8);
    const int weight = bold ? 700 : 400;
    // The label and the suffix in `kept` form one wrapping text with stretch 1, so only they give
    // way when the paper is narrow.
    l->addWidget(new PaperText(labelText + kept, {11.5, weight}, QStringLiteral("receiptRowLabel")), 1);
    // With an empty value the row is just its label, and no value widget is added.
    if (!value.isEmpty())
        l->addWidget(new PaperText(value, {11.5, weight, tone::receiptInk, Qt::AlignRight, false},
                                   QStringLiteral("receiptRowValue")));
    return w;
}

// Plain receipt-paper background behind the paper's lines.
class Paper : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgba(tone::receiptPaper));
    }
};

// The paper's soft shadow, drawn behind the paper (on the white of the bars above and below
// it) wherever the paper stands.
class PaperShadow : public QWidget
{
public:
    static constexpr int kSpread = 4;
    static constexpr int kDrop = 1;

    // The shadow is a sibling of the paper, not its child. The paper therefore needs a parent when
    // this is constructed, and the shadow can paint outside the paper's own rectangle.
    explicit PaperShadow(QWidget *paper) : QWidget(paper->parentWidget()), m_paper(paper)
    {
        setObjectName(QStringLiteral("paperShadow"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        paper->installEventFilter(this);
        // Sent below its siblings so the paper draws over it.
        lower();
        follow();
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::Show ||
            e->type() == QEvent::Hide)
            follow();
        // Returning false lets the paper still handle every event it receives.
        return false;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The shadow's geometry extends 3 pixels above the paper and 5 below, so this adjustment
        // gives back the paper's own rectangle in the shadow's coordinates.
        const QRect paper = rect().adjusted(0, kSpread - kDrop, 0, -kSpread - kDrop);
        // Not under the paper's own rectangle: its scroll bar lies on the white beside it.
        p.setClipRegion(QRegion(rect()) - QRegion(paper));
        // Four bands, each one pixel wider than the last and moved 1 down, are drawn over one
        // another. Each row gets one fill for every band that reaches it, so the rows next to the
        // paper get the most fills: 3 just above it and 4 just below.
        for (int i = 1; i <= kSpread; ++i)
            p.fillRect(paper.adjusted(0, -i, 0, i).translated(0, kDrop), tone::color(tone::black10));
    }

private:
    void follow()
    {
        // The shadow tracks the paper on every move and resize, growing by kSpread minus kDrop
        // above and kSpread plus kDrop below.
        setGeometry(m_paper->geometry().adjusted(0, -kSpread + kDrop, 0, kSpread + kDrop));
        // The shadow is shown or hidden with the paper, relative to their shared parent.
        setVisible(m_paper->isVisibleTo(parentWidget()));
    }

    QWidget *m_paper;
};

// The scrolling paper asks for its content's height, up to 500 pixels.
class PaperScroll : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override
    {
        // The content's height is measured at the viewport's width, or at 380 before the viewport
        // has any width. The larger of that and the content's own height hint is then capped at
        // 500. For example, 800 of content asks for 500 and scrolls, while 300 asks for 300.
        const int h = widget() ? widget()->heightForWidth(viewport()->width() > 0 ? viewport()->width() : 380) : 0;
        return {380, qMin(500, qMax(h, widget() ? widget()->sizeHint().height() : 0))};
    }
};

} // namespace

ThermalReceiptPreviewDialog::ThermalReceiptPreviewDialog(SessionBill bill)
    : DialogFrame(DialogFrameLook::receipt(380)), m_bill(std::move(bill))
{
    setObjectName(QStringLiteral("receiptPreview"));
    QVBoxLayout *col = body();

    // Header bar.
    auto *header = new QWidget(this);
    auto *hl = new QHBoxLayout(header);
    hl->setContentsMargins(16, 12, 12, 12);
    hl->setSpacing(0);
    auto *icon = new QLabel(header);
    icon->setPixmap(AppIcon::pixmap(QStringLiteral("receipt"), 18, QColor::fromRgba(tone::ink), devicePixelRatioF()));
    hl->addWidget(icon);
    hl->addSpacing(8);
    hl->addWidget(makeLabel(QStringLiteral("Receipt Preview"), interStyle(15, 700, tone::ink)), 1);
    QLabel *tag = makeLabel(QStringLiteral("DEBUG MODE"), {appFont(kRobotoMonoFamily, 9, 700), tone::color(tone::amber)}, header);
    tag->setObjectName(QStringLiteral("debugTag"));
    tag->setStyleSheet(QStringLiteral("#debugTag { background: %1; border: 1px solid %2; border-radius: 4px; padding: 3px 8px; }")
                           .arg(tone::color(tone::amber51).name(QColor::HexArgb), tone::color(tone::amber128).name(QColor::HexArgb)));
    hl->addWidget(tag, 0, Qt::AlignVCenter);
    hl->addSpacing(10);
    auto *closeIcon = new IconButton(QStringLiteral("close"), 18, QColor::fromRgba(tone::faint), header);
    closeIcon->setObjectName(QStringLiteral("previewCloseIcon"));
    // The header's close icon and the bottom bar's Close text both go through closePreview.
    connect(closeIcon, &QAbstractButton::clicked, this, [this] { closePreview(); });
    hl->addWidget(closeIcon);
    col->addWidget(header);

    // The paper.
    const std::optional<ClubSettingsModel> profile = clubProfile();
    const QString clubName = profile ? profile->clubName : kProduct;
    const QString phone = profile ? profile->phone : QString();
    // A fixed English (United States) locale keeps the printed date format the same whatever the
    // system locale is.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);

    m_paperBody = new Paper;
    auto *pl = new QVBoxLayout(m_paperBody);
    pl->setContentsMargins(20, 18, 20, 18);
    pl->setSpacing(0);
    pl->addWidget(centredLine(QStringLiteral("We're here to help")));
    pl->addSpacing(8);
    // The club name appears twice, once in upper case and once as stored. The phone line is added
    // only when a phone is set.
    pl->addWidget(centredName(clubName.toUpper()));
    pl->addWidget(centredName(clubName));
    if (!phone.isEmpty()) pl->addWidget(centredName(QStringLiteral("Phone: ") + phone));
    pl->addSpacing(4);
    pl->addWidget(centredLine(QStringLiteral("We proudly support local businesses"), 10, tone::receiptSoftInk));
    const QChar full(0x2500);
    pl->addWidget(divider(full));
    pl->addSpacing(4);
    pl->addWidget(centredLine(QStringLiteral("Tax Invoice / Receipt")));
    // The date and time are taken when the preview is built, not from the bill.
    pl->addWidget(centredLine(english.toString(Clock::now(), QStringLiteral("d/M/yyyy HH:mm"))));
    pl->addWidget(centredName(QStringLiteral("Customer: ") + m_bill.customer()));
    pl->addWidget(divider(full));
    pl->addSpacing(4);
    // Each game is a row whose label is its type followed by its mode in brackets, with its cost
    // on the right.
    for (const QVariantMap &g : m_bill.games) {
        pl->addWidget(row(billGameType(g), ThermalPrinterService::money(billGameCost(g)), false,
                          QStringLiteral(" (") + billGameMode(g) + QStringLiteral(")")));
    }
    if (!m_bill.canteenItems.isEmpty()) {
        pl->addSpacing(6);
        pl->addWidget(divider(u'-'));
        pl->addSpacing(2);
        pl->addWidget(new PaperText(QStringLiteral("CANTEEN ITEMS"), {}));
        pl->addWidget(divider(u'-'));
        for (const SelectedCanteenItem &item : m_bill.canteenItems) {
            // Canteen rows are indented by two blanks and suffixed " xN"; the amount is unit cost
            // times quantity.
            pl->addWidget(row(QStringLiteral("  ") + item.product.name,
                              ThermalPrinterService::money(item.product.cost * double(item.quantity)), false,
                              QStringLiteral(" x") + QString::number(item.quantity)));
        }
        pl->addWidget(row(QStringLiteral("Canteen Total"), ThermalPrinterService::money(m_bill.canteenTotal())));
    }
    pl->addWidget(divider(full));
    pl->addSpacing(2);
    pl->addWidget(row(QStringLiteral("Sub Total"), ThermalPrinterService::money(m_bill.amount)));
    pl->addWidget(row(QStringLiteral("Total"), ThermalPrinterService::money(m_bill.amount), true));
    pl->addSpacing(4);
    // Any mode other than cash is shown as khata here.
    pl->addWidget(new PaperText(m_bill.paymentMode == LocalPaymentMode::cash ? QStringLiteral("CASH RECEIVED")
                                                                                : QStringLiteral("ADDED TO KHATA (UDHAAR)"),
                                {}));
    pl->addWidget(divider(full));
    pl->addSpacing(2);
    pl->addWidget(row(QStringLiteral("Started At"), clockTime(m_bill.startTime)));
    pl->addWidget(row(QStringLiteral("Finished At"), clockTime(m_bill.endTime)));
    // The duration is the milliseconds from the bill's start to its end; the formatting is the
    // printer service's.
    pl->addWidget(row(QStringLiteral("Duration"),
                      ThermalPrinterService::formatDuration(m_bill.startTime.msecsTo(m_bill.endTime))));
    pl->addWidget(divider(full));
    pl->addSpacing(8);
    pl->addWidget(centredLine(QStringLiteral("A receipt or proof of purchase\nmust accompany returns."), 10, tone::receiptSoftInk));
    pl->addSpacing(4);
    pl->addWidget(centredLine(QStringLiteral("Thank you for shopping with us!")));
    pl->addSpacing(10);
    pl->addWidget(divider(full));
    pl->addSpacing(8);
    pl->addWidget(centredLine(QStringLiteral("Powered by LUMARIS")));
    pl->addSpacing(8);

    auto *scroll = new PaperScroll(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable scroll widget makes the paper take the viewport's width, and with horizontal
    // scrolling turned off its texts wrap instead.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_paperBody);
    m_paper = scroll;
    col->addWidget(scroll, 1);
    // Made after the scroll is placed in the layout, so the shadow takes the scroll's final
    // parent. The shadow is owned by that parent, which is why the pointer is not kept.
    new PaperShadow(scroll);

    // Bottom bar.
    auto *bottom = new QWidget(this);
    auto *bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(16, 10, 12, 12);
    bl->setSpacing(0);
    // Word wrap lets a long status message such as the failure text take more lines instead of
    // widening the bar.
    m_status = makeLabel(kIdleStatus, {appFont(kRobotoMonoFamily, 10), QColor::fromRgba(tone::mutedDeep)}, bottom);
    m_status->setWordWrap(true);
    bl->addWidget(m_status, 1);
    m_closeText = new TextButton(QStringLiteral("Close"), TextButtonLook::link(), [this] { closePreview(); }, bottom);
    bl->addWidget(m_closeText);
    bl->addSpacing(8);
    auto *print = new FilledButton(ButtonLook::receiptPrint(), kPrint, [this] { onPrint(); }, bottom);
    m_print = print;
    bl->addWidget(print);
    col->addWidget(bottom);
}

ModalRoute *ThermalReceiptPreviewDialog::show(QWidget *context, SessionBill bill)
{
    auto *preview = new ThermalReceiptPreviewDialog(std::move(bill));
    ModalOptions options;
    // The insets keep 20 pixels on the sides and 24 above and below between the preview and the
    // window's edges.
    options.insets = QMargins(20, 24, 20, 24);
    return ModalHost::show(context, preview, {}, options);
}

void ThermalReceiptPreviewDialog::closePreview() { ModalHost::close(this); }

// The job is built from the bill and from the club profile as it is at print time. Without a
// profile the club name falls back to kProduct, the address and phone are empty, and the logo is
// left unset.
ReceiptJob ThermalReceiptPreviewDialog::printJob() const
{
    const std::optional<ClubSettingsModel> profile = clubProfile();
    ReceiptJob job;
    job.tableName = m_bill.tableName;
    job.startTime = m_bill.startTime;
    job.endTime = m_bill.endTime;
    job.gameCount = m_bill.gameCount;
    job.games = m_bill.games;
    job.amount = m_bill.amount;
    job.canteenItems = m_bill.canteenItems;
    // The khata label in the job is shorter than the paper's "ADDED TO KHATA (UDHAAR)".
    job.paymentLabel = m_bill.paymentMode == LocalPaymentMode::cash ? QStringLiteral("CASH RECEIVED")
                                                                      : QStringLiteral("ADDED TO KHATA");
    job.customerName = m_bill.customer();
    job.clubName = profile ? profile->clubName : kProduct;
    job.clubAddress = profile ? profile->address : QString();
    job.clubPhone = profile ? profile->phone : QString();
    if (profile) job.logoUrl = profile->logo;
    return job;
}

void ThermalReceiptPreviewDialog::updatePrintState()
{
    // m_print always holds the FilledButton made in the constructor, so this cast holds.
    auto *print = static_cast<FilledButton *>(m_print);
    print->setLabel(m_isPrinting ? kPrinting : kPrint);
    print->setEnabled(!m_isPrinting);
    print->setLoading(m_isPrinting);
    QString text = kIdleStatus;
    QColor color = QColor::fromRgba(tone::mutedDeep);
    // Failure outranks success, which outranks idle. While a job is printing, neither flag is set,
    // so the status shows idle text beside the loading button.
    if (m_failed) {
        text = kFailedStatus;
        color = QColor::fromRgba(tone::red);
    } else if (m_isPrinted) {
        text = kSentStatus;
    }
    m_status->setText(text);
    applyTextStyle(m_status, {appFont(kRobotoMonoFamily, 10), color});
}

QCoro::Task<> ThermalReceiptPreviewDialog::onPrint()
{
    // A second tap while a job is running is ignored; the button is also disabled for that time.
    if (m_isPrinting) co_return;
    // The dialog may be closed and destroyed during the await, so it is reached afterwards only
    // through this guard.
    QPointer<ThermalReceiptPreviewDialog> self(this);
    ReceiptJob job = printJob();
    m_isPrinting = true;
    // A retry clears the earlier failure so the red message goes away while the new attempt runs.
    m_failed = false;
    updatePrintState();
    const PrintResult result = co_await ThermalPrinterService::printSessionReceipt(std::move(job));
    // If the route is gone or closing, no state is touched and the dialog is not closed a second
    // time.
    if (!self || !ModalRoute::of(self) || ModalRoute::of(self)->isClosing()) co_return; // closed meanwhile
    m_isPrinting = false;
    if (!result.success) {
        // The printer did not take the job: say so and stay open for another try.
        m_failed = true;
        updatePrintState();
        co_return;
    }
    m_isPrinted = true;
    updatePrintState();
    // The sent status stays visible for one second before the preview closes. With `this` as the
    // context, the timer is dropped if the dialog is destroyed first.
    QTimer::singleShot(1000, this, [this] { closePreview(); });
}

// Returns the paper's text as it would print, one entry for each direct child of the paper.
// Spacings are not widgets, so they add nothing.
QStringList ThermalReceiptPreviewDialog::paperTexts() const
{
    QStringList out;
    for (QWidget *w : m_paperBody->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        const QVariant r = w->property("receiptRow");
        const QVariant line = w->property("paperLine");
        // A row's joined "label | value" wins over its parts, which are grandchildren and not
        // visited. Then come a PaperText's raw text and, last, a plain label's text.
        if (r.isValid()) out << r.toString();
        else if (line.isValid()) out << line.toString();
        else if (auto *l = qobject_cast<QLabel *>(w)) out << l->text();
    }
    return out;
}

} // namespace dk
