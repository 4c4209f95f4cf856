#include "conversations/DirectSendTranscriptReconciler.h"

#include "conversations/TranscriptStableID.h"
#include "models/Draft.h"

#include <QSet>
#include <algorithm>
#include <limits>

namespace zarvo::DirectSendTranscriptReconciler {

std::optional<QDateTime> messageDate(const ContextMessage &message)
{
    if (!message.sent_at)
        return std::nullopt;
    return Draft::parseISO(*message.sent_at);
}

QList<ContextMessage> mergeChronologicalMessages(const QList<ContextMessage> &messages)
{
    struct Keyed {
        qint64 when;
        qsizetype index;
    };
    QList<Keyed> order;
    order.reserve(messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const std::optional<QDateTime> date = messageDate(messages.at(i));
        order.append({ date ? date->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(), i });
    }
    std::stable_sort(
        order.begin(), order.end(), [](const Keyed &a, const Keyed &b) { return a.when < b.when; });

    QList<ContextMessage> merged;
    merged.reserve(messages.size());
    QSet<QString> seen;
    seen.reserve(messages.size());
    for (const Keyed &entry : order) {
        const ContextMessage &message = messages.at(entry.index);
        const QString identity = transcriptStableID(message);
        if (seen.contains(identity))
            continue;
        seen.insert(identity);
        merged.append(message);
    }
    return merged;
}

} // namespace zarvo::DirectSendTranscriptReconciler
