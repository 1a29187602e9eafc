#pragma once
// The pricing rule form: one game type of the catalogue (each type may have one rule), its
// price and its billing type, handed to the caller's submit callback.
#include "core/models/price_list_model.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace dk {

class InputFrame;
class FilledButton;
template <typename T>
class AppDropdown;

class PricingFormDialog : public QWidget
{
    Q_OBJECT
public:
    using OnSubmit = std::function<QCoro::Task<>(QString gameType, double price, QString rateType)>;

    static inline const QStringList kGameTypes = {QStringLiteral("1 Ball"),  QStringLiteral("6 Ball"),
                                                  QStringLiteral("8 Ball"),  QStringLiteral("10 Ball"),
                                                  QStringLiteral("15 Ball"), QStringLiteral("Fifty"),
                                                  QStringLiteral("Century")};
    static inline const QString kAlreadyAdded = QStringLiteral("Already Added");
    static inline const QString kSelectType = QStringLiteral("Please select a game type.");

    // Opens the form; completes when it has closed.
    static QCoro::Task<> show(QWidget *context, OnSubmit onSubmit, std::optional<PriceListModel> rule,
                              QList<PriceListModel> currentRules);

    PricingFormDialog(OnSubmit onSubmit, std::optional<PriceListModel> rule, QList<PriceListModel> currentRules,
                      QWidget *parent = nullptr);

    // What the form shows and holds.
    bool isEdit() const { return m_rule.has_value(); }
    QString title() const;
    std::optional<QString> selectedType() const { return m_selectedType; }
    QString billingType() const { return m_billingType; }
    bool isSaving() const { return m_isSaving; }
    QString error() const { return m_error; }
    QStringList dropdownItems() const;
    QStringList disabledItems() const;
    AppDropdown<QString> *typeDropdown() const { return m_type; }
    AppDropdown<QString> *billingDropdown() const { return m_billing; }
    QLineEdit *priceEdit() const;
    FilledButton *saveButton() const { return m_save; }
    QWidget *cancelButton() const { return m_cancel; }
    QWidget *closeButton() const { return m_close; }
    QWidget *errorBanner() const { return m_banner; }

    // The choices of the drop-downs, as a tap on a row makes them.
    void chooseType(const QString &item);
    void chooseBilling(const QString &label);
    // The longest beginning of `text` that is digits, at most one point, at most two decimals.
    static QString filterPrice(const QString &text);
    // The price the field's text stands for (0 when empty or unreadable).
    static double parsePrice(const QString &text);

    QCoro::Task<> submit();

private:
    QSet<QString> usedTypes() const;
    void refresh();

    OnSubmit m_onSubmit;
    std::optional<PriceListModel> m_rule;
    QList<PriceListModel> m_rules;
    std::optional<QString> m_selectedType;
    QString m_billingType;
    bool m_isSaving = false;
    QString m_error;
    AppDropdown<QString> *m_type;
    AppDropdown<QString> *m_billing;
    InputFrame *m_price;
    FilledButton *m_save;
    QWidget *m_cancel;
    QWidget *m_close;
    QWidget *m_banner;
    QLabel *m_bannerText;
    QLabel *m_title;
};

} // namespace dk
