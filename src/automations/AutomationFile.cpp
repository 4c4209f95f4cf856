/*
 * Converts between the automations file, a JSON list, and MessageAutomation values. Reading is
 * strict and all or nothing: helpers check presence and type, throw a Refusal with a sentence for
 * the user, and decode turns that into an error result. Writing mirrors reading key by key, so a
 * new field must be added to both decodeOne and encodeOne. Keys that decodeOne does not know are
 * ignored, and are therefore gone after the next encode.
 */
#include "automations/AutomationFile.h"

#include "core/JsonReader.h"

#include <cmath>
#include <stdexcept>

namespace zarvo::AutomationFile {

namespace {

using nlohmann::json;

// A decoding failure with its sentence; caught in decode().
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Marked as not returning, which lets integer end in a call to it without a return value.
[[noreturn]] void refuse(const QString &sentence)
{
    throw Refusal(sentence.toStdString());
}

// Counts from 1 for the reader: index 0 is reported as Automation 1.
QString where(int index, const char *key)
{
    return QStringLiteral("Automation %1, \"%2\"").arg(index + 1).arg(QLatin1String(key));
}

// Treats an explicit null like a missing key. The pointer refers into the object and is valid only
// while that object lives. With required set the result is never null, because a missing key
// throws.
const json *member(const json &object, const char *key, int index, bool required)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        if (required)
            refuse(where(index, key) + QStringLiteral(": the key is missing."));
        return nullptr;
    }
    return &*it;
}

QString text(const json &value, int index, const char *key)
{
    if (!value.is_string())
        refuse(where(index, key) + QStringLiteral(": expected a string."));
    return QString::fromStdString(value.get<std::string>());
}

qint64 integer(const json &value, int index, const char *key)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // The bound lies just under 2 to the power of 53, about 9.007e15, up to which a double
        // holds whole numbers exactly. It also keeps the conversion to qint64 within range.
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15)
            return qint64(d);
    }
    refuse(where(index, key) + QStringLiteral(": expected an integer."));
}

bool boolean(const json &value, int index, const char *key)
{
    if (!value.is_boolean())
        refuse(where(index, key) + QStringLiteral(": expected true or false."));
    return value.get<bool>();
}

QString requiredText(const json &object, const char *key, int index)
{
    // Dereferenced without a test because member throws when a required key is missing.
    return text(*member(object, key, index, true), index, key);
}

std::optional<QString> optionalText(const json &object, const char *key, int index)
{
    if (const json *value = member(object, key, index, false))
        return text(*value, index, key);
    return std::nullopt;
}

// The index is that of the automation, not of the run, so a missing "id" in a run of the second
// automation is reported as Automation 2.
AutomationRunRecord decodeRun(const json &value, int index)
{
    if (!value.is_object())
        refuse(where(index, "runHistory") + QStringLiteral(": expected an object in the list."));
    AutomationRunRecord run;
    run.id = requiredText(value, "id", index);
    run.draftID = requiredText(value, "draftID", index);
    run.generatedAt = requiredText(value, "generatedAt", index);
    run.dueAt = requiredText(value, "dueAt", index);
    return run;
}

// Stops at the first field that fails, so the order of the reads decides which problem the user is
// told about.
MessageAutomation decodeOne(const json &value, int index)
{
    if (!value.is_object())
        refuse(QStringLiteral("Automation %1: expected an object.").arg(index + 1));
    MessageAutomation a;
    a.id = requiredText(value, "id", index);
    a.title = requiredText(value, "title", index);
    const QString platform = requiredText(value, "platform", index);
    const auto parsedPlatform = platformFromString(platform);
    if (!parsedPlatform)
        refuse(where(index, "platform") + QStringLiteral(": unknown value \"%1\".").arg(platform));
    a.platform = *parsedPlatform;
    a.toHandle = requiredText(value, "toHandle", index);
    a.toHandleName = optionalText(value, "toHandleName", index);
    a.body = requiredText(value, "body", index);
    const QString cadence = requiredText(value, "cadence", index);
    const auto parsedCadence = automationCadenceFromString(cadence);
    if (!parsedCadence)
        refuse(where(index, "cadence") + QStringLiteral(": unknown value \"%1\".").arg(cadence));
    a.cadence = *parsedCadence;
    a.nextRunAt = requiredText(value, "nextRunAt", index);
    // Stays unset when the key is absent, which encodeOne repeats by writing no key. The values
    // are checked for type only, not for range.
    if (const json *interval = member(value, "recurrenceInterval", index, false))
        a.recurrenceInterval = integer(*interval, index, "recurrenceInterval");
    if (const json *days = member(value, "weekdays", index, false)) {
        if (!days->is_array())
            refuse(where(index, "weekdays") + QStringLiteral(": expected a list of integers."));
        QList<qint64> list;
        // One bad element refuses the list: [1, 2.5] fails at its second day.
        for (const json &day : *days)
            list.append(integer(day, index, "weekdays"));
        a.weekdays = list;
    }
    a.recurrenceAnchorAt = optionalText(value, "recurrenceAnchorAt", index);
    a.isEnabled = boolean(*member(value, "isEnabled", index, true), index, "isEnabled");
    a.createdAt = requiredText(value, "createdAt", index);
    a.updatedAt = requiredText(value, "updatedAt", index);
    // An absent status is left unset and is no error, but an unknown text is refused rather than
    // read as pending.
    if (const auto status = optionalText(value, "approvalStatus", index)) {
        const auto parsed = automationApprovalStatusFromString(*status);
        if (!parsed)
            refuse(where(index, "approvalStatus") + QStringLiteral(": unknown value \"%1\".").arg(*status));
        a.approvalStatus = *parsed;
    }
    a.approvalTag = optionalText(value, "approvalTag", index);
    a.proposedBy = optionalText(value, "proposedBy", index);
    a.lastGeneratedAt = optionalText(value, "lastGeneratedAt", index);
    a.lastGeneratedDraftID = optionalText(value, "lastGeneratedDraftID", index);
    // An absent history and an empty list stay distinct here and when written back.
    if (const json *runs = member(value, "runHistory", index, false)) {
        if (!runs->is_array())
            refuse(where(index, "runHistory") + QStringLiteral(": expected a list."));
        QList<AutomationRunRecord> list;
        for (const json &run : *runs)
            list.append(decodeRun(run, index));
        a.runHistory = list;
    }
    a.failureNote = optionalText(value, "failureNote", index);
    return a;
}

