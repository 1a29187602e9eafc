/*
 * Maps icon names to code points, read once from a bundled code point list, and draws each code
 * point as a single glyph in the icon font. codepoint and exists look names up in that cached
 * table. paint centres the glyph in a rect. pixmap and icon render it onto transparent squares at
 * device pixel ratios 1 and 2. An unknown name gives code point 0, which paint treats as nothing
 * to draw, so pixmap then returns a fully transparent square.
 */
#include "shared/widgets/app_icon.h"

#include "core/theme/app_fonts.h"
#include "core/utils/log.h"

#include <QFile>
#include <QHash>
#include <QPainter>

namespace dk::AppIcon {

namespace {

const QHash<QString, char32_t> &codepoints()
{
    // Built on the first call only. If the resource cannot be opened, a line is logged and the
    // table stays empty, so every name then reads as unknown.
    static const QHash<QString, char32_t> map = [] {
        QHash<QString, char32_t> m;
        QFile f(QStringLiteral(":/fonts/MaterialIcons-Regular.codepoints"));
        if (!f.open(QIODevice::ReadOnly)) {
            logLine(QStringLiteral("[THEME] Icon code points missing"));
            return m;
        }
        while (!f.atEnd()) {
            const QList<QByteArray> parts = f.readLine().trimmed().split(' ');
            // Each line must be exactly "name hex"; a line with any other number of
            // space-separated parts is skipped.
            if (parts.size() != 2)
                continue;
            bool ok = false;
            // Read as hexadecimal, so "ab12" becomes 0xAB12 (43794); a value that does not parse
            // is skipped rather than stored as 0.
            const uint cp = parts[1].toUInt(&ok, 16);
            if (ok)
                m.insert(QString::fromLatin1(parts[0]), char32_t(cp));
        }
        return m;
    }();
    return map;
}

} // namespace

char32_t codepoint(const QString &name)
{
    // 0 doubles as "unknown", so a name listed with code point 0 would behave as missing.
    return codepoints().value(name, 0);
}

bool exists(const QString &name)
{
    return codepoint(name) != 0;
}

QFont font(qreal pixelSize)
{
    QFont f = appFont(kMaterialIconsFamily, pixelSize);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void paint(QPainter &p, const QRectF &rect, const QString &name, const QColor &color, qreal pixelSize)
{
    const char32_t cp = codepoint(name);
    if (!cp)
        return;
    // A pixelSize of 0 or less falls back to the rect's smaller side: a 24×32 rect draws a
    // 24-pixel glyph.
    const qreal size = pixelSize > 0 ? pixelSize : qMin(rect.width(), rect.height());
    // save/restore keeps the font, pen and render hint from leaking into the caller's painter.
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font(size));
    p.setPen(color);
    p.drawText(rect, Qt::AlignCenter, QString::fromUcs4(&cp, 1));
    p.restore();
}

QPixmap pixmap(const QString &name, int pixelSize, const QColor &color, qreal dpr)
{
    // The buffer is sized in device pixels: 24 at ratio 2 gives a 48×48 image that still paints as
    // 24×24 logical pixels.
    QPixmap pm(QSize(pixelSize, pixelSize) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(p, QRectF(0, 0, pixelSize, pixelSize), name, color, pixelSize);
    return pm;
}

QIcon icon(const QString &name, int pixelSize, const QColor &color)
{
    QIcon ic;
    ic.addPixmap(pixmap(name, pixelSize, color, 1.0));
    ic.addPixmap(pixmap(name, pixelSize, color, 2.0));
    return ic;
}

} // namespace dk::AppIcon
