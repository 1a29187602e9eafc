#pragma once
// The frame of the light dialogs of the monitoring screen: a white card (corner 20, soft
// shadow) with a header (title, optional subtitle, optional close button), a scrolling body
// and a right-aligned row of actions. The frame keeps no state and never closes itself: the
// owning dialog's callbacks do. Show it with ModalHost (modal_host.h).
#include "shared/widgets/buttons/filled_button.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>
#include <functional>

class QLabel;
class QScrollArea;

namespace dk {

class IconButton;

class AppDialog : public QWidget
{
    Q_OBJECT
public:
    AppDialog(const QString &title, const QString &subtitle, QWidget *child, QList<QWidget *> actions,
              std::function<void()> onClose, int maxWidth, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; } // null without a subtitle
    IconButton *closeButton() const { return m_close; }  // null without onClose
    QWidget *actionRow() const { return m_actionRow; }   // null without actions
    QScrollArea *bodyArea() const { return m_body; }
    QWidget *child() const { return m_child; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QWidget *m_header;
    QLabel *m_title;
    QLabel *m_subtitle = nullptr;
    IconButton *m_close = nullptr;
    QScrollArea *m_body;
    QWidget *m_child;
    QWidget *m_actionRow = nullptr;
    int m_maxWidth;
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
