/*
 * Derives the identity and the display texts of a group chat target, and converts the target to
 * and from JSON. The identity prefers the chat GUID and falls back to the participants' contact
 * keys; the display texts prefer names and fall back to handles. Decoding keeps texts as stored,
 * so trimming happens only when a text is derived, and a blank GUID survives a round trip.
 */
#include "models/IMessageGroupDraftTarget.h"

#include "core/ContactKey.h"
#include "models/JsonFields.h"

#include <algorithm>

namespace zarvo {

using namespace JsonFields;

namespace {

QStringList trimmedNonEmpty(const QStringList &texts)
{
    QStringList out;
    for (const QString &text : texts) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty())
            out.append(trimmed);
    }
    return out;
}

} // namespace

QString IMessageGroupDraftTarget::canonicalRecipient() const
{
    // A GUID of only blanks counts as absent and falls through to the participants.
    if (chat_guid) {
        const QString guid = chat_guid->trimmed();
        if (!guid.isEmpty())
            return QStringLiteral("imessage-group:") + guid;
    }
    // Sorting makes the result independent of participant order: handles with keys "b" and "a"
    // give "imessage-group-pending:a|b" either way. Equal keys are not merged, and when no handle
    // has a key the bare prefix is returned.
    QStringList keys;
    for (const QString &handle : participant_handles) {
        if (const auto key = ContactKey::canonical(handle))
            keys.append(*key);
    }
    // Ascending by code point (UTF-16 order would misplace characters beyond U+FFFF).
    std::sort(
        keys.begin(), keys.end(), [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
    return QStringLiteral("imessage-group-pending:") + keys.join(QLatin1Char('|'));
}

QString IMessageGroupDraftTarget::displayName() const
{
    const QStringList names = trimmedNonEmpty(participant_names);
    return names.isEmpty() ? participant_handles.join(QStringLiteral(", "))
                           : names.join(QStringLiteral(", "));
}

QString IMessageGroupDraftTarget::groupDisplayLabel() const
{
    // Blank names are dropped, not replaced by their handles: the names "Ann", "" and "Bo" give
    // "Group thread with Ann & Bo", although there are three participants.
    QStringList entries = trimmedNonEmpty(participant_names);
    if (entries.isEmpty())
        entries = trimmedNonEmpty(participant_handles);
    if (entries.isEmpty())
        return QStringLiteral("Group thread");
    return QStringLiteral("Group thread with ")
        + entries.join(entries.size() == 2 ? QStringLiteral(" & ") : QStringLiteral(", "));
}

DecodeResult<IMessageGroupDraftTarget> IMessageGroupDraftTarget::fromJson(const nlohmann::ordered_json &json)
{
    return catching<IMessageGroupDraftTarget>([&] {
        const ObjectReader in(json, QString());
        IMessageGroupDraftTarget t;
        t.chat_guid = in.optionalString("chat_guid");
        // The array reader returns an absent value for a missing or null key, so this check must
        // come first for the dereference below to be valid.
        in.require("participant_handles");
        t.participant_handles = *in.optionalStringArray("participant_handles");
        in.require("participant_names");
        t.participant_names = *in.optionalStringArray("participant_names");
        return t;
    });
}

nlohmann::ordered_json IMessageGroupDraftTarget::toJson() const
{
    Json out = Json::object();
    putText(out, "chat_guid", chat_guid);
    out["participant_handles"] = stringArray(participant_handles);
    out["participant_names"] = stringArray(participant_names);
    return out;
}

} // namespace zarvo
