#pragma once

#include "shell/StandInHome.h"

#include <QDateTime>
#include <QString>

namespace zarvo {

// Generates a demonstration home: a Messages database with a realistic history and real
// image attachments, a WhatsApp cache, the contacts side file and a vCard file of the same
// fictional people, a few staged drafts (two of them scheduled, one held for the night), a draft
// already sent with its line in the send audit log, a day of MCP activity for History, and the
// scenario file of the stand-in osascript.
//
// The home is built in a sibling folder and renamed into place only when complete, with a
// marker file inside, so an interrupted run never leaves a folder that later passes for a
// finished home. An existing complete home is left untouched unless a rebuild is forced;
// a folder that is not a demonstration home is never replaced.
class DemoHomeGenerator {
public:
    struct Options {
        QString outputDir;
        bool force = false;
        QDateTime now = QDateTime::currentDateTimeUtc(); // every date is relative to this
        quint32 seed = 0x5eed2026;
    };

    enum class Outcome { Created, Rebuilt, LeftAsIs, Failed };

    struct Result {
        Outcome outcome = Outcome::Failed;
        QString message; // one line for the user
    };

    [[nodiscard]] static Result run(const Options &options);

    // Whether `dir` holds a finished demonstration home, and whether its marker is of this
    // generator (it says that the home's sends are stand-ins); an older one is rebuilt.
    static bool isComplete(const QString &dir);
    static bool isCurrent(const QString &dir);

    static QString markerFileName() { return QString::fromLatin1(StandInHome::kMarkerFileName); }
    static QString buildingFileName() { return QStringLiteral(".zarvo-demo-home-building"); }

    // Paths inside a home.
    static QString chatDbPath(const QString &home)
    {
        return home + QStringLiteral("/Library/Messages/chat.db");
    }
    static QString whatsAppCachePath(const QString &home)
    {
        return home + QStringLiteral("/.pelta-mcp/messages.db");
    }

private:
    // Writes the whole home into `buildDir`; paths stored inside name `finalDir`. Throws on failure.
    static void populate(const QString &buildDir, const QString &finalDir, const Options &options);
};

} // namespace zarvo
