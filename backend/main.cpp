// dorvel-backend: the stand-in REST back-end as a program, for the run script.
//   dorvel-backend [--port N] [--data-dir DIR] [--demo]
#include "stand_in_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <cstdio>

static void printLine(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("dorvel-kaspin-backend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in REST back-end of Dorvel Kaspin (127.0.0.1 only)."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0 = any free port)."),
                                        QStringLiteral("N"), QStringLiteral("8765"));
    const QCommandLineOption dataOption(QStringLiteral("data-dir"), QStringLiteral("Folder of the database and stored logos."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption demoOption(QStringLiteral("demo"),
                                        QStringLiteral("Make sure the demo club exists and give it a fresh password."));
    parser.addOptions({portOption, dataOption, demoOption});
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "dorvel-backend: --port needs a number from 0 to 65535\n");
        return 2;
    }
    const QString dataDir = parser.isSet(dataOption)
        ? QDir(parser.value(dataOption)).absolutePath()
        : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);

    dk::backend::StandInServer server(dataDir);
    // Requests wait in the socket until the event loop runs, so the demo club is ready
    // before the first one is answered.
    if (!server.listen(quint16(port))) {
        std::fprintf(stderr, "dorvel-backend: cannot listen on 127.0.0.1:%u (data in %s)\n", port, qPrintable(dataDir));
        return 1;
    }
    if (parser.isSet(demoOption)) {
        const auto demo = server.prepareDemoClub();
        if (demo.userId == 0) {
            std::fprintf(stderr, "dorvel-backend: cannot prepare the demo club in %s\n", qPrintable(dataDir));
            return 1;
        }
        // Shown once to the person who started the stand-in, never written to a log.
        printLine(QStringLiteral("demo sign-in: %1 %2").arg(demo.email, demo.password));
    }
    printLine(QStringLiteral("listening on 127.0.0.1:%1").arg(server.port()));
    return app.exec();
}
