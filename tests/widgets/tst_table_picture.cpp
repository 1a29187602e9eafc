#include "support/test_registry.h"

#include "shared/widgets/table_picture.h"

#include <QImage>
#include <QPixmapCache>
#include <QThread>
#include <QtTest>
#include <memory>

using namespace dk;

// The table picture, decoded on a thread of its own at the start, is the picture the file
// gives, kept for the run.
class TablePictureTest : public QObject
{
    Q_OBJECT

private slots:
    void decodedOnAnotherThreadItIsTheFilesPicture()
    {
        const std::unique_ptr<QThread> decoding(QThread::create([] { TablePicture::decode(); }));
        decoding->start();
        QVERIFY(decoding->wait(10000));
        const QPixmap picture = TablePicture::pixmap();
        QVERIFY(!picture.isNull());
        const QImage file = QPixmap(QStringLiteral(":/assets/table.webp")).toImage();
        QCOMPARE(picture.toImage(), file);
        QCOMPARE(TablePicture::pixmap().cacheKey(), picture.cacheKey());
        // Let go by the pixmap cache, it is read again.
        QPixmapCache::clear();
        QCOMPARE(TablePicture::pixmap().toImage(), file);
    }
};

DK_REGISTER_TEST(TablePictureTest)

#include "tst_table_picture.moc"
