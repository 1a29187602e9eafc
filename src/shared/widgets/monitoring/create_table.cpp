/*
 * Provides the dashed "Create Table" tile of the table grid and the dialog it opens to register a
 * table. Clicking the tile shows a modal DialogFrame around a CreateTableForm. The form checks the
 * name and default minutes and refuses a name already used by a loaded table. It then stores the
 * table through the table provider in a coroutine. While saving, the form locks every way of
 * closing the dialog; it closes the dialog once the store succeeds, or shows the error and
 * unlocks. The tile's hover look is a 200 ms animation blended into its fill, outline and text
 * colours.
 */
#include "shared/widgets/labels.h"
#include "shared/widgets/fills.h"
#include "shared/widgets/monitoring/create_table.h"

#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "core/utils/error_text.h"
#include "provider/holder_set.h"
#include "provider/table_provider.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/dialog_frame.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/monitoring/card_dialogs.h"

#include <QEnterEvent>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace dk {

namespace {

QColor mix(const QColor &a, const QColor &b, qreal t)
{
    // Blends each channel, alpha included, linearly: t 0 gives a, t 1 gives b, 0.5 the midpoint.
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

QString fieldStyle(bool refused)
{
    // Fills the line-edit style: %1 is the resting border, %2 the focused border, %3 the
    // background and %4 the text. A refused field uses red for both borders, so the error stays
    // marked while the field has focus.
    const QString border = tone::color(refused ? tone::red : tone::line).name();
    const QString focus = tone::color(refused ? tone::red : tone::green).name();
    return QStringLiteral("QLineEdit{background:%3;color:%4;border:1px solid %1;border-radius:10px;"
                          "padding:10px 12px;font-family:Inter;font-size:14px;}"
                          "QLineEdit:focus{border:1.5px solid %2;}")
        .arg(border, focus, tone::color(tone::page).name(), tone::color(tone::inkDeep).name());
}

} // namespace

// --- CreateTableCard ---

CreateTableCard::CreateTableCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("createTableCard"));
    setCursor(Qt::PointingHandCursor);
    m_anim.setDuration(200);
    m_anim.setStartValue(0.0);
    m_anim.setEndValue(1.0);
    // Every animation step repaints, since paintEvent reads the animation's current value.
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

namespace {

// The dashes of the outline of `rect`, each a polyline of 8 steps. A point along the outline
// is found on its own segment (a line or a corner's curve, measured once), not by measuring
// the whole outline again for every point; a tile's outline is worked out once for its size.
const QList<QPainterPath> &dashesAlong(const QRectF &rect)
{
    static QRectF cachedRect;
    static QList<QPainterPath> cached;
    // One rectangle is cached at a time: tiles of the same size reuse the dashes, and a different
    // size rebuilds them.
    if (rect == cachedRect && !cached.isEmpty()) return cached;

    QPainterPath outline;
    // The outline is inset by half the 1.5 pen so the stroke stays inside rect.
    outline.addRoundedRect(rect.adjusted(0.75, 0.75, -0.75, -0.75), 16, 16);
    struct Segment
    {
        QPainterPath path;
        qreal start = 0; // along the outline
        qreal end = 0;
    };
    QList<Segment> segments;
    qreal length = 0;
    QPointF from;
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPainterPath::Element e = outline.elementAt(i);
        // Walks the path's elements, cutting the outline into one segment per line or corner
        // curve; each segment records where along the whole outline it starts and ends.
        if (e.isMoveTo()) {
            from = e;
            continue;
        }
        Segment s;
        s.path.moveTo(from);
        if (e.isCurveTo()) {
            // A curve-to element is followed by its second control point and end point as two data
            // elements, read here and stepped over by i += 2.
            const QPointF c2 = outline.elementAt(i + 1), to = outline.elementAt(i + 2);
            s.path.cubicTo(e, c2, to);
            from = to;
            i += 2;
        } else {
            s.path.lineTo(e);
            from = e;
        }
        s.start = length;
        length += s.path.length();
        s.end = length;
        segments << s;
    }
    // Finds the first segment ending at or past `at` and measures within it alone; a distance past
    // the end falls back to the last segment.
    auto pointAt = [&segments](qreal at) {
        const Segment *s = &segments.last();
        for (const Segment &candidate : std::as_const(segments)) {
            if (candidate.end >= at) {
                s = &candidate;
                break;
            }
        }
        return s->path.pointAtPercent(s->path.percentAtLength(at - s->start));
    };

