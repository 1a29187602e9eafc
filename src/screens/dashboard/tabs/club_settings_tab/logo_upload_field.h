#pragma once
// "CLUB IDENTITY LOGO": a preview tile, a "Choose File" / "Change Image" button and, under
// it, the size hint or the picked file's name with a cross that removes it. A pick opens the
// system's file dialog (one file, filter "Images"); the file is checked before it is taken:
// at most 2 MB and an image that decodes, else a red message bar says why and the field stays
// as it was.
#include <QPointer>
#include <QCoroTask>
#include <QImage>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;

namespace dk {
class Spinner;
struct FileFilter;
}

namespace dk::club_settings {

struct PickedFile
{
    QString path;
    QString fileName;
};

class LogoUploadField : public QWidget
{
    Q_OBJECT
public:
    static const FileFilter &imageFilter();
    static inline const QString kHint = QStringLiteral("PNG, JPG accepted · max 2 MB");

    explicit LogoUploadField(QWidget *parent = nullptr);

    const std::optional<PickedFile> &pickedFile() const { return m_picked; }
    bool isLoading() const { return m_loading; }

    QWidget *tile() const;
    QAbstractButton *chooseButton() const;
    QAbstractButton *removeButton() const { return m_remove; }
    QLabel *fileNameLabel() const { return m_name; }
    QLabel *hintLabel() const { return m_hint; }
    const QImage &preview() const { return m_preview; }

    // The steps of a tap on the tile or the button; ignored while the dialog is open.
    QCoro::Task<> pickImage();
    void remove();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Tile;
    class ChooseButton;
    void setLoading(bool loading);
    void refresh();

    std::optional<PickedFile> m_picked;
    bool m_loading = false;
    QImage m_preview;
    Tile *m_tile;
    ChooseButton *m_button;
    QWidget *m_card;
    QLabel *m_hint;
    QWidget *m_nameRow;
    QLabel *m_name;
    QAbstractButton *m_remove;
};

} // namespace dk::club_settings
