/*
 * Keeps the settings in memory and in a JSON file in step. Construction loads the file into a
 * LoadedState, copies it into the members, and rewrites the file when it was missing, unreadable
 * or in the earlier layout. The common path of a setter is assign(), which updates the member,
 * signals the change, writes the whole document and then sends settingsChanged. Before a write, a
 * file that could not be fully understood is moved aside, so that its content survives. The
 * WhatsApp approval is shared with a companion's own file, whose value wins at load.
 */
#include "preferences/SettingsStore.h"

#include "core/AppStoragePaths.h"
#include "core/AtomicFile.h"
#include "core/CorruptFile.h"
#include "core/JsonReader.h"
#include "core/SystemClock.h"
#include "preferences/AnalyticsOptInSink.h"
#include "preferences/ToolCatalog.h"

#include <QDir>
#include <QFile>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <sys/stat.h>

namespace zarvo {

using nlohmann::json;

namespace {

constexpr const char *kSettingsFileName = "settings.json";
constexpr const char *kWriteErrorPrefix = "couldn't write settings.json: ";
constexpr const char *kMirrorErrorPrefix = "couldn't update WhatsApp daemon settings: ";

// Both files are small; anything far larger is not a settings document.
JsonCaps settingsCaps()
{
    JsonCaps caps;
    caps.maxBytes = 1024 * 1024;
    caps.requireObject = true;
    return caps;
}

const json &emptyObject()
{
    // One static object outlives each call, so objectAt() can return a reference to it without
    // dangling.
    static const json object = json::object();
    return object;
}

// The member when `object` is an object that has it; else none.
const json *member(const json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    // The pointer refers into `object`, so it is valid only while that document lives and stays
    // unchanged.
    return it == object.end() ? nullptr : &*it;
}

// A sub-object; missing or of another type counts as empty.
const json &objectAt(const json &object, const char *key)
{
    const json *value = member(object, key);
    return value && value->is_object() ? *value : emptyObject();
}

// The number 1 or the text "true" is not a boolean here; the result is none and the caller's
// default applies.
std::optional<bool> boolAt(const json &object, const char *key)
{
    const json *value = member(object, key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

// A JSON integer that fits an int.
std::optional<int> intAt(const json &object, const char *key)
{
    const json *value = member(object, key);
    if (!value || !value->is_number_integer())
        return std::nullopt;
    // The library keeps parsed non-negative integers as unsigned, so they are range-checked in
    // that type: a huge one read as int64 could turn negative. 2147483647 passes and 2147483648
    // gives none; 3.0 has already given none above, being stored as a floating-point number.
    if (value->is_number_unsigned()) {
        const auto u = value->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT_MAX))
            return std::nullopt;
        return static_cast<int>(u);
    }
    const auto i = value->get<std::int64_t>();
    if (i < INT_MIN || i > INT_MAX)
        return std::nullopt;
    return static_cast<int>(i);
}

std::optional<double> numberAt(const json &object, const char *key)
{
    const json *value = member(object, key);
    if (!value || !value->is_number())
        return std::nullopt;
    return value->get<double>();
}

std::optional<QString> stringAt(const json &object, const char *key)
{
    const json *value = member(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

// An array made only of strings; any other element makes the whole value unusable.
std::optional<QSet<QString>> stringSetAt(const json &object, const char *key)
{
    const json *value = member(object, key);
    if (!value || !value->is_array())
        return std::nullopt;
    // An empty array gives an empty set, which differs from none: for enabled_tools, [] means that
    // no tool is enabled, while a missing key enables all of them.
    QSet<QString> out;
    for (const json &element : *value) {
        if (!element.is_string())
            return std::nullopt;
        out.insert(QString::fromStdString(element.get<std::string>()));
    }
    return out;
}

// Ascending by character (code point) order, as the file keeps them.
std::vector<std::string> sortedUtf8(const QSet<QString> &ids)
{
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(ids.size()));
    for (const QString &id : ids)
        out.push_back(id.toStdString());
    // Strings of UTF-8 compare byte by byte, which equals code point order; QString's own order
    // goes by UTF-16 units and differs for characters above U+FFFF. Sorting also keeps the file
    // the same for the same set, as QSet has no fixed order.
    std::sort(out.begin(), out.end());
    return out;
}

QStringList sortedList(const QSet<QString> &ids)
{
    QStringList out;
    for (const std::string &id : sortedUtf8(ids))
        out << QString::fromStdString(id);
    return out;
}

// Whether the value holds something a rewrite from `ours` would lose: a key of ours with a value
// of another JSON type.
bool typesDiffer(const json &theirs, const json &ours)
{
    for (auto it = ours.begin(); it != ours.end(); ++it) {
        const auto found = theirs.find(it.key());
        if (found == theirs.end() || found->is_null() || it->is_null())
            continue;
        // Objects are compared key by key inside. Numbers need only both be numbers, so a
        // terms_accepted_at of 1700000000 in the file matches our floating-point value although
        // the library gives the two different types. A text where we write a boolean counts as
        // different.
        if (it->is_object() ? !found->is_object() || typesDiffer(*found, *it)
                            : (it->is_number() ? !found->is_number() : found->type() != it->type()))
            return true;
    }
    return false;
}

// A settings file this build reads only in part: a newer schema, or values of other types.
bool isForeignFile(const QString &file, const json &ours)
{
    // Read afresh, as LoadedState keeps only decoded values. A failed read is not foreign here;
    // load() reports damage separately.
    const JsonReadResult read = JsonReader::readJsonFile(file, settingsCaps());
    if (!read || !read.value->is_object())
        return false;
    const auto version = read.value->find("schema_version");
    // A version above our own marks the file even when its types all match. Signed and unsigned
    // values are compared in their own types, so a huge version is not cut down first.
    if (version != read.value->end() && version->is_number_integer()
        && (version->is_number_unsigned()
                ? version->get<std::uint64_t>() > std::uint64_t(SettingsStore::kSchemaVersion)
                : version->get<std::int64_t>() > SettingsStore::kSchemaVersion))
        return true;
    return typesDiffer(*read.value, ours);
}

bool pathExists(const QString &path)
{
    struct stat st;
    // lstat looks at the link itself, so a symbolic link with no target counts as present. So does
    // any error other than ENOENT: when it is unknown whether the file is there, the caller must
    // not write over it.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 || errno != ENOENT;
}

} // namespace

// The decoded settings before they reach the members, starting from the values used when there is
// no file. Times are minutes of the day: 540 is 09:00, 1260 is 21:00 and 480 is 08:00. load()
// repeats these defaults for keys missing from a nested file, so a default has to be changed in
// both places.
struct SettingsStore::LoadedState {
    bool requireApproval = true;
    bool firstRunComplete = false;
    AppExperienceMode appExperienceMode = AppExperienceMode::Full;
    QSet<QString> enabledToolIDs = ToolCatalog::allToolIDs();
    QSet<QString> acknowledgedLabIntroIDs;
    QString termsAcceptedVersion;
    double termsAcceptedAt = 0;
    bool whatsappRiskAcknowledged = false;
    bool imessageEnabled = true;
    bool whatsappEnabled = false;
    bool whatsappRequireApproval = true;
    bool walkthroughComplete = false;
    bool walkthroughSkipped = false;
    int birthdayDefaultSendMinute = 540;
    ClaudeTarget birthdayClaudeTarget = ClaudeTarget::Chat;
    bool quietHoursEnabled = true;
    int quietStartMinute = 1260;
    int quietEndMinute = 480;
    bool productAnalyticsEnabled = false;
    bool productAnalyticsPreferenceRecorded = false;
    bool diagnosticsIncludeLocalEvents = true;
    bool diagnosticsIncludeDaemonLogs = false;
    bool diagnosticsIncludeCrashReports = true;
    bool newMessageNotificationsEnabled = true;
    NotificationPreviewStyle previewStyle = NotificationPreviewStyle::ShortPreview;
    bool embeddedMediaPreviews = false;

