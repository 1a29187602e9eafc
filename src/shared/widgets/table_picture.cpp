#include "shared/widgets/table_picture.h"

#include <QImage>
#include <QImageReader>
#include <QPixmapCache>
#include <QString>

namespace dk::TablePicture {

namespace {

QString path() { return QStringLiteral(":/assets/table.webp"); }

QImage &decoded()
{
    static QImage image = QImageReader(path()).read();
    return image;
}

} // namespace

void decode() { decoded(); }

QPixmap pixmap()
{
    const QString key = QStringLiteral("dk-table-picture");
    QPixmap picture;
    if (QPixmapCache::find(key, &picture)) return picture;
    // The decoded image becomes the pixmap; should the cache let it go, it is read again.
    QImage &image = decoded();
    picture = image.isNull() ? QPixmap(path()) : QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(key, picture);
    return picture;
}

} // namespace dk::TablePicture
