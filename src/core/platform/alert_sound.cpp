/*
 * Plays the time-limit alert through one QMediaPlayer per table, made on that table's first alert
 * and kept in a static map. instance() returns an installed AlertSound when one is set, else a
 * static system one whose play() uses those players.
 */
#include "core/platform/alert_sound.h"

#include "core/utils/log.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QHash>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>

namespace dk {

namespace {

AlertSound *s_installed = nullptr;

// One player per table, living as long as the application.
QMediaPlayer *playerOf(qint64 tableId)
{
    // If a player is destroyed, its QPointer turns null and the table's next alert makes a new
    // one; each player is parented to the application object.
    static QHash<qint64, QPointer<QMediaPlayer>> players;
    QPointer<QMediaPlayer> &p = players[tableId];
    if (!p) {
        p = new QMediaPlayer(QCoreApplication::instance());
        auto *out = new QAudioOutput(p);
        p->setAudioOutput(out);
        QObject::connect(p, &QMediaPlayer::errorOccurred, p, [](QMediaPlayer::Error, const QString &text) {
            logLine(QStringLiteral("Sound error: ") + text);
        });
        p->setSource(QUrl(QStringLiteral("qrc:/") + QLatin1String(AlertSound::kAsset)));
    }
    return p;
}

} // namespace

AlertSound::~AlertSound() = default;

void AlertSound::play(qint64 tableId)
{
    try {
        QMediaPlayer *p = playerOf(tableId);
        // Rewinding first makes an alert that is still playing start again from its beginning,
        // where play() alone would let it run on.
        p->setPosition(0);
        p->play();
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Sound error: ") + QString::fromUtf8(e.what()));
    }
}

AlertSound &AlertSound::instance()
{
    static AlertSound system;
    // The installed object is not owned; the caller keeps it alive while it is set.
    return s_installed ? *s_installed : system;
}

void AlertSound::setInstance(AlertSound *sound) { s_installed = sound; }

} // namespace dk