    bool requiresMigrationWrite = false;
    // Bytes were there but could not be read or decoded: keep them before writing anew.
    bool damaged = false;

    // The companion's approval switch, or none when its file cannot be read or holds no boolean
    // there; the caller then uses this application's own value or true.
    static std::optional<bool> loadPeltaMcpApproval(const QString &peltaFile)
    {
        const JsonReadResult read = JsonReader::readJsonFile(peltaFile, settingsCaps());
        if (!read)
            return std::nullopt;
        return boolAt(*read.value, "require_approval");
    }

    static LoadedState load(const QString &file, const QString &peltaFile)
    {
        LoadedState state;
        // Read first because all three outcomes below use it: the companion's value takes
        // precedence wherever there is one.
        const std::optional<bool> peltaApproval = loadPeltaMcpApproval(peltaFile);

        const JsonReadResult read = JsonReader::readJsonFile(file, settingsCaps());
        if (!read) {
            state.whatsappRequireApproval = peltaApproval.value_or(true);
            state.requiresMigrationWrite = true;
            const JsonReadErrorKind kind = read.error->kind;
            // Content and I/O errors mean that bytes may exist which a fresh write would destroy;
            // the flag makes write() move them aside first.
            state.damaged = read.error->isContentError() || kind == JsonReadErrorKind::IoError;
            return state;
        }
        const json &root = *read.value;

        // Reduced to the layout alone: none and 1 are the flat form, and 2 stands for all nested
        // versions, so a newer file is still read as far as its keys are known.
        const std::optional<int> schema = [&]() -> std::optional<int> {
            const json *value = member(root, "schema_version");
            if (!value || !value->is_number_integer())
                return std::nullopt;
            // Any integer above 1 is the nested form, however large.
            const bool above1 = value->is_number_unsigned() ? value->get<std::uint64_t>() > 1
                                                            : value->get<std::int64_t>() > 1;
            return above1 ? 2 : 1;
        }();

        if (!schema || *schema <= 1) {
            // The earlier flat layout: only its approval switch carries over, and the first
            // run counts as done (the terms are still to be accepted).
            state.requireApproval = boolAt(root, "require_approval").value_or(true);
            state.firstRunComplete = true;
            state.whatsappRequireApproval = peltaApproval.value_or(true);
            // The constructor's write turns the file into the nested layout, so the next launch
            // takes the path below unless that write fails.
            state.requiresMigrationWrite = true;
            return state;
        }

        // A section that is missing or of the wrong type becomes an empty object, so the reads
        // below need no checks and take their defaults. The references point into the document
        // held by `read`, which lives until the function returns.
        const json &transports = objectAt(root, "transports");
        const json &imessage = objectAt(transports, "imessage");
        const json &whatsapp = objectAt(transports, "whatsapp");
        const json &legal = objectAt(root, "legal");
        const json &experience = objectAt(root, "experience");
        const json &labs = objectAt(root, "labs");
        const json &birthday = objectAt(root, "birthday");
        const json &quiet = objectAt(root, "quiet_hours");
        const json &telemetry = objectAt(root, "telemetry");
        const json &diagnostics = objectAt(root, "diagnostics");
        const json &notifications = objectAt(root, "notifications");
        const json &media = objectAt(root, "media");

        state.requireApproval = boolAt(imessage, "require_approval").value_or(true);
        state.firstRunComplete = boolAt(root, "first_run_complete").value_or(false);
        state.appExperienceMode = stringAt(experience, "mode") == QLatin1String("chatterfold_only")
            ? AppExperienceMode::ChatterfoldOnly
            : AppExperienceMode::Full;
        state.enabledToolIDs = stringSetAt(experience, "enabled_tools").value_or(ToolCatalog::allToolIDs());
        state.acknowledgedLabIntroIDs = stringSetAt(labs, "acknowledged_intro_ids").value_or(QSet<QString>());
        state.termsAcceptedVersion = stringAt(legal, "terms_accepted_version").value_or(QString());
        state.termsAcceptedAt = numberAt(legal, "terms_accepted_at").value_or(0);
        state.whatsappRiskAcknowledged = boolAt(legal, "whatsapp_risk_acknowledged").value_or(false);
        state.imessageEnabled = boolAt(imessage, "enabled").value_or(true);
        state.whatsappEnabled = boolAt(whatsapp, "enabled").value_or(false);
        // The companion's file outranks this one, so a change made on its side takes effect here
        // at the next load.
        state.whatsappRequireApproval
            = peltaApproval ? *peltaApproval : boolAt(whatsapp, "require_approval").value_or(true);
        state.walkthroughComplete = boolAt(root, "walkthrough_complete").value_or(false);
        state.walkthroughSkipped = boolAt(root, "walkthrough_skipped").value_or(false);
        state.birthdayDefaultSendMinute = intAt(birthday, "default_send_minute").value_or(540);
        state.birthdayClaudeTarget = stringAt(birthday, "claude_target") == QLatin1String("cowork")
            ? ClaudeTarget::Cowork
            : ClaudeTarget::Chat;
        state.quietHoursEnabled = boolAt(quiet, "enabled").value_or(true);
        state.quietStartMinute = intAt(quiet, "start_minute").value_or(1260);
        state.quietEndMinute = intAt(quiet, "end_minute").value_or(480);
        state.productAnalyticsEnabled = boolAt(telemetry, "product_analytics_enabled").value_or(false);
        state.productAnalyticsPreferenceRecorded
            = boolAt(telemetry, "product_analytics_preference_recorded").value_or(false);
        state.diagnosticsIncludeLocalEvents = boolAt(diagnostics, "include_local_events").value_or(true);
        state.diagnosticsIncludeDaemonLogs = boolAt(diagnostics, "include_daemon_logs").value_or(false);
        state.diagnosticsIncludeCrashReports = boolAt(diagnostics, "include_crash_reports").value_or(true);
        state.newMessageNotificationsEnabled = boolAt(notifications, "new_messages_enabled").value_or(true);
        state.previewStyle
            = notificationPreviewStyleFromString(stringAt(notifications, "preview_style").value_or(QString()))
                  .value_or(NotificationPreviewStyle::ShortPreview);
        state.embeddedMediaPreviews = boolAt(media, "embedded_previews").value_or(false);
        state.requiresMigrationWrite = false;
        return state;
    }
};

SettingsStore::SettingsStore(std::optional<QString> homeOverride, QObject *parent)
    : SettingsStore(std::move(homeOverride), Dependencies {}, parent)
{
}

SettingsStore::SettingsStore(std::optional<QString> homeOverride, Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(dependencies)
{
    if (!m_deps.clock) {
        // m_deps.clock does not own what it points to, so m_ownClock keeps the created clock
        // alive. A clock passed in is only borrowed and must outlive its use here.
        m_ownClock = std::make_unique<SystemClock>();
        m_deps.clock = m_ownClock.get();
    }
    const QString root = homeOverride ? *homeOverride : AppStoragePaths::storageRoot();
    const QString orrin = QDir(root).filePath(QString::fromLatin1(AppStoragePaths::kOrrinFolder));
    m_file = QDir(orrin).filePath(QString::fromLatin1(kSettingsFileName));
    m_peltaFile = QDir(QDir(root).filePath(QString::fromLatin1(AppStoragePaths::kPeltaFolder)))
                      .filePath(QString::fromLatin1(kSettingsFileName));
    // The data folder is made (mode 0700) by the first write, which a missing file causes.

    const LoadedState state = LoadedState::load(m_file, m_peltaFile);
    applyLoaded(state);
    m_damagedFilePending = state.damaged;
    // document() builds from the members, so applyLoaded() has to come first. A file about to be
    // rewritten needs no check, as it was missing, unreadable or flat. The flag acts only at the
    // next write, so merely starting the application leaves a newer file where it is.
    m_foreignFilePending
        = !state.damaged && !state.requiresMigrationWrite && isForeignFile(m_file, document());
    if (state.requiresMigrationWrite)
        write();
}

// Defined here, where the clock type behind m_ownClock is complete, as a unique_ptr needs that to
// delete it.
SettingsStore::~SettingsStore() = default;

// Copies straight into the members, since the setters would write the file and send signals during
// loading. A new setting needs a line here as well as in LoadedState, load() and document(), or it
// does not survive a restart.
void SettingsStore::applyLoaded(const LoadedState &s)
{
    m_requireApproval = s.requireApproval;
    m_firstRunComplete = s.firstRunComplete;
    m_appExperienceMode = s.appExperienceMode;
    m_enabledToolIDs = s.enabledToolIDs;
    m_acknowledgedLabIntroIDs = s.acknowledgedLabIntroIDs;
    m_termsAcceptedVersion = s.termsAcceptedVersion;
    m_termsAcceptedAt = s.termsAcceptedAt;
    m_whatsappRiskAcknowledged = s.whatsappRiskAcknowledged;
    m_imessageEnabled = s.imessageEnabled;
    m_whatsappEnabled = s.whatsappEnabled;
    m_whatsappRequireApproval = s.whatsappRequireApproval;
    m_walkthroughComplete = s.walkthroughComplete;
    m_walkthroughSkipped = s.walkthroughSkipped;
    m_birthdayDefaultSendMinute = s.birthdayDefaultSendMinute;
    m_birthdayClaudeTarget = s.birthdayClaudeTarget;
    m_quietHoursEnabled = s.quietHoursEnabled;
    m_quietStartMinute = s.quietStartMinute;
    m_quietEndMinute = s.quietEndMinute;
    m_productAnalyticsEnabled = s.productAnalyticsEnabled;
    m_productAnalyticsPreferenceRecorded = s.productAnalyticsPreferenceRecorded;
    m_diagnosticsIncludeLocalEvents = s.diagnosticsIncludeLocalEvents;
    m_diagnosticsIncludeDaemonLogs = s.diagnosticsIncludeDaemonLogs;
    m_diagnosticsIncludeCrashReports = s.diagnosticsIncludeCrashReports;
    m_newMessageNotificationsEnabled = s.newMessageNotificationsEnabled;
    m_previewStyle = s.previewStyle;
    m_embeddedMediaPreviews = s.embeddedMediaPreviews;
}

// The shared path of the plain setters. The member is updated before any signal, so a slot that
// reads it back sees the new value. The file is written and settingsChanged is sent even for an
// equal value, which gives an earlier failed write another chance; only the member's own signal
// depends on a real change.
template <typename T> void SettingsStore::assign(T &field, const T &value, void (SettingsStore::*changed)())
{
    const bool differs = !(field == value);
    field = value;
    if (differs)
        emit(this->*changed)();
    write();
    emit settingsChanged();
}

// Saves an unreadable settings file under a new name, so that writing the settings anew loses
// nothing the user had. False while the file is still in the way.
bool SettingsStore::saveDamagedFileAside()
{
    if (m_foreignFilePending) {
        const std::optional<QString> saved = CorruptFile::moveAside(m_file, m_deps.clock->now());
        // No copy while the file is still there means a write would lose its content, so stop and
        // keep the flag for the next attempt. No copy and no file means it was removed meanwhile,
        // and nothing is left to save.
        if (!saved && pathExists(m_file))
            return false;
        m_foreignFilePending = false;
        if (saved)
            setNotice(QStringLiteral("Zarvo's settings file was written by a newer version or holds values "
                                     "it cannot read, so it saved it as %1 before saving its own settings.")
                          .arg(*saved),
                *saved);
    }
    if (!m_damagedFilePending)
        return true;
    // Clearing the flag after the move makes this a one-time step: later writes replace a file
    // that this store wrote itself.
    if (const std::optional<QString> saved = CorruptFile::moveAside(m_file, m_deps.clock->now())) {
        m_damagedFilePending = false;
        setNotice(QStringLiteral("Zarvo could not read its settings file, so it saved it as %1 and "
                                 "started again from the default settings.")
                      .arg(*saved),
            *saved);
        return true;
    }
    // The file has vanished since loading, so there is nothing to keep and no notice to give.
    if (!pathExists(m_file)) {
        m_damagedFilePending = false;
        return true;
    }
    return false;
}

// Writes the complete document, not just the changed value. On failure the members keep their new
// values and lastError tells why, so the next setter call tries again with everything in memory.
// Moving an unread file aside has to come before the atomic write, which would replace it.
void SettingsStore::write()
{
    if (!saveDamagedFileAside()) {
        setLastError(QString::fromLatin1(kWriteErrorPrefix)
            + QStringLiteral(
                "the unreadable settings file could not be saved aside, so it was left as it is"));
        return;
    }

    const FileWriteResult result = AtomicFile::writeJsonAtomically(m_file, document());
    if (!result) {
        setLastError(QString::fromLatin1(kWriteErrorPrefix) + result.error);
        return;
    }
    setLastError(std::nullopt);
}

// Builds the whole file from the members and also serves isForeignFile() as the pattern of
// expected keys and types. Names and types here must match what load() reads; otherwise a value
// written now would come back as its default.
json SettingsStore::document() const
{
    json document = json::object();
    document["schema_version"] = kSchemaVersion;
    document["first_run_complete"] = m_firstRunComplete;
    document["walkthrough_complete"] = m_walkthroughComplete;
    document["walkthrough_skipped"] = m_walkthroughSkipped;
    document["experience"] = {
        { "mode", toString(m_appExperienceMode).toStdString() },
        { "enabled_tools", sortedUtf8(m_enabledToolIDs) },
    };
    document["labs"] = { { "acknowledged_intro_ids", sortedUtf8(m_acknowledgedLabIntroIDs) } };
    document["birthday"] = {
        { "default_send_minute", m_birthdayDefaultSendMinute },
        { "claude_target", toString(m_birthdayClaudeTarget).toStdString() },
    };
    document["quiet_hours"] = {
        { "enabled", m_quietHoursEnabled },
        { "start_minute", m_quietStartMinute },
        { "end_minute", m_quietEndMinute },
    };
    document["legal"] = {
        { "terms_accepted_version", m_termsAcceptedVersion.toStdString() },
        { "terms_accepted_at", m_termsAcceptedAt },
        { "whatsapp_risk_acknowledged", m_whatsappRiskAcknowledged },
    };
    document["telemetry"] = {
        { "product_analytics_enabled", m_productAnalyticsEnabled },
        { "product_analytics_preference_recorded", m_productAnalyticsPreferenceRecorded },
    };
    document["diagnostics"] = {
        { "include_local_events", m_diagnosticsIncludeLocalEvents },
        { "include_daemon_logs", m_diagnosticsIncludeDaemonLogs },
        { "include_crash_reports", m_diagnosticsIncludeCrashReports },
    };
    document["notifications"] = {
        { "new_messages_enabled", m_newMessageNotificationsEnabled },
        { "preview_style", toString(m_previewStyle).toStdString() },
    };
    document["media"] = { { "embedded_previews", m_embeddedMediaPreviews } };
    // The approval switch is written twice with the same value: at the top level, where the flat
    // layout had it, and under transports.imessage, where load() reads it for the nested layout.
    document["require_approval"] = m_requireApproval;
    document["transports"] = {
        { "imessage", { { "enabled", m_imessageEnabled }, { "require_approval", m_requireApproval } } },
        { "whatsapp",
            { { "enabled", m_whatsappEnabled }, { "require_approval", m_whatsappRequireApproval } } },
    };
    return document;
}

// Writes the new WhatsApp approval into the companion's own file, keeping its other keys. A
// file that is there but cannot be read as an object is left as it is and reported, so that
// none of the companion's settings is lost.
void SettingsStore::mirrorIntoPeltaMcpSettings()
{
    // Stays empty when the companion has no file yet, so the write below creates one with this
    // single key.
    json object = json::object();
    const JsonReadResult read = JsonReader::readJsonFile(m_peltaFile, settingsCaps());
    if (read) {
        object = *read.value;
    } else if (read.error->kind != JsonReadErrorKind::NotFound) {
        setLastError(QString::fromLatin1(kMirrorErrorPrefix) + read.error->message
            + QStringLiteral(" The file was left unchanged."));
        return;
    }
    object["require_approval"] = m_whatsappRequireApproval;
    const FileWriteResult result = AtomicFile::writeJsonAtomically(m_peltaFile, object);
    // Success does not touch lastError, so an error left by the preceding write() stays visible.
    if (!result)
        setLastError(QString::fromLatin1(kMirrorErrorPrefix) + result.error);
}

void SettingsStore::setRequireApproval(bool value)
{
    assign(m_requireApproval, value, &SettingsStore::requireApprovalChanged);
}

void SettingsStore::setFirstRunComplete(bool value)
{
    assign(m_firstRunComplete, value, &SettingsStore::firstRunCompleteChanged);
}

void SettingsStore::setAppExperienceMode(AppExperienceMode value)
{
    assign(m_appExperienceMode, value, &SettingsStore::appExperienceModeChanged);
}

void SettingsStore::setEnabledToolIDs(const QSet<QString> &value)
{
    assign(m_enabledToolIDs, value, &SettingsStore::enabledToolIDsChanged);
}

void SettingsStore::setAcknowledgedLabIntroIDs(const QSet<QString> &value)
{
    assign(m_acknowledgedLabIntroIDs, value, &SettingsStore::acknowledgedLabIntroIDsChanged);
}

void SettingsStore::setTermsAcceptedVersion(const QString &value)
{
    assign(m_termsAcceptedVersion, value, &SettingsStore::termsAcceptedVersionChanged);
}

void SettingsStore::setTermsAcceptedAt(double value)
{
    assign(m_termsAcceptedAt, value, &SettingsStore::termsAcceptedAtChanged);
}

void SettingsStore::setWhatsappRiskAcknowledged(bool value)
{
    assign(m_whatsappRiskAcknowledged, value, &SettingsStore::whatsappRiskAcknowledgedChanged);
}

void SettingsStore::setImessageEnabled(bool value)
{
    assign(m_imessageEnabled, value, &SettingsStore::imessageEnabledChanged);
}

void SettingsStore::setWhatsappEnabled(bool value)
{
    assign(m_whatsappEnabled, value, &SettingsStore::whatsappEnabledChanged);
}

// Does the steps of assign() by hand, because the companion's file has to be updated before
// settingsChanged is sent.
void SettingsStore::setWhatsappRequireApproval(bool value)
{
    const bool differs = m_whatsappRequireApproval != value;
    m_whatsappRequireApproval = value;
    if (differs)
        emit whatsappRequireApprovalChanged();
    write();
    // Comes after write(), because a successful write clears lastError and would hide a failure
    // reported by this step.
    mirrorIntoPeltaMcpSettings();
    emit settingsChanged();
}

void SettingsStore::setWalkthroughComplete(bool value)
{
    assign(m_walkthroughComplete, value, &SettingsStore::walkthroughCompleteChanged);
}

void SettingsStore::setWalkthroughSkipped(bool value)
{
    assign(m_walkthroughSkipped, value, &SettingsStore::walkthroughSkippedChanged);
}

void SettingsStore::setBirthdayDefaultSendMinute(int value)
{
    assign(m_birthdayDefaultSendMinute, value, &SettingsStore::birthdayDefaultSendMinuteChanged);
}

void SettingsStore::setBirthdayClaudeTarget(ClaudeTarget value)
{
    assign(m_birthdayClaudeTarget, value, &SettingsStore::birthdayClaudeTargetChanged);
}

void SettingsStore::setQuietHoursEnabled(bool value)
{
    assign(m_quietHoursEnabled, value, &SettingsStore::quietHoursEnabledChanged);
}

void SettingsStore::setQuietStartMinute(int value)
{
    assign(m_quietStartMinute, value, &SettingsStore::quietStartMinuteChanged);
}

void SettingsStore::setQuietEndMinute(int value)
{
    assign(m_quietEndMinute, value, &SettingsStore::quietEndMinuteChanged);
}

// Does more than assign() when the value changes: it also records that a preference was expressed
// and tells the analytics sink. Setting the same value again does neither, but still writes the
// file and sends settingsChanged. Both members are set before write(), so they reach the file
// together.
void SettingsStore::setProductAnalyticsEnabled(bool value)
{
    const bool previous = m_productAnalyticsEnabled;
    m_productAnalyticsEnabled = value;
    if (value != previous) {
        emit productAnalyticsEnabledChanged();
        if (!m_productAnalyticsPreferenceRecorded) {
            m_productAnalyticsPreferenceRecorded = true;
            emit productAnalyticsPreferenceRecordedChanged();
        }
        // The sink is optional. It is switched on before the event is captured, so that the event
        // falls within the enabled period; switching off captures no event here.
        if (m_deps.analytics) {
            m_deps.analytics->setUserEnabled(value);
            if (value)
                m_deps.analytics->captureTelemetryEnabled();
        }
    }
    write();
    emit settingsChanged();
}

void SettingsStore::setProductAnalyticsPreferenceRecorded(bool value)
{
    const bool differs = m_productAnalyticsPreferenceRecorded != value;
    m_productAnalyticsPreferenceRecorded = value;
    if (differs)
        emit productAnalyticsPreferenceRecordedChanged();
    emit settingsChanged();
}

void SettingsStore::setDiagnosticsIncludeLocalEvents(bool value)
{
    assign(m_diagnosticsIncludeLocalEvents, value, &SettingsStore::diagnosticsIncludeLocalEventsChanged);
}

void SettingsStore::setDiagnosticsIncludeDaemonLogs(bool value)
{
    assign(m_diagnosticsIncludeDaemonLogs, value, &SettingsStore::diagnosticsIncludeDaemonLogsChanged);
}

void SettingsStore::setDiagnosticsIncludeCrashReports(bool value)
{
    assign(m_diagnosticsIncludeCrashReports, value, &SettingsStore::diagnosticsIncludeCrashReportsChanged);
}

void SettingsStore::setNewMessageNotificationsEnabled(bool value)
{
    assign(m_newMessageNotificationsEnabled, value, &SettingsStore::newMessageNotificationsEnabledChanged);
}

void SettingsStore::setNewMessageNotificationPreviewStyle(NotificationPreviewStyle value)
{
    assign(m_previewStyle, value, &SettingsStore::newMessageNotificationPreviewStyleChanged);
}

void SettingsStore::setEmbeddedMediaPreviews(bool value)
{
    assign(m_embeddedMediaPreviews, value, &SettingsStore::embeddedMediaPreviewsChanged);
}

void SettingsStore::setLastError(std::optional<QString> value)
{
    // Each successful write passes none, so without this comparison every saved setting would send
    // a signal.
    if (m_lastError == value)
        return;
    m_lastError = std::move(value);
    emit lastErrorChanged();
}

// Switches one tool, with "messages" taking "vadivozArire" along in both directions. Each setter
// call writes the file and signals by itself, so enabling "messages" can write three times, and
// listeners see that tool change before the one that follows it.
void SettingsStore::setToolEnabled(const QString &toolID, bool enabled)
{
    const QString messages = QStringLiteral("messages");
    const QString vadivozArire = QStringLiteral("vadivozArire");
    // Works on a copy, as the setter compares the new set with the member to decide whether to
    // signal.
    QSet<QString> ids = m_enabledToolIDs;
    if (enabled) {
        ids.insert(toolID);
        setEnabledToolIDs(ids);
        if (toolID == messages) {
            ids.insert(vadivozArire);
            setEnabledToolIDs(ids);
            // With both transports off, iMessage is switched on; when either is already on, the
            // choice stays as it is.
            if (!m_imessageEnabled && !m_whatsappEnabled)
                setImessageEnabled(true);
        }
    } else {
        ids.remove(toolID);
        setEnabledToolIDs(ids);
        // The transports keep their state, so enabling "messages" again finds the earlier choice.
        if (toolID == messages) {
            ids.remove(vadivozArire);
            setEnabledToolIDs(ids);
        }
    }
}

bool SettingsStore::shouldPresentOnboarding() const
{
    // The accepted version must match exactly, so a new kCurrentTermsVersion brings onboarding
    // back even when the first run is done.
    return !(m_firstRunComplete && m_termsAcceptedVersion == QLatin1String(kCurrentTermsVersion));
}

bool SettingsStore::shouldRunFullExperienceServices() const
{
    // Needs the full mode besides the two conditions that end onboarding, so in the
    // chatterfold-only mode this is false even after onboarding.
    return m_appExperienceMode == AppExperienceMode::Full && m_firstRunComplete
        && m_termsAcceptedVersion == QLatin1String(kCurrentTermsVersion);
}

// An unknown text changes nothing: no write and no signal, just a warning in the log. The two
// other setters that take text behave alike.
void SettingsStore::setAppExperienceModeText(const QString &raw)
{
    if (const auto mode = appExperienceModeFromString(raw))
        setAppExperienceMode(*mode);
    else
        qWarning() << "SettingsStore: not an experience mode:" << raw;
}

void SettingsStore::setBirthdayClaudeTargetText(const QString &raw)
{
    if (const auto target = claudeTargetFromString(raw))
        setBirthdayClaudeTarget(*target);
    else
        qWarning() << "SettingsStore: not a Claude target:" << raw;
}

void SettingsStore::setNewMessageNotificationPreviewStyleText(const QString &raw)
{
    if (const auto style = notificationPreviewStyleFromString(raw))
        setNewMessageNotificationPreviewStyle(*style);
    else
        qWarning() << "SettingsStore: not a notification preview style:" << raw;
}

// Sorted, because QSet has no fixed order and the same set could otherwise be listed differently
// from one run to the next.
QStringList SettingsStore::enabledToolIDList() const
{
    return sortedList(m_enabledToolIDs);
}

void SettingsStore::setEnabledToolIDList(const QStringList &value)
{
    // Duplicates collapse in the set, and the order of the given list is not kept.
    setEnabledToolIDs(QSet<QString>(value.cbegin(), value.cend()));
}

QStringList SettingsStore::acknowledgedLabIntroIDList() const
{
    return sortedList(m_acknowledgedLabIntroIDs);
}

void SettingsStore::setAcknowledgedLabIntroIDList(const QStringList &value)
{
    setAcknowledgedLabIntroIDs(QSet<QString>(value.cbegin(), value.cend()));
}

// Text and path are both set before the one signal, so a listener does not see a notice paired
// with the path of another copy.
void SettingsStore::setNotice(const QString &notice, const QString &copyPath)
{
    if (m_notice == notice && m_corruptCopyPath == copyPath)
        return;
    m_notice = notice;
    m_corruptCopyPath = copyPath;
    emit noticeChanged();
}

void SettingsStore::clearNotice()
{
    setNotice({}, {});
}

} // namespace zarvo
