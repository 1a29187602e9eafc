#pragma once
// What the add and edit dialogs of a canteen item share: the card with its title line, the
// name, cost and quantity fields, the category drop-down and the two buttons. The dialogs
// only collect values; the tab writes them.
#include "screens/dashboard/tabs/records/form_card.h"
#include "screens/dashboard/tabs/records/form_field.h"

#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

class QLabel;

namespace dk {
class TextController;
template <typename T>
class AppDropdown;
} // namespace dk

namespace dk::canteen {

// The categories offered, in the drop-down's order; a new item starts in the first.
const QStringList &productCategories();

// The answer of the add and edit dialogs.
struct ProductAnswer
{
    QString name; // trimmed
    double cost = 0;
    qint64 quantity = 0;
    QString category;
    bool quantityChanged = true; // the quantity field differs from what it showed at opening

    static std::optional<ProductAnswer> fromResult(const QVariant &result);
};

class ProductForm : public DialogFrame
{
    Q_OBJECT
public:
    struct Texts
    {
        QString title;
        QString nameHint;
        QString costCaption;
        QString qtyCaption;
        QString dropHint;
        QString saveLabel;
        bool nameRequired = false;
    };
    struct Start
    {
        QString name;
        QString cost;
        QString quantity;
        QString category;
    };

    ProductForm(const Texts &texts, const Start &start, QWidget *parent = nullptr);

    records::AppFormField *nameField() const { return m_nameField; }
    records::AppFormField *costField() const { return m_costField; }
    records::AppFormField *qtyField() const { return m_qtyField; }
    AppDropdown<QString> *categoryField() const { return m_drop; }
    QString category() const { return m_category; }
    QLabel *titleLabel() const { return m_title; }

    // Checks (add: the name), then closes the dialog with the answer.
    void submit();

private:
    Texts m_texts;
    QString m_openedQty;
    TextController *m_name, *m_cost, *m_qty;
    QString m_category;
    QLabel *m_title;
    records::AppFormField *m_nameField, *m_costField, *m_qtyField;
    AppDropdown<QString> *m_drop;
};

// Shows a form over the window holding `context` (barrier at 54 %, a tap on it cancels).
void showProductForm(QWidget *context, ProductForm *form, std::function<void(std::optional<ProductAnswer>)> onAnswer);

} // namespace dk::canteen
