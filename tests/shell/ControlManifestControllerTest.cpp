/*
 * Drives the control manifest controller through a table of multi-step scenarios, using a loopback
 * HTTP server, test signing keys, in-memory defaults and a virtual clock. Rig carries out each
 * Step and then compares only the fields its Expect sets. Cache files, stored marks and counters
 * live in the rig and outlast a controller, so a launch step shows what a new process recovers
 * from them. Steps therefore build on one another, and their order matters. Two separate tests
 * cover the requests, cache files and timer, and how stored marks of odd types are read.
 */
#include "shell/ControlManifestController.h"
#include "support/Ed25519TestKey.h"
#include "platform/InMemoryDefaults.h"
#include "shell/SendGate.h"
#include "support/Eventually.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sys/stat.h>

// The scenario table names only the expectations each step checks.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace zarvo;
using Scope = ControlManifest::KillScope;

namespace {

// The three dates lie one day apart in rising order, so the digit tells which manifest is newer.
constexpr const char *T1 = "2026-03-01T10:00:00Z";
constexpr const char *T2 = "2026-03-02T10:00:00Z";
constexpr const char *T3 = "2026-03-03T10:00:00Z";

// A manifest document: schema and issued_at, a kill when a scope is given, and any further members.
QByteArray doc(const char *issuedAt, const char *scope = nullptr, const char *more = "")
{
    // For example, T2 with scope all yields
    // {"schema":1,"issued_at":"2026-03-02T10:00:00Z","kill":{"scope":"all"}}.
    QByteArray out = QByteArray(R"({"schema":1,"issued_at":")") + issuedAt + '"';
    if (scope)
        out += QByteArray(R"(,"kill":{"scope":")") + scope + R"("})";
    // Appended as it is, so it must begin with a comma. It may repeat a member: the send scenario
    // adds a second kill with a reason, and that later one is expected to count.
    out += more;
    return out + "}";
}

// otherKey is a well-formed signature from the wrong key, while garbage is no signature at all.
// tamperedBody signs the right bytes but serves slightly different ones.
enum class Sig { valid, otherKey, garbage, missing, tamperedBody };

enum class Action {
    fetch, // serve the document (and its signature) and run one check
    launch, // a new process: new controller and gate over the same defaults and cache; start()
    deleteCache,
    tamperCache, // flip one byte of the cached manifest
    dismiss,
};

// What must hold after a step; unset fields are not checked.
struct Expect {
    // Being optional, a field can tell "expect none" from "do not check": Scope::none is compared,
    // an unset scope is skipped.
    std::optional<Scope> scope;
    std::optional<bool> updateRequired;
    std::optional<const char *> held; // issued_at of the manifest in force; "" for none
    std::optional<bool> imessageBlocked, whatsappBlocked;
    std::optional<const char *> gateReason; // "" for none
    std::optional<const char *> lastError; // prefix; "" for none
    std::optional<const char *> cached; // issued_at of the cached manifest; "" for no cache
    std::optional<const char *> marksScope;
    std::optional<const char *> marksAt; // issued_at the marks hold
    std::optional<const char *> marksMin; // "" for none
    // An empty list is a real expectation, namely that the step logs nothing.
    std::optional<QStringList> events; // diagnostics event names logged during the step, in order
    // These are never reset between steps, unlike events, so a row states the sum of its own stops
    // and all earlier ones.
    std::optional<int> imessageStops, whatsappStops; // totals so far
    std::optional<const char *> banner; // banner text shown; "" for none
    // Recorded between start() and the first check, so it separates what the cache gave from what
    // the network changed.
    std::optional<Scope> scopeBeforeFetch; // launch: the scope applied from the cache alone
};

// body and sig are used by fetch only; a launch always meets a server that answers 404, whatever
// its row says.
struct Step {
    Action action;
    QByteArray body = {};
    Sig sig = Sig::valid;
    Expect expect = {};
};

// currentVersion is compared with the manifest's min_supported_version: 1.4.9 is below 1.5, the
// default 1.6.0 is not. With withKey false the controller gets an empty public key.
struct Scenario {
    const char *name;
    std::vector<Step> steps;
    const char *currentVersion = "1.6.0";
    bool withKey = true;
};

// GoogleTest finds this by argument-dependent lookup and prints the scenario's name instead of its
// raw bytes.
void PrintTo(const Scenario &scenario, std::ostream *out)
{
    *out << scenario.name;
}

// Holds one scenario's whole environment. Only the gate and the controller are replaced by a
// launch; home, keys, server, clock, defaults and counters stay. The scenario is kept by reference
// and must outlive the rig.
class Rig {
public:
    explicit Rig(const Scenario &scenario)
        : m_scenario(scenario)
    {
        // The handler reads the two response members at request time, so serve() changes what the
        // next check gets without touching the server.
        m_server.setHandler([this](const HttpRequestRecord &request) {
            if (request.path == "/control.json")
                return m_manifest;
            if (request.path == "/control.json.sig")
                return m_signature;
            return HttpResponse::text("no", 404);
        });
    }

    // Must succeed before makeController(), which puts the running server's address into the
    // configuration.
    bool init() { return m_key.isValid() && m_other.isValid() && m_server.start(); }

    void run(const Step &step, int index)
    {
        SCOPED_TRACE(testing::Message() << "step " << index);
        // Cleared for every step, so an expected event list covers that step alone.
        m_events.clear();
        switch (step.action) {
        case Action::fetch:
            serve(step.body, step.sig);
            // The first fetch creates the controller and later ones reuse it, so state in memory
            // carries over. start() is not called here, so a fetch runs without the cache being
            // loaded first.
            if (!m_controller)
                makeController();
            check();
            break;
        case Action::launch:
            // Both files answer 404 from here on, so whatever is in force after a launch came from
            // the cache and not from the site.
            serve({}, Sig::missing);
            // Dropping the controller loses everything held in memory, such as a dismissed banner,
            // as the end of a process would.
            m_controller.reset();
            makeController();
            m_controller->start();
            // start() applies the cache at once but leaves the first check to the scheduler, so
            // this reads the scope before any request is made.
            m_scopeBeforeFetch = m_controller->killScope();
            waitForCheck([this] { m_scheduler.runDue(); });
            break;
        case Action::deleteCache:
            // Only the files go; the marks in the defaults remain, which is what the lost-cache
            // scenarios rely on.
            QFile::remove(cache());
            QFile::remove(cache() + ".sig");
            break;
        case Action::tamperCache: {
            QFile file(cache());
            // A failed assertion returns from run() only; the test body notices the fatal failure
            // and ends the scenario.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            // The replacement has the same length, so writing from the start of the file covers
            // the old bytes exactly and needs no truncation. The stored signature no longer
            // matches the result.
            bytes.replace("\"schema\":1", "\"schema\":2");
            file.seek(0);
            file.write(bytes);
            break;
        }
        case Action::dismiss:
            m_controller->dismissBanner();
            break;
        }
        m_scheduler.runDue(); // the service stops run as tasks of their own
        verify(step.expect);
    }

    ControlManifestController *controller() { return m_controller.get(); }
    LoopbackHttpServer &server() { return m_server; }
    VirtualScheduler &scheduler() { return m_scheduler; }
    InMemoryDefaults &defaults() { return m_defaults; }
    const QList<QVariantMap> &metadata() const { return m_metadata; }
    // Has to agree with cacheFolder in makeController(), since the tests read, delete and alter
    // the controller's own files through this path.
    QString cache() const { return m_home.file(".orrin-mcp/control-manifest.json"); }
    void makeController()
    {
        // A new gate starts without blocks, so a block seen after a launch must have been applied
        // again by the new controller.
        m_gate = std::make_unique<SendGate>();
        ControlManifestController::Config config;
        config.siteOrigin = m_server.baseUrl();
        config.cacheFolder = m_home.file(".orrin-mcp");
        config.publicKeyBase64 = m_scenario.withKey ? m_key.publicKeyBase64() : QString();
        config.currentVersion = QString::fromUtf8(m_scenario.currentVersion);
        m_controller
            = std::make_unique<ControlManifestController>(m_scheduler, m_defaults, config, m_gate.get());
        // Names are cleared at each step but metadata keeps growing, so a test that wants the
        // latest event reads the last element.
        m_controller->setDiagnosticsLogger([this](const QString &name, const QVariantMap &meta) {
            m_events << name;
            m_metadata << meta;
        });
        // The stops only count, which lets a scenario tell a kill that stops services from one
        // that merely refuses sends.
        m_controller->setServiceStops([this] { ++m_imessageStops; }, [this] { ++m_whatsappStops; });
    }
    void check()
    {
        waitForCheck([this] { m_controller->checkNow(); });
    }
    // The signature covers exactly the bytes of body. An empty body makes the manifest itself
    // answer 404.
    void serve(const QByteArray &body, Sig sig)
    {
        m_manifest = body.isEmpty() ? HttpResponse::text("gone", 404) : HttpResponse::json(body);
        switch (sig) {
        case Sig::valid:
            // The trailing newline is deliberate: a signature must be accepted with it, and the
            // cache test checks that it is trimmed before storing.
            m_signature = HttpResponse::text(m_key.signBase64(body) + "\n");
            break;
        case Sig::otherKey:
            m_signature = HttpResponse::text(m_other.signBase64(body));
            break;
        case Sig::garbage:
            m_signature = HttpResponse::text("not a signature");
            break;
        case Sig::missing:
            m_signature = HttpResponse::text("gone", 404);
            break;
        case Sig::tamperedBody:
            m_signature = HttpResponse::text(m_key.signBase64(body));
            // One added space leaves the JSON valid, so only the signature check can reject this
            // body.
            m_manifest = HttpResponse::json(body + " ");
            break;
        }
    }

private:
    // The spy is attached before the trigger, so a check that finishes at once is still counted.
    // On a timeout the assertion leaves this function only, and the caller goes on.
    void waitForCheck(const std::function<void()> &trigger)
    {
        QSignalSpy finished(m_controller.get(), &ControlManifestController::checkFinished);
        trigger();
        ASSERT_TRUE(eventually([&] { return finished.count() > 0; }));
    }

    // Three outcomes are kept apart: no file gives no value, a readable manifest gives its
    // issued_at, and anything else gives a marker text that matches no date in the table.
    std::optional<QString> cachedIssuedAt() const
    {
        QFile file(cache());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const auto decoded = ControlManifest::decode(file.readAll());
        return decoded ? std::optional(decoded.manifest->issued_at)
                       : std::optional(QStringLiteral("<undecodable>"));
    }

    void verify(const Expect &e)
    {
        // The controller is dereferenced without a test, so a scenario has to begin with fetch or
        // launch, the two actions that create one.
        ControlManifestController &c = *m_controller;
        // Turns a missing value into an empty string, which is how the table writes "none".
        const auto text = [](const std::optional<QString> &v) { return v.value_or(QString()); };
        if (e.scope) {
            // Compared as text so that a failure shows the scope's name and not a number.
            EXPECT_EQ(toString(c.killScope()), toString(*e.scope));
        }
        if (e.scopeBeforeFetch) {
            EXPECT_EQ(toString(m_scopeBeforeFetch), toString(*e.scopeBeforeFetch));
        }
        if (e.updateRequired) {
            EXPECT_EQ(c.updateRequired(), *e.updateRequired);
        }
        if (e.held) {
            EXPECT_EQ(c.manifest() ? c.manifest()->issued_at : QString(), QString::fromUtf8(*e.held));
        }
        if (e.imessageBlocked) {
            EXPECT_EQ(m_gate->isBlocked(Platform::IMessage), *e.imessageBlocked);
        }
        if (e.whatsappBlocked) {
            EXPECT_EQ(m_gate->isBlocked(Platform::WhatsApp), *e.whatsappBlocked);
        }
        if (e.gateReason) {
            EXPECT_EQ(text(m_gate->reason()), QString::fromUtf8(*e.gateReason));
        }
        if (e.lastError) {
            const QString error = text(c.lastCheckError());
            // Every string starts with an empty prefix, so "" needs an exact comparison or it
            // would accept any error.
            if (**e.lastError == '\0')
                EXPECT_EQ(error, QString());
            else
                EXPECT_TRUE(error.startsWith(QString::fromUtf8(*e.lastError))) << error.toStdString();
            // Any row that checks the error also requires that a check has been recorded, so ""
            // cannot pass merely because nothing ran.
            EXPECT_TRUE(c.lastCheck().has_value());
        }
        if (e.cached) {
            EXPECT_EQ(text(cachedIssuedAt()), QString::fromUtf8(*e.cached));
        }
        if (e.marksScope) {
            // Read straight from the defaults by key, so a renamed key fails here even if the
            // controller stays consistent with itself.
            EXPECT_EQ(text(m_defaults.stringValue("controlManifest.highWater.killScope")),
                QString::fromUtf8(*e.marksScope));
        }
        if (e.marksAt) {
            // The expected date goes through the manifest's own parser into milliseconds; T2
            // becomes 1772445600000. It is compared as a double, the type the mark is read as.
            ControlManifest m;
            m.issued_at = QString::fromUtf8(*e.marksAt);
            EXPECT_EQ(m_defaults.doubleValue("controlManifest.highWater.issuedAtMs"),
                std::optional(double(*m.issuedAtMs())));
        }
        if (e.marksMin) {
            EXPECT_EQ(text(m_defaults.stringValue("controlManifest.highWater.minVersion")),
                QString::fromUtf8(*e.marksMin));
        }
        if (e.events) {
            EXPECT_EQ(m_events, *e.events);
        }
        if (e.imessageStops) {
            EXPECT_EQ(m_imessageStops, *e.imessageStops);
        }
        if (e.whatsappStops) {
            EXPECT_EQ(m_whatsappStops, *e.whatsappStops);
        }
        if (e.banner) {
            EXPECT_EQ(c.activeBanner() ? c.activeBanner()->text : QString(), QString::fromUtf8(*e.banner));
        }
    }

    const Scenario &m_scenario;
    TempHome m_home;
    test::Ed25519TestKey m_key;
    test::Ed25519TestKey m_other;
    LoopbackHttpServer m_server;
    VirtualScheduler m_scheduler;
    InMemoryDefaults m_defaults;
    std::unique_ptr<SendGate> m_gate;
    // Declared after the scheduler, the defaults and the gate it was given, so it is destroyed
    // before them.
    std::unique_ptr<ControlManifestController> m_controller;
    HttpResponse m_manifest = HttpResponse::text("gone", 404);
    HttpResponse m_signature = HttpResponse::text("gone", 404);
    QStringList m_events;
    QList<QVariantMap> m_metadata;
    int m_imessageStops = 0;
    int m_whatsappStops = 0;
    // Written by a launch only, so scopeBeforeFetch makes sense just in launch rows.
    Scope m_scopeBeforeFetch = Scope::none;
};

// Logged when a kill comes into force, from the cache as well as from the site. Where a step also
// logs a rollback or an upgrade, this one comes last.
const QString kKilled = QStringLiteral("kill_switch_applied");
// Logged in two cases. An older manifest arriving while a newer one is held is ignored. One that
// is accepted may be tightened by the marks: whatsapp at T1 followed by imessage at T2 gives all,
// and the marks then move to imessage, so fetching T2 again leaves imessage alone.
const QString kRollback = QStringLiteral("control_manifest_rollback_blocked");
// Follows the stricter of the manifest and the marks. After 2.0 at T2 and a lost cache, 1.5 at T1
// still requires an update for version 1.6.0; 1.5 at T3 is newer, lowers the mark, and the
// requirement ends.
const QString kUpgrade = QStringLiteral("forced_upgrade_required");
// A cache that fails its check is not applied, so the launch begins with no kill. The marks take
// effect only with the next accepted manifest, which here brings whatsapp back although it names
// no kill.
const QString kCacheRejected = QStringLiteral("control_manifest_cache_rejected");
// Takes precedence over a kill's reason and applies to both platforms, even when the kill names
// just one.
constexpr const char *kUpdateReason = "An update is required before you can keep sending.";
// Used when a kill has no reason or an empty one.
constexpr const char *kDefaultReason = "Sending is temporarily disabled by the developer.";

// Expectations use designated initializers, which must follow the order of the fields in Expect. A
// manifest with the same issued_at as the held one is applied in memory but changes neither cache
// nor marks, so the next launch returns to the earlier kill. Rejected input leaves the held
// manifest, the cache and the marks as they were: a wrong signature, an unknown scope, a date with
// a space for the T, or a body padded with 70000 characters against the limit of 65536 bytes.
const Scenario kScenarios[] = {
    { "first launch with the site unreachable changes nothing",
        { { Action::launch, {}, Sig::valid,
            { .scope = Scope::none,
                .held = "",
                .imessageBlocked = false,
                .whatsappBlocked = false,
                .gateReason = "",
                .lastError = "",
                .cached = "",
                .events = QStringList {},
                .imessageStops = 0,
                .whatsappStops = 0 } } } },
    { "a kill of everything stops sends and services, is cached and comes back at the next launch",
        { { Action::fetch, doc(T2, "all"), Sig::valid,
              { .scope = Scope::all,
                  .held = T2,
                  .imessageBlocked = true,
                  .whatsappBlocked = true,
                  .gateReason = kDefaultReason,
                  .lastError = "",
                  .cached = T2,
                  .marksScope = "all",
                  .marksAt = T2,
                  .events = QStringList { kKilled },
                  .imessageStops = 1,
                  .whatsappStops = 1 } },
            { Action::launch, {}, Sig::valid,
                { .scope = Scope::all,
                    .held = T2,
                    .imessageBlocked = true,
                    .whatsappBlocked = true,
                    .lastError = "control manifest fetch failed: ",
                    .events = QStringList { kKilled },
                    .imessageStops = 2,
                    .whatsappStops = 2,
                    .scopeBeforeFetch = Scope::all } } } },
    { "a send kill refuses sends but leaves both services running",
        { { Action::fetch, doc(T1, "send", R"(,"kill":{"scope":"send","reason":"Back soon."})"), Sig::valid,
            { .scope = Scope::send,
                .imessageBlocked = true,
                .whatsappBlocked = true,
                .gateReason = "Back soon.",
                .imessageStops = 0,
                .whatsappStops = 0 } } } },
    { "a one-platform kill refuses only that platform with the kill's reason",
        { { Action::fetch,
            QByteArray(
                R"({"schema":1,"issued_at":"2026-03-01T10:00:00Z","kill":{"scope":"whatsapp","reason":"WhatsApp paused."}})"),
            Sig::valid,
            { .scope = Scope::whatsapp,
                .imessageBlocked = false,
                .whatsappBlocked = true,
                .gateReason = "WhatsApp paused.",
                .imessageStops = 0,
                .whatsappStops = 1 } } } },
    { "an empty kill reason falls back to the standing sentence",
        { { Action::fetch,
            QByteArray(
                R"({"schema":1,"issued_at":"2026-03-01T10:00:00Z","kill":{"scope":"imessage","reason":""}})"),
            Sig::valid,
            { .scope = Scope::imessage, .imessageBlocked = true, .gateReason = kDefaultReason } } } },
    { "a replayed older manifest changes nothing; a newer one lifts the kill",
        { { Action::fetch, doc(T2, "all"), Sig::valid, { .scope = Scope::all, .cached = T2 } },
            { Action::fetch, doc(T1), Sig::valid,
                { .scope = Scope::all,
                    .held = T2,
                    .imessageBlocked = true,
                    .lastError = "",
                    .cached = T2,
                    .marksScope = "all",
                    .marksAt = T2,
                    .events = QStringList { kRollback },
                    .imessageStops = 1 } },
            { Action::fetch, doc(T3), Sig::valid,
                { .scope = Scope::none,
                    .held = T3,
                    .imessageBlocked = false,
                    .whatsappBlocked = false,
                    .gateReason = "",
                    .cached = T3,
                    .marksScope = "none",
                    .marksAt = T3,
                    .events = QStringList {},
                    .imessageStops = 1,
                    .whatsappStops = 1 } } } },
    { "with the cache lost, the marks keep an older manifest from lifting the kill",
        { { Action::fetch, doc(T2, "all"), Sig::valid, {} }, { Action::deleteCache },
            { Action::launch, {}, Sig::valid, { .scope = Scope::none, .held = "", .lastError = "" } },
            { Action::fetch, doc(T1), Sig::valid,
                { .scope = Scope::all,
                    .held = T1,
                    .imessageBlocked = true,
                    .whatsappBlocked = true,
                    .cached = T1,
                    .marksScope = "all",
                    .marksAt = T2,
                    .events = QStringList { kRollback, kKilled } } } } },
    { "a tampered cache is refused at launch; the marks still hold",
        { { Action::fetch, doc(T2, "whatsapp"), Sig::valid, {} }, { Action::tamperCache },
            { Action::launch, {}, Sig::valid,
                { .scope = Scope::none,
                    .held = "",
                    .whatsappBlocked = false,
                    .lastError = "",
                    .events = QStringList { kCacheRejected },
                    .scopeBeforeFetch = Scope::none } },
            { Action::fetch, doc(T1), Sig::valid,
                { .scope = Scope::whatsapp, .imessageBlocked = false, .whatsappBlocked = true } } } },
    { "kills merge with the remembered scope, then the marks move on",
        { { Action::fetch, doc(T1, "whatsapp"), Sig::valid, { .scope = Scope::whatsapp } },
            { Action::fetch, doc(T2, "imessage"), Sig::valid,
                { .scope = Scope::all,
                    .held = T2,
                    .cached = T2,
                    .marksScope = "imessage",
                    .marksAt = T2,
                    .events = QStringList { kRollback, kKilled } } },
            { Action::fetch, doc(T2, "imessage"), Sig::valid,
                { .scope = Scope::imessage,
                    .imessageBlocked = true,
                    .whatsappBlocked = false,
                    .events = QStringList { kKilled } } } } },
    { "minimum versions: an older manifest cannot lower it, a newer one can",
        { { Action::fetch, doc(T2, nullptr, R"(,"min_supported_version":"2.0")"), Sig::valid,
              { .scope = Scope::none,
                  .updateRequired = true,
                  .imessageBlocked = true,
                  .whatsappBlocked = true,
                  .gateReason = kUpdateReason,
                  .marksMin = "2.0",
                  .events = QStringList { kUpgrade },
                  .imessageStops = 0,
                  .whatsappStops = 0 } },
            { Action::deleteCache },
            { Action::launch, {}, Sig::valid, { .updateRequired = false, .held = "" } },
            { Action::fetch, doc(T1, nullptr, R"(,"min_supported_version":"1.5")"), Sig::valid,
                { .updateRequired = true,
                    .gateReason = kUpdateReason,
                    .marksMin = "2.0",
                    .events = QStringList { kUpgrade } } },
            { Action::fetch, doc(T3, nullptr, R"(,"min_supported_version":"1.5")"), Sig::valid,
                { .updateRequired = false,
                    .imessageBlocked = false,
                    .gateReason = "",
                    .marksMin = "1.5",
                    .events = QStringList {} } },
            { Action::fetch, doc("2026-03-04T10:00:00Z"), Sig::valid,
                { .updateRequired = false, .marksMin = "" } } } },
    { "below the minimum version both platforms refuse with the update sentence, even under a kill",
        { { Action::fetch, doc(T1, "whatsapp", R"(,"min_supported_version":"1.5")"), Sig::valid,
            { .scope = Scope::whatsapp,
                .updateRequired = true,
                .imessageBlocked = true,
                .whatsappBlocked = true,
                .gateReason = kUpdateReason,
                .events = QStringList { kUpgrade, kKilled } } } },
        "1.4.9" },
    { "a build without a version counts as 0.0.0",
        { { Action::fetch, doc(T1, nullptr, R"(,"min_supported_version":"0.0.1")"), Sig::valid,
            { .updateRequired = true } } },
        "" },
    { "an equal issued_at is applied but not cached",
        { { Action::fetch, doc(T2, "all"), Sig::valid, { .cached = T2 } },
            { Action::fetch, doc(T2, nullptr, R"(,"banner":{"level":"info","text":"Same time"})"), Sig::valid,
                { .scope = Scope::none,
                    .imessageBlocked = false,
                    .cached = T2,
                    .marksScope = "all",
                    .banner = "Same time" } },
            { Action::launch, {}, Sig::valid, { .banner = "", .scopeBeforeFetch = Scope::all } } } },
    { "bad signatures, bodies and dates change nothing in force",
        { { Action::fetch, doc(T1, "whatsapp", R"(,"banner":{"level":"warning","text":"Old"})"), Sig::valid,
              { .scope = Scope::whatsapp, .banner = "Old" } },
            { Action::fetch, doc(T3), Sig::otherKey,
                { .scope = Scope::whatsapp,
                    .held = T1,
                    .whatsappBlocked = true,
                    .lastError = "control manifest signature invalid — ignored",
                    .cached = T1,
                    .marksAt = T1,
                    .events = QStringList {},
                    .banner = "Old" } },
            { Action::fetch, doc(T3), Sig::garbage,
                { .held = T1, .lastError = "control manifest signature invalid — ignored" } },
            { Action::fetch, doc(T3), Sig::tamperedBody,
                { .held = T1, .lastError = "control manifest signature invalid — ignored" } },
            { Action::fetch, doc(T3), Sig::missing,
                { .held = T1, .lastError = "control manifest fetch failed: " } },
            { Action::fetch, {}, Sig::missing,
                { .held = T1, .lastError = "control manifest fetch failed: " } },
            { Action::fetch, doc(T3, "pause"), Sig::valid,
                { .held = T1, .lastError = "control manifest fetch failed: " } },
            { Action::fetch, doc("2026-03-03 10:00:00"), Sig::valid,
                { .held = T1,
                    .lastError = "control manifest issued_at unparseable — ignored",
                    .cached = T1 } },
            { Action::fetch, doc(T3, nullptr, (",\"pad\":\"" + std::string(70000, 'x') + "\"").c_str()),
                Sig::valid,
                { .held = T1,
                    .lastError = "control manifest fetch failed: the response is larger than 65536 bytes" } },
            { Action::fetch, doc(T3), Sig::valid,
                { .scope = Scope::none, .held = T3, .lastError = "", .banner = "" } } } },
    { "with no manifest held, a fetch failure leaves no error text",
        { { Action::fetch, doc(T3, "pause"), Sig::valid, { .held = "", .lastError = "" } },
            { Action::fetch, doc(T3), Sig::missing, { .held = "", .lastError = "" } } } },
    { "a build without a key applies nothing",
        { { Action::fetch, doc(T1, "all"), Sig::valid,
            { .scope = Scope::none,
                .held = "",
                .imessageBlocked = false,
                .lastError = "control manifest signature invalid — ignored",
                .cached = "" } } },
        "1.6.0", false },
    { "a dismissed banner stays hidden until a new issued_at or a restart",
        { { Action::fetch, doc(T1, nullptr, R"(,"banner":{"level":"warning","text":"Heads up"})"), Sig::valid,
              { .banner = "Heads up" } },
            { Action::dismiss, {}, Sig::valid, { .banner = "" } },
            { Action::fetch, doc(T1, nullptr, R"(,"banner":{"level":"warning","text":"Heads up"})"),
                Sig::valid, { .banner = "" } },
            { Action::fetch, doc(T2, nullptr, R"(,"banner":{"level":"warning","text":"Heads up again"})"),
                Sig::valid, { .banner = "Heads up again" } },
            { Action::dismiss, {}, Sig::valid, { .banner = "" } },
            { Action::launch, {}, Sig::valid, { .banner = "Heads up again" } } } },
};

} // namespace

class ControlManifestScenario : public testing::TestWithParam<Scenario> { };

TEST_P(ControlManifestScenario, Runs)
{
    Rig rig(GetParam());
    ASSERT_TRUE(rig.init());
    int index = 0;
    for (const Step &step : GetParam().steps) {
        rig.run(step, index++);
        // Later steps build on the state of earlier ones, so after a fatal failure their results
        // would mean nothing.
        if (HasFatalFailure())
            return;
    }
}

// Test names may not contain the spaces and punctuation of the scenario names, so the position is
// used: s0, s1 and so on. Inserting a row renames all tests after it.
INSTANTIATE_TEST_SUITE_P(Table, ControlManifestScenario, testing::ValuesIn(kScenarios),
    [](const testing::TestParamInfo<Scenario> &info) { return "s" + std::to_string(info.index); });

TEST(ControlManifestController, RequestsCacheFilesAndTimer)
{
    // Has no steps, because the test calls the rig's helpers itself. It is a named local since the
    // rig keeps a reference to it.
    const Scenario scenario { "requests", {} };
    Rig rig(scenario);
    ASSERT_TRUE(rig.init());
    rig.serve(doc(T1, "send"), Sig::valid);
    rig.makeController();
    ControlManifestController &c = *rig.controller();
    // Before start() no manifest is held, so the daemons must be free to run.
    EXPECT_FALSE(c.daemonSuppressed(Platform::IMessage));

    c.start();
    // Nothing is fetched until the first check's task runs.
    EXPECT_TRUE(rig.server().requests().isEmpty());
    QSignalSpy finished(&c, &ControlManifestController::checkFinished);
    rig.scheduler().runDue();
    ASSERT_TRUE(eventually([&] { return finished.count() == 1; }));
    const auto requests = rig.server().requests();
    // One check makes two requests, first the manifest and then its signature.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].path, "/control.json");
    EXPECT_EQ(requests[1].path, "/control.json.sig");
    for (const auto &r : requests) {
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.header("Cache-Control"), "no-cache");
    }
    EXPECT_EQ(c.killScope(), Scope::send);
    // A send kill is in force, yet the daemons are not suppressed: that scope stops outgoing
    // messages only.
    EXPECT_FALSE(c.daemonSuppressed(Platform::IMessage));
    EXPECT_FALSE(c.daemonSuppressed(Platform::WhatsApp));

