#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <optional>

namespace zarvo::bench {

// A demonstration home for launches of the built application, made once and then launched in
// as often as asked: the home itself, optionally without the drafts it stages or with `drafts`
// more staged drafts of 50 context messages (in 400 conversations), optionally opening on a
// given conversation. Its configuration and cache
// folders lie beside it, so every launch after the first finds what the ones before it kept.
// ZARVO_BENCH_KEEP_HOMES names a folder in which the homes are made and kept (their paths are
// printed), so a launch can be profiled by hand in the same home.
class BenchLaunchHome {
public:
    struct Options {
        int drafts = 0;
        bool withoutDemoDrafts = false;
        // The conversation the Messages pane opens on (its selection as a run before it left
        // it); none: the pane's own choice on the first launch, then whatever that launch kept.
        std::optional<QString> openOn;
    };

    explicit BenchLaunchHome(Options options);

    [[nodiscard]] QString path() const { return m_dir.path() + QStringLiteral("/home"); }
    [[nodiscard]] QString scratch() const { return m_dir.path(); }
    [[nodiscard]] QString imessageDrafts() const { return path() + QStringLiteral("/.orrin-mcp/drafts"); }
    [[nodiscard]] QString whatsappDrafts() const { return path() + QStringLiteral("/.pelta-mcp/drafts"); }

    // Launches `program` with the start-up probe on and `extra` in its environment (each launch
    // `round` a separate instance), waits up to `timeoutMs` for it to report and quit, and
    // returns the probe's report, or null when the launch did not write one.
    // `spawnedAtMs` receives the monotonic time just before the process started.
    [[nodiscard]] nlohmann::json launch(const QString &program, int round, const QProcessEnvironment &extra,
        int timeoutMs, qint64 *spawnedAtMs = nullptr) const;

private:
    QTemporaryDir m_dir;
};

} // namespace zarvo::bench
