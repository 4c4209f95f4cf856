#pragma once

#include <QString>

namespace zarvo {

// The two files the reports read, both where the Messages pane reads them (the storage home, so a
// demonstration home serves this tool too): the Messages database and the contacts side file
// that names its people. Tests give their own.
struct EQPaths {
    QString chatDatabase;
    QString contactsCache;

    [[nodiscard]] static EQPaths standard();
    // Both below one folder, as a test home lays them out.
    [[nodiscard]] static EQPaths below(const QString &home);
};

} // namespace zarvo
