// Routes that carry no token: the version check and the stored logos.
#include "router.h"

#include <QFile>
#include <QRegularExpression>

namespace dk::backend {

void addPublicRoutes(QList<Route> &routes, Context &context)
{
    routes.append({QStringLiteral("GET"), QStringLiteral("/api/updates/latest"), Match::Exact, Access::Open,
                   [&context](const Call &) {
        return jsonReply(200, OrderedMap{{"status", true}, {"data", QVariant::fromValue(context.latestRelease)}});
    }});
    // Only names this server made itself are served, so no path can leave the storage folder.
    routes.append({QStringLiteral("GET"), QStringLiteral("/storage/"), Match::Rest, Access::Open,
                   [&context](const Call &call) {
        static const QRegularExpression stored(QStringLiteral("\\Alogos/[0-9a-f]{32}\\.(png|jpg|gif|webp)\\z"));
        const auto m = stored.match(call.rest);
        QFile file(context.storageDir + QLatin1Char('/') + call.rest);
        if (!m.hasMatch() || !file.open(QIODevice::ReadOnly)) return messageReply(404, QStringLiteral("Not found."));
        const QString ext = m.captured(1);
        const QByteArray type = ext == QLatin1String("jpg") ? "image/jpeg" : "image/" + ext.toLatin1();
        return Reply{200, file.readAll(), type};
    }});
}

} // namespace dk::backend
