#pragma once

#include "conversations/RecentComposeThread.h"
#include "models/Platform.h"
#include "workpersonal/WorkPersonalPersonLabel.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

namespace zarvo {

// The Work/Personal filter's switch and the label of every sorted person, as kept in
// "<home>/.orrin-mcp/work-personal.json".
//
// This store reads the file and never writes it. A missing file means the filter is off and
// nobody is labelled. A file that cannot be read or is not a valid Work/Personal file gives the
// same defaults in memory, is left exactly as it is, and is reported through lastError. The whole
// file is checked (every required key and its type, a mode of "basic" or "pro", the shape of
// every label, suggestion, schedule and last-run record), so a file this store accepts is one
// the application can also write back without loss.
//
// Main thread only.
class WorkPersonalStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)

public:
    static constexpr const char *kFileName = "work-personal.json";
    static constexpr qint64 kMaxFileBytes = 8LL * 1024 * 1024;

    // Reads the file below the given home folder, else below the storage home.
    explicit WorkPersonalStore(std::optional<QString> homeOverride = std::nullopt, QObject *parent = nullptr);

    [[nodiscard]] QString file() const { return m_file; }

    // The Work/Personal filter is switched on.
    [[nodiscard]] bool enabled() const { return m_enabled; }
    // Person key (WorkPersonalKeys::personKey) to that person's label.
    [[nodiscard]] const QHash<QString, WorkPersonalPersonLabel> &personLabels() const
    {
        return m_personLabels;
    }

    // The stored label of a person; Unknown when there is none.
    [[nodiscard]] WorkPersonalLabel personLabel(Platform platform, const QString &handle) const;
    [[nodiscard]] WorkPersonalLabel personLabel(const RecentComposeThread &thread) const;

    // Why the file could not be used at the last read; none when it was read or is missing.
    [[nodiscard]] const std::optional<QString> &lastError() const { return m_lastError; }
    [[nodiscard]] QString lastErrorText() const { return m_lastError.value_or(QString()); }

    // Reads the file again and publishes what it gives.
    void reload();

signals:
    void enabledChanged();
    void personLabelsChanged();
    void lastErrorChanged();

private:
    QString m_file;
    bool m_enabled = false;
    QHash<QString, WorkPersonalPersonLabel> m_personLabels;
    std::optional<QString> m_lastError;
};

} // namespace zarvo
