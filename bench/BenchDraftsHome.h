#pragma once

#include <QString>
#include <QTemporaryDir>

namespace benchmark {
class State;
}

namespace zarvo::bench {

// A storage home with many staged drafts, written once per run: ZARVO_BENCH_DRAFTS (default
// 2000) iMessage drafts of ZARVO_BENCH_CONTEXT (default 50) context messages each, spread over
// `threads` conversations.
class BenchDraftsHome {
public:
    // One home per thread count for the whole run.
    static BenchDraftsHome &instance(int threads = 400);

    [[nodiscard]] QString path() const { return m_dir.path(); }
    [[nodiscard]] QString imessageDir() const { return m_dir.path() + QStringLiteral("/.orrin-mcp/drafts"); }
    [[nodiscard]] QString whatsappDir() const { return m_dir.path() + QStringLiteral("/.pelta-mcp/drafts"); }
    [[nodiscard]] int drafts() const { return m_drafts; }
    [[nodiscard]] int threads() const { return m_threads; }
    [[nodiscard]] qint64 bytes() const { return m_bytes; }

private:
    explicit BenchDraftsHome(int threads);

    QTemporaryDir m_dir;
    int m_drafts = 0;
    int m_threads = 0;
    qint64 m_bytes = 0;
};

// The floor under a change from a view: the bare atomic write of the home's first draft file.
void bareAtomicWriteOfOne(benchmark::State &state, const BenchDraftsHome &home);

} // namespace zarvo::bench
