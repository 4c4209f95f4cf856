/*
 * Generates draft files with predictable content for the benchmarks and reads their numeric
 * settings. Handles, names, texts and times are computed from loop indices, so the same arguments
 * describe the same drafts on every run.
 */
#include "BenchStagedDrafts.h"

#include "support/DraftFileBuilder.h"

#include <QFileInfo>
#include <nlohmann/json.hpp>

namespace zarvo::bench {

qint64 writeStagedDrafts(const QString &home, int count, int contextCount, int threads)
{
    qint64 bytes = 0;
    const DraftFileBuilder builder(home);
    for (int i = 0; i < count; ++i) {
        // Needs threads above zero whenever count is. With 400 threads, drafts 0, 400 and 800
        // share the handle +15551000000, the name "Contact 0" and reply thread 100.
        const int thread = i % threads;
        const QString handle = QStringLiteral("+1555%1").arg(1000000 + thread);
        DraftFileFields fields = DraftFileBuilder::minimal(QStringLiteral("draft-%1").arg(i), handle,
            QStringLiteral("Sounds good, see you at %1. Bring the notes from Tuesday's meeting.").arg(i % 12 + 1),
            QStringLiteral("2026-03-01T09:%1:00.250Z").arg(i % 60, 2, 10, QLatin1Char('0')));
        fields.toHandleName = QStringLiteral("Contact %1").arg(thread);
        fields.inReplyToThreadId = 100 + thread;
        fields.source = QStringLiteral("mcp");
        nlohmann::ordered_json context = nlohmann::ordered_json::array();
        for (int m = 0; m < contextCount; ++m) {
            const bool fromMe = m % 3 == 0;
            // Times start at 10:00 and advance one minute per message, so message 75 is stamped
            // 11:15. The hour field stays valid up to 840 messages, the last at 23:59.
            context.push_back(DraftFileBuilder::contextMessage(fromMe,
                QStringLiteral("Message %1 of the conversation, with a sentence or two of ordinary text in it.").arg(m),
                QStringLiteral("2026-02-28T%1:%2:00Z")
                    .arg(m / 60 + 10, 2, 10, QLatin1Char('0'))
                    .arg(m % 60, 2, 10, QLatin1Char('0')),
                QStringLiteral("p:0/%1-%2").arg(i).arg(m), fromMe ? std::nullopt : std::optional(handle),
                fromMe ? std::nullopt : std::optional(QStringLiteral("Contact %1").arg(thread))));
        }
        fields.contextMessages = context;
        bytes += QFileInfo(builder.write(fields)).size();
    }
    return bytes;
}

qint64 envNumber(const char *name, qint64 fallback)
{
    // An unset variable reads as an empty byte array, which fails to convert, so it takes the
    // fallback just as "abc", 0 or -5 does.
    bool ok = false;
    const qint64 number = qgetenv(name).toLongLong(&ok);
    return ok && number > 0 ? number : fallback;
}

} // namespace zarvo::bench
