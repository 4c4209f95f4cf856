#pragma once

#include "services/WitnessRecord.h"

#include <QObject>
#include <QString>
#include <optional>

namespace zarvo {

class Clock;
class PathWatcher;

// The last tool call of each transport's MCP server, read from the witness files
// last_invocation_imessage.json and last_invocation_whatsapp.json and kept current by watching
// them and their folder: a server that renames a new file over the old one, writes the old one in
// place or deletes it is seen at once. Each user (the Settings pane, the setup walkthrough) makes
// its own. Main thread only.
class LastInvocationStore : public QObject {
    Q_OBJECT
public:
    // `folder` holds the witness files (none: ~/.orrin-mcp of the real home; it is created when
    // missing). With the staleness gate, records older than 600 s read as none.
    LastInvocationStore(const Clock &clock, std::optional<QString> folder, bool applyStalenessGate,
        QObject *parent = nullptr);
    ~LastInvocationStore() override;

    [[nodiscard]] const std::optional<WitnessRecord> &imessage() const { return m_imessage; }
    [[nodiscard]] const std::optional<WitnessRecord> &whatsapp() const { return m_whatsapp; }
    [[nodiscard]] QString dir() const { return m_dir; }
    [[nodiscard]] QString imessagePath() const;
    [[nodiscard]] QString whatsappPath() const;

    // Reads both files again and publishes both results (also when they are unchanged).
    void refresh();

signals:
    void changed();

private:
    [[nodiscard]] std::optional<WitnessRecord> decode(const QString &path) const;

    const Clock &m_clock;
    QString m_dir;
    bool m_applyStalenessGate;
    std::optional<WitnessRecord> m_imessage;
    std::optional<WitnessRecord> m_whatsapp;
    PathWatcher *m_watcher = nullptr;
};

} // namespace zarvo