    cached.clear();
    // Dashes from d to d + 8 for d = 0, 14, 28, …; the last cut at the end of the outline.
    for (qreal d = 0; d < length; d += 14) {
        const qreal e = std::min(length, d + 8);
        QPainterPath dash;
        const int steps = 8;
        // Nine points per dash follow the curve through rounded corners instead of cutting
        // straight across them.
        for (int i = 0; i <= steps; ++i) {
            const QPointF pt = pointAt(d + (e - d) * i / steps);
            if (i == 0) dash.moveTo(pt);
            else dash.lineTo(pt);
        }
        cached << dash;
    }
    cachedRect = rect;
    return cached;
}

} // namespace

void CreateTableCard::paintDashedBorder(QPainter &p, const QRectF &rect, const QColor &color)
{
    QPen pen(color, 1.5);
    // Flat caps keep each dash at its measured length.
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    for (const QPainterPath &dash : dashesAlong(rect)) p.drawPath(dash);
}

void CreateTableCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // While the animation runs, its value sets the blend; at rest the hover flag alone picks 0 or
    // 1.
    const qreal t = m_anim.state() == QAbstractAnimation::Running ? m_anim.currentValue().toReal() : (m_hover ? 1.0 : 0.0);
    const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
    QPainterPath fill;
    fill.addRoundedRect(r, 16, 16);
    p.fillPath(fill, mix(tone::color(tone::green14), tone::color(tone::green40), t));
    const QColor accent = mix(tone::color(tone::white70), tone::color(tone::green), t);
    paintDashedBorder(p, r, accent);

    // The icon circle sits 40 above the centre, and the title, caption and pill follow below it at
    // offsets of 38, 64 and 92.
    const QPointF centre(width() / 2.0, height() / 2.0 - 40);
    p.setPen(QPen(accent, 1.5));
    p.setBrush(tone::color(tone::white10));
    p.drawEllipse(centre, 28, 28);
    AppIcon::paint(p, QRectF(centre.x() - 14, centre.y() - 14, 28, 28), QStringLiteral("add"), accent, 28);
    p.setPen(mix(tone::color(tone::white200), tone::color(tone::white), t));
    p.setFont(interFont(16, 600));
    p.drawText(QRectF(0, centre.y() + 38, width(), 24), Qt::AlignCenter, QStringLiteral("Create Table"));
    p.setPen(tone::color(tone::white90));
    p.setFont(interFont(10, 600, 2.0));
    p.drawText(QRectF(0, centre.y() + 64, width(), 18), Qt::AlignCenter, QStringLiteral("ADD A NEW UNIT TO LOUNGE"));
    const QFont pf = interFont(11, 600);
    // The pill is the text's width plus 14 on each side, centred.
    const int pw = QFontMetrics(pf).horizontalAdvance(QStringLiteral("Quick Registration")) + 28;
    const QRectF pill((width() - pw) / 2.0, centre.y() + 92, pw, 26);
    p.setPen(Qt::NoPen);
    p.setBrush(tone::color(tone::white18));
    p.drawRoundedRect(pill, 13, 13);
    p.setPen(tone::color(tone::white170));
    p.setFont(pf);
    p.drawText(pill, Qt::AlignCenter, QStringLiteral("Quick Registration"));
}

void CreateTableCard::enterEvent(QEnterEvent *)
{
    m_hover = true;
    // Leaving runs the same animation backward, so the colours retrace their way to the resting
    // look.
    m_anim.setDirection(QAbstractAnimation::Forward);
    m_anim.start();
}