    // The cache holds the bytes as fetched and the trimmed signature, both private to the user.
    QFile cached(rig.cache());
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    // The signature was made over these exact bytes, so writing the manifest out afresh would make
    // the cache fail its check at the next launch.
    EXPECT_EQ(cached.readAll(), doc(T1, "send"));
    QFile sig(rig.cache() + ".sig");
    ASSERT_TRUE(sig.open(QIODevice::ReadOnly));
    // serve() sent the signature with a newline, so its absence shows the trimming.
    EXPECT_FALSE(sig.readAll().endsWith('\n'));
    for (const QString &path : { rig.cache(), rig.cache() + ".sig" }) {
        struct stat st { };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The mask drops the file type bits and leaves the permissions: read and write for the
        // owner, nothing for others.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }

    // Every 900 seconds one more check.
    rig.serve(doc(T2, "all"), Sig::valid);
    // After 899 seconds there are still two requests. One more second completes the period of 900
    // and brings the count to four.
    rig.scheduler().advance(899'000);
    EXPECT_EQ(rig.server().requests().size(), 2);
    rig.scheduler().advance(1'000);
    ASSERT_TRUE(eventually([&] { return finished.count() == 2; }));
    EXPECT_EQ(rig.server().requests().size(), 4);
    EXPECT_EQ(c.killScope(), Scope::all);
    // Unlike the send kill above, a kill of everything also suppresses both daemons.
    EXPECT_TRUE(c.daemonSuppressed(Platform::IMessage));
    EXPECT_TRUE(c.daemonSuppressed(Platform::WhatsApp));
    // The event's metadata names the scope that was applied; the list spans the whole test, hence
    // the last entry.
    EXPECT_EQ(rig.metadata().last().value("scope").toString(), QStringLiteral("all"));
}

TEST(ControlManifestController, HighWaterMarksReadAsStored)
{
    const Scenario scenario { "marks", {} };
    Rig rig(scenario);
    ASSERT_TRUE(rig.init());
    // Marks left by an earlier run (a stored whole number of milliseconds, a scope, a version),
    // and values edited by hand that read as no marks or as none.
    struct Case {
        // Variants, because a hand-edited store can hold text where a number is expected, as in
        // the third row.
        QVariant ms;
        QVariant scope;
        QVariant min;
        Scope effective;
        bool updateRequired;
    };
    // Each row fetches a T1 manifest without a kill or minimum version, so a scope or update
    // requirement can come only from the marks. With 9.0 remembered, version 1.6.0 needs an
    // update. An unknown scope reads as none. If the milliseconds are unreadable or zero, the
    // scope all and the version 9.0 beside them are ignored too.
    const Case cases[] = {
        { 1772445600000.0, "imessage", "9.0", Scope::imessage, true }, // 2026-03-02T10:00:00Z
        { 1772445600000.0, "nonsense", "", Scope::none, false },
        { "soon", "all", "9.0", Scope::none, false }, // unreadable milliseconds: no marks at all
        { 0.0, "all", "9.0", Scope::none, false },
    };
    for (const Case &c : cases) {
        // All three keys are written in every round, because the previous round's check may have
        // changed them.
        rig.defaults().setValue("controlManifest.highWater.issuedAtMs", c.ms);
        rig.defaults().setValue("controlManifest.highWater.killScope", c.scope);
        rig.defaults().setValue("controlManifest.highWater.minVersion", c.min);
        // A new controller holds no manifest, so T1 is judged against this row's marks and not
        // against the T1 accepted in the round before.
        rig.makeController();
        rig.serve(doc(T1), Sig::valid);
        rig.check();
        EXPECT_EQ(rig.controller()->killScope(), c.effective) << c.ms.toString().toStdString();
        EXPECT_EQ(rig.controller()->updateRequired(), c.updateRequired);
    }
}
