#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace zarvo {

// What is fixed between the application and the recap engine: its command line, what its exit
// statuses mean, the marker it writes on standard error when the Messages database cannot be
// opened, and the failure sentences the user sees for each.
namespace ChatterfoldEngineContract {

inline constexpr const char *kPageFileName = "chatterfold.html";
inline constexpr const char *kChatDbMarker = "chatdb_open_failed";
inline constexpr int kDatabaseUnreadableStatus = 3;
inline constexpr const char *kMissingEngineText = "The Chatterfold engine isn't bundled in this build yet.";
inline constexpr const char *kStartFailurePrefix = "Couldn't start the Chatterfold engine: ";
inline constexpr const char *kTimeoutText = "The Chatterfold engine took too long and was stopped.";

// A run that failed: the sentence, whether the database could not be opened, and the analytics
// error category of the failure.
struct Failure {
    QString message;
    bool fdaMissing = false;
    QString errorCategory;

    bool operator==(const Failure &) const = default;
};

// "--out" and the page path; "--no-people" as a third argument when names are left out.
[[nodiscard]] QStringList arguments(const QString &pagePath, bool includeNames);

// How a run that started and ended by itself went: none for success (status 0). A status of 3,
// or any other failing status with the marker seen on standard error, means the engine could
// not open the Messages database. A run ended by a signal has no status of its own and reads as
// -1.
[[nodiscard]] std::optional<Failure> failureFor(int exitStatus, bool markerSeen);

// The failure of a run that could not be started, with the system's description.
[[nodiscard]] Failure startFailure(const QString &description);
// The failure of a run stopped by its watchdog.
[[nodiscard]] Failure timeoutFailure();

} // namespace ChatterfoldEngineContract
} // namespace zarvo
