#pragma once

#include <QString>

namespace zarvo {

// The two files the reports read: the Messages database where the Messages pane reads it (the
// storage home, so a demonstration home serves this tool too) and the contacts side file the
// address-book export writes into the real home. Tests give their own.
struct EQPaths {
    QString chatDatabase;
    QString contactsCache;

    [[nodiscard]] static EQPaths standard();
    // Both below one folder, as a test home lays them out.
    [[nodiscard]] static EQPaths below(const QString &home);
};

} // namespace zarvo
