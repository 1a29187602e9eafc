#include "support/test_registry.h"
#include "support/wait.h"

#include "core/platform/file_picker.h"
#include "widgets/widget_test_support.h"

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>

using namespace dk;
using namespace dk::test;

// The system's file dialog behind the picker: shown without a nested event loop, one file,
// the named filter; a choice answers its path, a cancel answers nothing.
class FilePickerTest : public QObject
{
    Q_OBJECT

    static QFileDialog *openDialog()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible()) return d;
        return nullptr;
    }

private slots:
    void choosingAndCancelling_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void choosingAndCancelling()
    {
        QFETCH(bool, choose);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("logo.png"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        auto win = makeWindow(600, 400);
        QVERIFY(showWindow(win.get()));

        std::optional<FilePick> answer;
        auto run = [&]() -> QCoro::Task<> {
            FileFilter filter{QStringLiteral("Images"), {QStringLiteral("png"), QStringLiteral("jpg")}};
            answer = co_await FilePicker::instance().pickFile(win.get(), filter);
        };
        auto task = run();
        // The call returned at once; the dialog is open meanwhile.
        QVERIFY(!answer);
        QTRY_VERIFY(openDialog());
        QFileDialog *dialog = openDialog();
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(dialog->nameFilters(), QStringList{"Images (*.png *.jpg)"});
        if (choose) {
            dialog->setDirectory(dir.path());
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept(); // as the "Open" button does
        } else {
            dialog->reject();
        }
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(answer->failure, std::nullopt);
        QCOMPARE(answer->path, choose ? std::optional<QString>(path) : std::nullopt);
    }
};

DK_REGISTER_TEST(FilePickerTest)
#include "tst_file_picker.moc"
