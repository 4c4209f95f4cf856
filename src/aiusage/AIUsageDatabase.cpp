/*
 * Converts the whole usage database to and from JSON. Reading starts from default-constructed
 * structs and overwrites a field only when the stored value has the right type, so damage to one
 * part leaves the others intact. Lists are built in a local copy first and taken over only if all
 * their elements pass. Writing leaves out empty optionals, which then read back as none.
 */
#include "aiusage/AIUsageDatabase.h"

#include "aiusage/AITokenUsageParser.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace zarvo {

namespace {

using json = nlohmann::json;

// Null when the key is missing. The pointer refers into the object and must not outlive it.
const json *member(const json &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A missing key and a value of another type both give a null string, so callers cannot tell them
// apart.
QString text(const json &object, const char *key)
{
    const json *value = member(object, key);
    return value && value->is_string() ? QString::fromStdString(value->get<std::string>()) : QString();
}

// A finite JSON number; anything else is missing.
std::optional<double> number(const json *value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    const double d = value->get<double>();
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

std::string utf8(const QString &s)
{
    return s.toStdString();
}

// Each of the three settings falls back by itself: a mistyped cap becomes no cap, while valid
// thresholds beside it are still read.
AIUsageBudget budgetFromJson(const json &object)
{
    AIUsageBudget budget;
    budget.monthlyCapUSD = number(member(object, "monthly_cap_usd"));
    if (const json *thresholds = member(object, "warn_thresholds"); thresholds && thresholds->is_array()) {
        QList<double> read;
        bool wellFormed = true;
        for (const json &element : *thresholds) {
            const std::optional<double> value = number(&element);
            if (!value) {
                // One bad element rejects the whole list: [0.5, "x"] leaves the default thresholds
                // in place, not a list holding just 0.5.
                wellFormed = false;
                break;
            }
            read.append(*value);
        }
        // An empty array is treated like a bad one, which keeps the thresholds non-empty after a
        // read.
        if (wellFormed && !read.isEmpty())
            budget.warnThresholds = read;
    }
    if (const json *enforce = member(object, "enforce"); enforce && enforce->is_boolean())
        budget.enforce = enforce->get<bool>();
    return budget;
}

json budgetToJson(const AIUsageBudget &budget)
{
    json object = json::object();
    // Leaving the key out is how "no cap" is stored; a cap of 0 is written as a number and stays
    // distinct from it.
    if (budget.monthlyCapUSD)
        object["monthly_cap_usd"] = *budget.monthlyCapUSD;
    json thresholds = json::array();
    for (double t : budget.warnThresholds)
        thresholds.push_back(t);
    object["warn_thresholds"] = std::move(thresholds);
    object["enforce"] = budget.enforce;
    return object;
}

} // namespace

// Expects an object; fromJson() checks that before calling. No field can make the event fail, so
// an entry with an unreadable time stamp still loads and is dropped only at the ledger's next
// prune.
AIUsageEvent AIUsageDatabase::eventFromJson(const json &object)
{
    AIUsageEvent event;
    const json *id = member(object, "id");
    // An event stored without a text id gets a random one, so reading the same document twice
    // gives it two different ids until it is saved.
    event.id = id && id->is_string() ? QString::fromStdString(id->get<std::string>()) : AIUsageEvent::newID();
    event.timestamp = text(object, "timestamp");
    event.lab = text(object, "lab");
    event.provider = text(object, "provider");
    event.modelID = text(object, "model_id");
    // Uses the same number rules as for replies: 12.9 is read as 12, and text or an out-of-range
    // value as none.
    event.inputTokens = AITokenUsageParser::intValue(member(object, "input_tokens"));
    event.outputTokens = AITokenUsageParser::intValue(member(object, "output_tokens"));
    event.costUSD = number(member(object, "cost_usd"));
    // Unrecognised basis text becomes Estimated and unrecognised status text becomes Ok, the same
    // values a new event starts with.
    event.costBasis = aiCostBasisFromString(text(object, "cost_basis")).value_or(AICostBasis::Estimated);
    event.status = aiUsageStatusFromString(text(object, "status")).value_or(AIUsageStatus::Ok);
    if (const json *run = member(object, "run_id"); run && run->is_string())
        event.runID = QString::fromStdString(run->get<std::string>());
    return event;
}

// The keys must match those in eventFromJson(); a key changed on one side only would silently read
// back as a default.
json AIUsageDatabase::eventToJson(const AIUsageEvent &event)
{
    json object = json::object();
    object["id"] = utf8(event.id);
    object["timestamp"] = utf8(event.timestamp);
    object["lab"] = utf8(event.lab);
    object["provider"] = utf8(event.provider);
    object["model_id"] = utf8(event.modelID);
    if (event.inputTokens)
        object["input_tokens"] = *event.inputTokens;
    if (event.outputTokens)
        object["output_tokens"] = *event.outputTokens;
    if (event.costUSD)
        object["cost_usd"] = *event.costUSD;
    object["cost_basis"] = utf8(toString(event.costBasis));
    object["status"] = utf8(toString(event.status));
    if (event.runID)
        object["run_id"] = utf8(*event.runID);
    return object;
}

AIUsageDatabase AIUsageDatabase::fromJson(const json &root)
{
    AIUsageDatabase db;
    if (!root.is_object())
        return db;
    // A version such as 1.0 is a float, not an integer, and leaves the default of 1.
    if (const json *version = member(root, "schema_version"); version && version->is_number_integer())
        db.schemaVersion = int(std::clamp<qint64>(version->get<qint64>(), INT_MIN, INT_MAX));
    if (const json *events = member(root, "events"); events && events->is_array()) {
        QList<AIUsageEvent> read;
        read.reserve(qsizetype(events->size()));
        bool wellFormed = true;
        // Stops at the first element that is not an object. The events read up to then are
        // discarded with the local list, so a partly read history is never taken for the full one.
        for (const json &element : *events) {
            if (!element.is_object()) {
                wellFormed = false;
                break;
            }
            read.append(eventFromJson(element));
        }
        if (wellFormed)
            db.events = std::move(read);
    }
    if (const json *budget = member(root, "budget"); budget && budget->is_object())
        db.budget = budgetFromJson(*budget);
    return db;
}

json AIUsageDatabase::toJson() const
{
    json root = json::object();
    root["schema_version"] = schemaVersion;
    json events = json::array();
    // The local JSON array hides the member of the same name, hence this->.
    for (const AIUsageEvent &event : this->events)
        events.push_back(eventToJson(event));
    root["events"] = std::move(events);
    root["budget"] = budgetToJson(budget);
    return root;
}

} // namespace zarvo