void CreateTableCard::leaveEvent(QEvent *)
{
    m_hover = false;
    m_anim.setDirection(QAbstractAnimation::Backward);
    m_anim.start();
}

void CreateTableCard::mouseReleaseEvent(QMouseEvent *e)
{
    // The dialog opens only when the release falls inside the tile, so a press dragged off and
    // released elsewhere does nothing; the event is accepted either way.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) CreateTableDialog::show(this);
    e->accept();
}

// --- CreateTableForm ---

std::optional<QString> CreateTableForm::checkName(const QString &value)
{
    // Spaces around the name count neither toward its length nor against emptiness.
    const QString t = value.trimmed();
    if (t.isEmpty()) return QStringLiteral("Name is required");
    if (t.size() > kMaxName) return QStringLiteral("Maximum 10 characters allowed");
    return std::nullopt;
}

std::optional<QString> CreateTableForm::checkMinutes(const QString &value)
{
    const QString t = value.trimmed();
    bool ok = false;
    // Blank input fails the conversion and reads as missing; the bounds are then inclusive, so
    // exactly kMinMinutes and kMaxMinutes pass.
    const qint64 n = t.toLongLong(&ok);
    if (!ok) return QStringLiteral("Timer is required");
    if (n < kMinMinutes) return QStringLiteral("Minimum duration is 5 minutes");
    if (n > kMaxMinutes) return QStringLiteral("Maximum duration is 45 minutes");
    return std::nullopt;
}

CreateTableForm::CreateTableForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("createTableForm"));
    auto *l = bareColumn(this, 6);
    l->addWidget(interLabel(QStringLiteral("Unit Name"), 14, 500, tone::color(tone::inkSoft)));
    m_name = new QLineEdit;
    m_name->setPlaceholderText(QStringLiteral("e.g. Table 05"));
    m_name->setObjectName(QStringLiteral("tableNameField"));
    l->addWidget(m_name);
    m_nameError = interLabel(QString(), 12, 400, tone::color(tone::red));
    m_nameError->hide();
    l->addWidget(m_nameError);
    l->addSpacing(8);
    l->addWidget(interLabel(QStringLiteral("Default Timer (Minutes)"), 14, 500, tone::color(tone::inkSoft)));
    m_minutes = new QLineEdit(QStringLiteral("25"));
    m_minutes->setPlaceholderText(QStringLiteral("25"));
    m_minutes->setObjectName(QStringLiteral("tableMinutesField"));
    m_minutes->setInputMethodHints(Qt::ImhDigitsOnly);
    // Only digits can be entered, so no sign or letter reaches checkMinutes.
    m_minutes->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_minutes));
    l->addWidget(m_minutes);
    m_minutesError = interLabel(QString(), 12, 400, tone::color(tone::red));
    m_minutesError->hide();
    l->addWidget(m_minutesError);
    l->addWidget(interLabel(QStringLiteral("Standard time is 25 mins if left blank."), 12, 400, tone::color(tone::faint)));
    m_error = interLabel(QString(), 13, 500, tone::color(tone::redDeep));
    m_error->setObjectName(QStringLiteral("createTableError"));
    m_error->setWordWrap(true);
    m_error->setContentsMargins(12, 10, 12, 10);
    fillBackground(m_error, tone::color(tone::redPale));
    m_error->hide();
    l->addSpacing(6);
    l->addWidget(m_error);
    m_name->setStyleSheet(fieldStyle(false));
    m_minutes->setStyleSheet(fieldStyle(false));

    m_close = new OutlinedButton(ButtonLook::dialogSecondary(), QStringLiteral("Close"), [this] {
        // Close does nothing while a save is in flight.
        if (!m_saving) ModalHost::close(this);
    });
    m_add = new FilledButton(ButtonLook::dialogPrimary(), QStringLiteral("Add Table"), [this] { submit(); });
}

