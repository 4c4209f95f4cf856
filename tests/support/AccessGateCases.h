#pragma once

#include <cerrno>

namespace zarvo::test {

// What opening the Messages database gives, and whether a pane's access card shows for it: only
// for a database that is there but not readable by this account.
struct AccessGateCase {
    const char *name;
    int openError;
    bool shown;
};

inline constexpr AccessGateCase kAccessGateCases[] = {
    { "readable", 0, false },
    { "missing", ENOENT, false },
    { "not readable", EACCES, true },
    { "not permitted", EPERM, true },
};

} // namespace zarvo::test
