#pragma once
// The card of a record dialog (DialogCard) and the pieces its forms are built from: captions,
// the close control, the Cancel/save foot, and showing a form in the modal host.
#include <QVariant>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace dk {
class IconButton;
} // namespace dk

namespace dk::records {

// The card of a record dialog: at most `maxWidth` wide, `padding` inside, corner 20, soft
// shadow; its content scrolls when the window is too low for it.
class DialogCard : public QWidget
{
    Q_OBJECT
public:
    DialogCard(int maxWidth, int padding, QWidget *parent = nullptr);
    // The layout the dialog fills.
    QVBoxLayout *body() const { return m_body; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {200, 120}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QWidget *m_inner;
    QVBoxLayout *m_body;
};

// The pieces of the record forms: a field with its caption 6 px above it; the close control
// of a title row (closes `card`'s dialog, answering nothing); the foot of a form ("Cancel",
// which closes it answering nothing, and the green `saveLabel` button, 46 px high, side by
// side, 4 px below the rest); and the form shown in the modal host (barrier 54 %, 24 px
// around it), `onResult` receiving what it closed with.
QWidget *captioned(const QString &caption, QWidget *field);
IconButton *dialogCloseButton(QWidget *card);
void addFormActions(QVBoxLayout *body, QWidget *card, const QString &saveLabel, std::function<void()> onSave);
void showFormCard(QWidget *context, QWidget *form, std::function<void(const QVariant &)> onResult);

} // namespace dk::records
