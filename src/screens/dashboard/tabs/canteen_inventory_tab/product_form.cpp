/*
 * Builds the shared add/edit dialog for a canteen item and turns its result into a typed answer.
 * The constructor wires three text controllers into form fields and a category drop-down, and puts
 * the buttons at the foot. Save calls submit(), which validates the name only when the texts
 * require it, packs the values into a QVariantMap and closes the modal with it. showProductForm
 * shows the form and hands the map to fromResult, so the keys written in submit must match the
 * ones read there.
 */
#include "screens/dashboard/tabs/canteen_inventory_tab/product_form.h"

#include "screens/dashboard/tabs/records/form_card.h"
#include "screens/dashboard/tabs/records/form_field.h"
#include "screens/dashboard/tabs/records/record_look.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/fields/labelled.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/notifiers.h"
#include "core/theme/app_fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace dk::canteen {

using namespace records;

// Built once, on the first call; its order is the order the drop-down lists.
const QStringList &productCategories()
{
    static const QStringList list{QStringLiteral("Drinks & Beverages"), QStringLiteral("Food / Snacks"),
                                  QStringLiteral("Smoking Items"),      QStringLiteral("Equipment"),
                                  QStringLiteral("Accessories"),        QStringLiteral("Other Items")};
    return list;
}

// A result that is not a map becomes nullopt. Missing keys fall back to an empty name, 0 cost, 0
// quantity and quantityChanged true.
std::optional<ProductAnswer> ProductAnswer::fromResult(const QVariant &result)
{
    if (result.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap m = result.toMap();
    ProductAnswer a;
    a.name = m.value(QStringLiteral("name")).toString();
    a.cost = m.value(QStringLiteral("cost")).toDouble();
    a.quantity = m.value(QStringLiteral("quantity")).toLongLong();
    a.category = m.value(QStringLiteral("category")).toString();
    a.quantityChanged = m.value(QStringLiteral("quantityChanged"), true).toBool();
    return a;
}

// m_openedQty keeps the opening quantity text so submit can tell whether the user changed it. The
// controllers are parented to the form and die with it.
ProductForm::ProductForm(const Texts &texts, const Start &start, QWidget *parent)
    : DialogFrame(DialogFrameLook::record(460, 24), parent), m_texts(texts), m_openedQty(start.quantity),
      m_name(new TextController(start.name, this)),
      m_cost(new TextController(start.cost, this)), m_qty(new TextController(start.quantity, this)),
      m_category(start.category)
{
    setObjectName(QStringLiteral("productForm"));
    QVBoxLayout *v = body();
    v->setSpacing(16);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_title = makeLabel(texts.title, {interFont(16, 700), tone::color(tone::green)});
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    m_title->setMinimumWidth(0);
    // With the Ignored horizontal policy, a long title does not widen the dialog; it is cut to the
    // space beside the close button.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(dialogCloseButton(this));
    v->addLayout(titleRow);

    // When the name is not required the validator stays empty, and submit skips validation
    // altogether.
    AppFormField::Validator nameRule;
    if (texts.nameRequired)
        nameRule = [](const QString &t) { return t.trimmed().isEmpty() ? QStringLiteral("Name is required") : QString(); };
    m_nameField = new AppFormField(m_name, texts.nameHint, QStringLiteral("sell"), nameRule);
    v->addWidget(labelled(new FieldLabel(QStringLiteral("PRODUCT NAME")), m_nameField));

    auto *halves = new QHBoxLayout;
    halves->setSpacing(12);
    m_costField = new AppFormField(m_cost, QStringLiteral("0.00"), QStringLiteral("monetization_on"), {}, InputFilter::Cost);
    m_qtyField = new AppFormField(m_qty, QStringLiteral("0"), QStringLiteral("numbers"), {}, InputFilter::Digits);
    halves->addWidget(labelled(new FieldLabel(texts.costCaption), m_costField), 1);
    halves->addWidget(labelled(new FieldLabel(texts.qtyCaption), m_qtyField), 1);
    v->addLayout(halves);

    // Only a null category opens with no selection; an empty but non-null string is passed on as a
    // value.
    m_drop = new AppDropdown<QString>(
        m_category.isNull() ? std::nullopt : std::optional<QString>(m_category), productCategories(),
        [this](const QString &picked) {
            m_category = picked;
            m_drop->setValue(picked);
        },
        texts.dropHint);
    v->addWidget(labelled(new FieldLabel(QStringLiteral("CATEGORY")), m_drop));

    addFormActions(v, this, texts.saveLabel, [this] { submit(); });
}

void ProductForm::submit()
{
    if (QWidget *f = focusWidget()) f->clearFocus();
    if (m_texts.nameRequired && !m_nameField->validate()) return;
    QVariantMap answer;
    answer.insert(QStringLiteral("name"), m_name->text().trimmed());
    answer.insert(QStringLiteral("cost"), readCost(m_cost->text()));
    answer.insert(QStringLiteral("quantity"), readQuantity(m_qty->text()));
    answer.insert(QStringLiteral("category"), m_category);
    // Compares raw text, not numbers: opened at "5" and saved as "05" counts as changed, even
    // though both read as 5.
    answer.insert(QStringLiteral("quantityChanged"), m_qty->text() != m_openedQty);
    ModalHost::close(this, answer);
}

void showProductForm(QWidget *context, ProductForm *form, std::function<void(std::optional<ProductAnswer>)> onAnswer)
{
    showFormCard(context, form, [onAnswer = std::move(onAnswer)](const QVariant &result) {
        // onAnswer may be empty, in which case the result is dropped.
        if (onAnswer) onAnswer(ProductAnswer::fromResult(result));
    });
}

} // namespace dk::canteen
