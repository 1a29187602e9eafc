#pragma once
// Deleting a table: the pick of the table that receives its games, and the notice shown
// when the table is the club's only one.
#include "core/models/table_model.h"

#include <QCoroTask>
#include <QList>
#include <QAbstractButton>
#include <QWidget>
#include <optional>

namespace dk {

class FilledButton;

class MigrateDeleteDialog : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kInfo = QStringLiteral(
        "This table has game history records. Select a target table below — all session data will be moved "
        "to it before deletion.");

    // Completes with the chosen target, or nothing (Cancel, the close button). Taps outside
    // the dialog do nothing.
    static QCoro::Task<std::optional<TableModel>> show(QWidget *context, QList<TableModel> candidates,
                                                      TableModel table);

    MigrateDeleteDialog(QList<TableModel> candidates, TableModel table, QWidget *parent = nullptr);

    std::optional<TableModel> selected() const { return m_selected; }
    void select(const TableModel &table);
    // The chip of each candidate, in order.
    QList<QAbstractButton *> chips() const { return m_chips; }
    FilledButton *confirmButton() const { return m_confirm; }
    QWidget *cancelButton() const { return m_cancel; }
    QWidget *closeButton() const { return m_close; }

private:
    void refreshChips();

    QList<TableModel> m_candidates;
    TableModel m_table;
    std::optional<TableModel> m_selected;
    QList<QAbstractButton *> m_chips;
    FilledButton *m_confirm;
    QWidget *m_cancel;
    QWidget *m_close;
};

// "Cannot Delete Table": the club keeps at least one table.
class OnlyTableNotice : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kMessage =
        QStringLiteral("At least one table must exist in the club. Add another table before deleting this one.");
    static QCoro::Task<> show(QWidget *context);
    explicit OnlyTableNotice(QWidget *parent = nullptr);
    QWidget *gotItButton() const { return m_gotIt; }

private:
    QWidget *m_gotIt;
};

} // namespace dk
