#pragma once
// The program's drop-down list: a 44-pixel field showing the selected item's text (or the
// hint) and, when tapped, a menu in a floating layer 4 pixels below it, as wide as the field
// and at most 260 pixels high. Some items can be shown grey and not selectable. The field
// never changes its own value: a pick calls onChanged and the owner sets the new value.
#include <QList>
#include <QPointer>
#include <QSet>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <optional>
#include <type_traits>

namespace dk {

class IconView;
class DropMenuLayer;

// The untyped part: rows by index.
class AppDropdownField : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 44;
    static constexpr int kMenuGap = 4;
    static constexpr int kMenuMaxHeight = 260;
    static constexpr int kFadeMs = 180;
    static constexpr int kBorderMs = 150;

    ~AppDropdownField() override;

    QString hint() const { return m_hint; }
    // The text the field shows: the value's label, or the hint when there is no value.
    QString shownText() const;
    bool showsHint() const { return !m_hasValue; }
    QStringList rowLabels() const { return m_labels; }
    int selectedRow() const { return m_selected; }
    bool isRowDisabled(int row) const { return m_disabled.contains(row); }

    bool isOpen() const { return m_open; }
    void open();
    void close();
    void toggle();
    // The open menu's layer (covers the window) and its card; null while closed.
    QWidget *menuLayer() const;
    QWidget *menuCard() const;
    // The row control of the open menu (null when closed or out of range).
    QWidget *menuRow(int row) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void rowPicked(int row);
    void openChanged(bool open);

protected:
    AppDropdownField(const QString &hint, const QString &prefixIcon, QWidget *parent);
    void setRows(const QStringList &labels, bool hasValue, const QString &valueLabel, int selectedRow,
                 const QSet<int> &disabledRows);

    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    friend class DropMenuLayer;
    void pick(int row);
    void startStateAnimations();

    QString m_hint;
    QString m_prefixIcon;
    QStringList m_labels;
    bool m_hasValue = false;
    QString m_valueLabel;
    int m_selected = -1;
    QSet<int> m_disabled;
    bool m_open = false;
    QPointer<DropMenuLayer> m_layer;
    QVariantAnimation m_borderAnim;
    QVariantAnimation m_arrowAnim;
};

namespace detail {
template <typename T, typename = void>
struct HasToString : std::false_type {};
template <typename T>
struct HasToString<T, std::void_t<decltype(std::declval<const T &>().toString())>> : std::true_type {};
} // namespace detail

// An item's text form: text as it is, numbers in decimal, else the item's toString().
template <typename T>
QString dropdownLabelOf(const T &item)
{
    if constexpr (std::is_convertible_v<T, QString>)
        return QString(item);
    else if constexpr (std::is_arithmetic_v<T>)
        return QString::number(item);
    else {
        static_assert(detail::HasToString<T>::value, "give AppDropdown a label function for this item type");
        return item.toString();
    }
}

template <typename T>
class AppDropdown : public AppDropdownField
{
public:
    using Labeler = std::function<QString(const T &)>;

    AppDropdown(std::optional<T> value, QList<T> items, std::function<void(const T &)> onChanged,
                const QString &hint, const QString &prefixIcon = QString(), QList<T> disabledItems = {},
                Labeler labelOf = &dropdownLabelOf<T>, QWidget *parent = nullptr)
        : AppDropdownField(hint, prefixIcon, parent), m_value(std::move(value)), m_items(std::move(items)),
          m_disabledItems(std::move(disabledItems)), m_onChanged(std::move(onChanged)), m_labelOf(std::move(labelOf))
    {
        QObject::connect(this, &AppDropdownField::rowPicked, this, [this](int row) {
            if (row >= 0 && row < m_items.size() && m_onChanged) {
                const T item = m_items.at(row); // the callback may replace the items
                m_onChanged(item);
            }
        });
        refresh();
    }

    std::optional<T> value() const { return m_value; }
    QList<T> items() const { return m_items; }
    QList<T> disabledItems() const { return m_disabledItems; }

    void setValue(std::optional<T> v) { m_value = std::move(v); refresh(); }
    void setItems(QList<T> items) { m_items = std::move(items); refresh(); }
    void setDisabledItems(QList<T> items) { m_disabledItems = std::move(items); refresh(); }
    void setOnChanged(std::function<void(const T &)> f) { m_onChanged = std::move(f); }

private:
    void refresh()
    {
        QStringList labels;
        QSet<int> disabled;
        int selected = -1;
        for (int i = 0; i < m_items.size(); ++i) {
            labels << m_labelOf(m_items.at(i));
            if (m_disabledItems.contains(m_items.at(i)))
                disabled.insert(i);
            if (selected < 0 && m_value && m_items.at(i) == *m_value)
                selected = i;
        }
        setRows(labels, m_value.has_value(), m_value ? m_labelOf(*m_value) : QString(), selected, disabled);
    }

    std::optional<T> m_value;
    QList<T> m_items;
    QList<T> m_disabledItems;
    std::function<void(const T &)> m_onChanged;
    Labeler m_labelOf;
};

} // namespace dk
