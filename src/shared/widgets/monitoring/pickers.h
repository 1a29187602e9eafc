/*
 * Declares the canteen picker and the member picker, each with its own row or tile widget. An
 * InventoryRow keeps a copy of its product and the quantity, and reports a new quantity through
 * its onChange callback. InventoryPicker keeps the chosen quantities in m_chosen, keyed by product
 * id. Its total and selected items are worked out against a product list the caller passes in. A
 * MemberTile keeps a copy of its member and calls its argument-less onTap, while MemberPicker
 * remembers only the id of the member chosen.
 */
#pragma once
// The bodies of the canteen picker ("Canteen Inventory") and the member picker ("Assign
// Member"), shown in the light dialog frame by InventoryDialog::show and MembersDialog::show.
// Both read their lists from the holders and rebuild whenever the holder notifies.
#include "core/models/member_model.h"
#include "core/models/product_model.h"
#include "core/models/selected_canteen_item.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QHash>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace dk {

class DialogFrame;
class ElidedLabel;
class FilledButton;
class OutlinedButton;
class MemberProvider;
class ProductProvider;
struct InventoryDialog;

// The 28 × 28 minus / plus step of a product row.
class StepButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit StepButton(const QString &icon, QWidget *parent = nullptr);
    void setHighlighted(bool on);
    bool isHighlighted() const { return m_highlighted; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_icon;
    bool m_highlighted = false;
};

// One product line: the name, stock, count and amount labels with a minus and a plus StepButton;
// m_product is held by value, so the row keeps its own copy of the product it was built with.
class InventoryRow : public QWidget
{
    Q_OBJECT
public:
    // onChange receives a quantity as its only argument, so the caller decides how that number is
    // stored.
    InventoryRow(const ProductModel &product, qint64 quantity, std::function<void(qint64)> onChange,
                 QWidget *parent = nullptr);
    const ProductModel &product() const { return m_product; }
    void setQuantity(qint64 quantity);
    StepButton *minusButton() const { return m_minus; }
    StepButton *plusButton() const { return m_plus; }
    QLabel *stockLabel() const { return m_stock; }
    QLabel *amountLabel() const { return m_amount; }
    QLabel *countLabel() const { return m_count; }

private:
    ProductModel m_product;
    qint64 m_quantity;
    std::function<void(qint64)> m_onChange;
    QLabel *m_name;
    QLabel *m_stock;
    QLabel *m_count;
    QLabel *m_amount;
    StepButton *m_minus;
    StepButton *m_plus;
};

class InventoryPicker : public QWidget
{
    Q_OBJECT
public:
    explicit InventoryPicker(QWidget *parent = nullptr);
    // Both take the product list as an argument rather than reading m_products, so the result
    // depends on the list the caller passes at that moment.
    double total(const QList<ProductModel> &products) const;
    QList<SelectedCanteenItem> selectedItems(const QList<ProductModel> &products) const;
    QList<InventoryRow *> rows() const { return m_rowWidgets; }
    FilledButton *confirmButton() const { return m_confirm; }
    OutlinedButton *cancelButton() const { return m_cancel; }
    QWidget *totalLine() const { return m_totalLine; }
    QLabel *totalText() const { return m_totalText; }
    bool isLowering() const { return m_lowering; }
    void dismiss();
    void confirm();

private:
    // The friend can reach the private members below, among them setDismissible, rebuild and
    // m_frame, which no other outside code can touch.
    friend struct InventoryDialog;
    void setQuantity(qint64 productId, qint64 quantity);
    void refreshTotal();
    void rebuild();
    void setDismissible(bool on);
    // The items are taken by value, so the coroutine keeps its own list across every suspension
    // even if the caller's list goes away.
    QCoro::Task<> lowerAndClose(QList<SelectedCanteenItem> items);

    ProductProvider *m_products;
    // Starts null; being private, it can be set only by the picker itself or by its friend
    // InventoryDialog.
    DialogFrame *m_frame = nullptr;
    QHash<qint64, qint64> m_chosen; // product id → quantity (never 0)
    QVBoxLayout *m_rows;
    // Raw pointers to the row widgets; rows() hands out a copy of this list, not the list itself.
    QList<InventoryRow *> m_rowWidgets;
    QWidget *m_totalLine;
    QLabel *m_totalText;
    OutlinedButton *m_cancel;
    FilledButton *m_confirm;
    bool m_lowering = false;
};

class MemberTile : public QWidget
{
    Q_OBJECT
public:
    // onTap takes no arguments, so whoever builds the tile must capture in it which member was
    // tapped.
    MemberTile(const MemberModel &member, bool selected, std::function<void()> onTap, QWidget *parent = nullptr);
    const MemberModel &member() const { return m_member; }
    bool isSelected() const { return m_selected; }
    // Static, so the initial of a name can be worked out without any tile.
    static QString initial(const QString &name);

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    MemberModel m_member;
    bool m_selected;
    std::function<void()> m_onTap;
};

class MemberPicker : public QWidget
{
    Q_OBJECT
public:
    explicit MemberPicker(QWidget *parent = nullptr);
    // Only the id is stored (m_selectedId), so the model returned here has to be produced from
    // that id, and the result is an optional.
    std::optional<MemberModel> selected() const;
    void select(qint64 id);
    QList<MemberTile *> tiles() const { return m_tiles; }
    FilledButton *assignButton() const { return m_assign; }
    OutlinedButton *cancelButton() const { return m_cancel; }
    QWidget *warning() const { return m_warning; }
    ElidedLabel *warningText() const { return m_warningText; }

private:
    void rebuild();

    MemberProvider *m_members;
    // An id rather than a tile pointer or a model, so it still means the same member after the
    // tiles are rebuilt.
    std::optional<qint64> m_selectedId;
    QVBoxLayout *m_list;
    QList<MemberTile *> m_tiles;
    QWidget *m_warning;
    ElidedLabel *m_warningText;
    OutlinedButton *m_cancel;
    FilledButton *m_assign;
};

} // namespace dk