// Optional fields that are unset leave no key, so absent does not turn into null or an empty text.
// The JSON object sorts its keys, so the order of these assignments does not affect the file.
json encodeOne(const MessageAutomation &a)
{
    const auto str = [](const QString &s) { return s.toStdString(); };
    json o = json::object();
    o["id"] = str(a.id);
    o["title"] = str(a.title);
    o["platform"] = str(toString(a.platform));
    o["toHandle"] = str(a.toHandle);
    if (a.toHandleName)
        o["toHandleName"] = str(*a.toHandleName);
    o["body"] = str(a.body);
    o["cadence"] = str(toString(a.cadence));
    o["nextRunAt"] = str(a.nextRunAt);
    if (a.recurrenceInterval)
        o["recurrenceInterval"] = *a.recurrenceInterval;
    if (a.weekdays) {
        json days = json::array();
        for (const qint64 day : *a.weekdays)
            days.push_back(day);
        o["weekdays"] = days;
    }
    if (a.recurrenceAnchorAt)
        o["recurrenceAnchorAt"] = str(*a.recurrenceAnchorAt);
    o["isEnabled"] = a.isEnabled;
    o["createdAt"] = str(a.createdAt);
    o["updatedAt"] = str(a.updatedAt);
    if (a.approvalStatus)
        o["approvalStatus"] = str(toString(*a.approvalStatus));
    if (a.approvalTag)
        o["approvalTag"] = str(*a.approvalTag);
    if (a.proposedBy)
        o["proposedBy"] = str(*a.proposedBy);
    if (a.lastGeneratedAt)
        o["lastGeneratedAt"] = str(*a.lastGeneratedAt);
    if (a.lastGeneratedDraftID)
        o["lastGeneratedDraftID"] = str(*a.lastGeneratedDraftID);
    if (a.runHistory) {
        json runs = json::array();
        for (const AutomationRunRecord &run : *a.runHistory) {
            // The braces hold four pairs that begin with a string, which the library reads as an
            // object rather than as a nested list.
            runs.push_back({ { "id", str(run.id) }, { "draftID", str(run.draftID) },
                { "generatedAt", str(run.generatedAt) }, { "dueAt", str(run.dueAt) } });
        }
        o["runHistory"] = runs;
    }
    if (a.failureNote)
        o["failureNote"] = str(*a.failureNote);
    return o;
}

} // namespace

DecodeResult decode(const QByteArray &bytes)
{
    // The limits go to the parser itself, so input that is too large or too deeply nested is
    // refused before any field is decoded.
    JsonCaps caps;
    caps.maxBytes = kMaxBytes;
    caps.maxDepth = kMaxDepth;
    const JsonReadResult read = JsonReader::parse(bytes, caps);
    if (!read)
        return { std::nullopt, read.error ? read.error->message : QStringLiteral("The automations file is not valid JSON.") };
    const json &root = *read.value;
    // An empty list passes and gives an empty result, which callers can tell from a failure, where
    // the list is absent.
    if (!root.is_array())
        return { std::nullopt, QStringLiteral("The automations file must hold a list of automations.") };
    // The list is returned only when all its elements decode. If the third of five is bad, the
    // first two are dropped with it, so a caller never takes a partial list for the whole file.
    try {
        QList<MessageAutomation> out;
        out.reserve(qsizetype(root.size()));
        int index = 0;
        for (const json &element : root)
            out.append(decodeOne(element, index++));
        return { out, {} };
    } catch (const Refusal &refusal) {
        return { std::nullopt, QString::fromStdString(refusal.what()) };
    } catch (const json::exception &) {
        return { std::nullopt, QStringLiteral("The automations file holds a value of the wrong type.") };
    }
}

QByteArray encode(const QList<MessageAutomation> &automations)
{
    json root = json::array();
    for (const MessageAutomation &automation : automations)
        root.push_back(encodeOne(automation));
    // Strings were checked as UTF-8 on the way in; a stray byte is replaced rather than thrown on.
    const std::string pretty = root.dump(2, ' ', false, json::error_handler_t::replace);
    QByteArray out;
    // A sixteenth is added for the backslashes to come: 1600 bytes reserve 1700. More slashes than
    // that only cost a reallocation.
    out.reserve(qsizetype(pretty.size() + pretty.size() / 16));
    // "/" appears in JSON text only inside strings, so every one of them is escaped this way.
    for (const char c : pretty) {
        // "a/b" is written as "a\/b". JSON readers take both forms as the same text, so the value
        // survives the round trip.
        if (c == '/')
            out.append("\\/", 2);
        else
            out.append(c);
    }
    return out;
}

} // namespace zarvo::AutomationFile