void CreateTableForm::showFieldError(QLineEdit *field, QLabel *label, const std::optional<QString> &t)
{
    // An empty optional clears and hides the message and returns the field to its normal border.
    label->setText(t.value_or(QString()));
    label->setVisible(t.has_value());
    field->setStyleSheet(fieldStyle(t.has_value()));
}

void CreateTableForm::setError(const std::optional<QString> &t)
{
    m_error->setText(t.value_or(QString()));
    m_error->setVisible(t.has_value());
}

void CreateTableForm::setSaving(bool saving)
{
    m_saving = saving;
    m_add->setLoading(saving);
    m_close->setEnabled(!saving);
    // The frame is set only by CreateTableDialog::show; a form without it skips the frame's close
    // button.
    if (m_frame && m_frame->closeButton()) m_frame->closeButton()->setVisible(!saving);
    // The route also refuses dismissal during the save, so no path closes the dialog under a
    // pending store.
    if (ModalRoute *route = ModalRoute::of(this)) route->setDismissible(!saving);
}

void CreateTableForm::submit()
{
    if (m_saving) return;
    const std::optional<QString> nameRefusal = checkName(m_name->text());
    const std::optional<QString> minutesRefusal = checkMinutes(m_minutes->text());
    // Both fields are checked and marked before returning, so every refusal shows at once.
    showFieldError(m_name, m_nameError, nameRefusal);
    showFieldError(m_minutes, m_minutesError, minutesRefusal);
    if (nameRefusal || minutesRefusal) return;
    const QString name = m_name->text().trimmed();
    const QString key = name.toLower();
    // The duplicate check compares trimmed, lower-cased names with the tables already loaded, so
    // "Table 5" is refused when " table 5 " exists.
    for (const TableModel &t : HolderSet::current()->tables().tables()) {
        if (t.tableName.trimmed().toLower() == key) {
            setError(QStringLiteral("'") + name + QStringLiteral("' already exists"));
            return;
        }
    }
    // Saving is switched on before the task starts, so a second press stops at the guard above.
    setSaving(true);
    setError(std::nullopt);
    // The task is not awaited: the form keeps handling events while the store runs, and the
    // coroutine reports back itself. The minutes already passed checkMinutes, so the conversion
    // succeeds.
    save(name, m_minutes->text().trimmed().toLongLong());
}

QCoro::Task<> CreateTableForm::save(QString name, qint64 minutes)
{
    // Guards against the form being deleted during the await; nothing after it touches the form
    // unless it still exists.
    QPointer<CreateTableForm> self(this);
    std::optional<QString> failure;
    std::optional<TableModel> stored;
    try {
        const NewTable table{name, minutes};
        stored = co_await HolderSet::current()->tables().addTable(table);
    } catch (const std::exception &e) {
        // Any std::exception from the store becomes its readable text.
        failure = errorText(e);
    }
    if (!self) co_return;
    if (stored) {
        // On success the dialog closes straight away, still in the saving state.
        ModalHost::close(this);
        co_return;
    }
    // Nothing was stored: the form stays with its fields as they were.
    setSaving(false);
    // A failure with no exception text falls back to CreateTableDialog::kNotSaved.
    setError(failure.value_or(CreateTableDialog::kNotSaved));
}

ModalRoute *CreateTableDialog::show(QWidget *context)
{
    auto *form = new CreateTableForm;
    // The frame's own close callback obeys the same saving lock as the Close button.
    auto *frame = new DialogFrame(QStringLiteral("Create New Table"), QString(), form, {form->closeButton(), form->addButton()},
                                  [form] {
                                      if (!form->isSaving()) ModalHost::close(form);
                                  },
                                  480);
    // The form keeps its frame so setSaving can hide the frame's close button.
    form->m_frame = frame;
    ModalOptions o;
    // A click on the barrier does not dismiss, so a stray click does not discard typed input.
    o.barrierDismissible = false;
    ModalRoute *route = ModalHost::show(context, frame, {}, o);
    // Focus goes to the name field once the dialog is shown, so typing can start at once.
    form->nameField()->setFocus();
    return route;
}

} // namespace dk
