#pragma once
// The table form: a new table's, or one table's, name and default duration in minutes.
// The form checks both and hands them to the caller's submit callback, then closes.
#include "core/models/table_model.h"
#include "shared/widgets/fields/framed_field.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace dk {

class InputFrame;
class FilledButton;

namespace table_control {

// A captioned one-line field with an icon, an optional suffix and an error line under it.
class DialogField : public FramedField
{
public:
    DialogField(const QString &label, const QString &hint, const QString &icon, bool numeric,
                const QString &suffix, QWidget *parent = nullptr);
    // Shows `error` (empty: none); the icon turns red with it.
    void setError(const QString &error);
    QString error() const { return errorText(); }
    bool hasError() const { return showsError(); }
};

} // namespace table_control

class AddTableDialog : public QWidget
{
    Q_OBJECT
public:
    using OnSubmit = std::function<QCoro::Task<>(QString name, qint64 minutes, std::optional<TableModel> existing)>;

    static inline const QString kNameRequired = QStringLiteral("Table name is required");
    static inline const QString kNameTooLong = QStringLiteral("Max 10 characters allowed");
    static inline const QString kMinutesTooFew = QStringLiteral("Minimum duration is 5 minutes");
    static inline const QString kMinutesTooMany = QStringLiteral("Maximum duration is 45 minutes");

    // Opens the form over the window of `context`; completes when it has closed.
    static QCoro::Task<> show(QWidget *context, OnSubmit onSubmit, std::optional<TableModel> table = std::nullopt);

    AddTableDialog(OnSubmit onSubmit, std::optional<TableModel> table, QWidget *parent = nullptr);

    table_control::DialogField *nameField() const { return m_name; }
    table_control::DialogField *minutesField() const { return m_minutes; }
    FilledButton *saveButton() const { return m_save; }
    QWidget *cancelButton() const { return m_cancel; }
    QWidget *closeButton() const { return m_close; }
    bool isSubmitting() const { return m_isSubmitting; }
    QString title() const;

    // Keeps the ASCII digits of `text`, in order.
    static QString digitsOnly(const QString &text);

    QCoro::Task<> submit();

private:
    OnSubmit m_onSubmit;
    std::optional<TableModel> m_table;
    table_control::DialogField *m_name;
    table_control::DialogField *m_minutes;
    FilledButton *m_save;
    QWidget *m_cancel;
    QWidget *m_close;
    QLabel *m_title;
    bool m_isSubmitting = false;
};

} // namespace dk
