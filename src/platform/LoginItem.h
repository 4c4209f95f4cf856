#pragma once

#include <QString>

namespace zarvo {

enum class LoginItemStatus {
    NotRegistered, // no entry, or the user switched it off in the desktop's own settings
    Enabled, // the entry starts this very executable at login
    RequiresApproval, // the system holds the entry until the user approves it (not on Linux)
    NotFound, // an entry exists but no longer starts this executable (the app was moved)
};

QString toString(LoginItemStatus status);

struct [[nodiscard]] LoginItemResult {
    bool ok = true;
    QString error; // a sentence describing the failure when !ok

    static LoginItemResult success() { return { true, {} }; }
    static LoginItemResult failure(QString error) { return { false, std::move(error) }; }
};

// The application's own "open at login" entry. Calls are synchronous, main thread.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    virtual LoginItemStatus status() const = 0;
    // Creates or rewrites the entry so that it starts this executable.
    virtual LoginItemResult registerItem() = 0;
    // Removes the entry; succeeds when there was none.
    virtual LoginItemResult unregisterItem() = 0;
};

} // namespace zarvo
