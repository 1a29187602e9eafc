#pragma once
// The buttons of a banded dialog's action row (dialog_frame.h).
#include <QAbstractButton>
#include <QList>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

namespace dk {

// The green confirming button of a dialog's action row; while loading it shows a white
// spinner instead of its label and ignores presses.
class DialogPrimaryButton : public QAbstractButton
{
    Q_OBJECT
public:
    DialogPrimaryButton(const QString &label, std::function<void()> onPressed, bool isLoading = false,
                        QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    void setLoading(bool loading);
    void setLabel(const QString &label);
    void setOnPressed(std::function<void()> onPressed);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    void updateState();

    std::function<void()> m_onPressed;
    bool m_loading;
    QVariantAnimation m_spin;
};

// The grey secondary button of a dialog's action row ("Cancel", "Close").
class DialogSecondaryButton : public QAbstractButton
{
    Q_OBJECT
public:
    DialogSecondaryButton(const QString &label, std::function<void()> onPressed, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::function<void()> m_onPressed;
};

} // namespace dk
