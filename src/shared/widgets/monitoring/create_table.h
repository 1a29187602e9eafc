#pragma once
// Adding a club table from the monitoring screen: the dashed "Create Table" tile that stands
// after the last card, and the "Create New Table" form it opens.
#include <QCoroTask>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;

namespace dk {

class DialogFrame;
class FilledButton;
class OutlinedButton;

class CreateTableCard : public QWidget
{
    Q_OBJECT
public:
    explicit CreateTableCard(QWidget *parent = nullptr);
    bool isHovered() const { return m_hover; }
    // The outline as drawn: 8 long dashes with gaps of 6 along the tile's rounded edge.
    static void paintDashedBorder(QPainter &p, const QRectF &rect, const QColor &color);

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    bool m_hover = false;
    QVariantAnimation m_anim; // 0 away … 1 over
};

class CreateTableForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxName = 10;
    static constexpr int kMinMinutes = 5;
    static constexpr int kMaxMinutes = 45;

    explicit CreateTableForm(QWidget *parent = nullptr);
    // The refusal of a field's text (surrounding blanks removed), or nothing.
    static std::optional<QString> checkName(const QString &text);
    static std::optional<QString> checkMinutes(const QString &text);

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *minutesField() const { return m_minutes; }
    QLabel *nameError() const { return m_nameError; }
    QLabel *minutesError() const { return m_minutesError; }
    QLabel *errorBox() const { return m_error; }
    FilledButton *addButton() const { return m_add; }
    OutlinedButton *closeButton() const { return m_close; }
    bool isSaving() const { return m_saving; }
    void submit();

private:
    friend struct CreateTableDialog;
    QCoro::Task<> save(QString name, qint64 minutes);
    void setSaving(bool saving);
    void setError(const std::optional<QString> &text);
    void showFieldError(QLineEdit *field, QLabel *label, const std::optional<QString> &text);

    DialogFrame *m_frame = nullptr;
    QLineEdit *m_name;
    QLineEdit *m_minutes;
    QLabel *m_nameError;
    QLabel *m_minutesError;
    QLabel *m_error;
    OutlinedButton *m_close;
    FilledButton *m_add;
    bool m_saving = false;
};

} // namespace dk
