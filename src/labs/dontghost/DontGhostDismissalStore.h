#pragma once

#include "labs/dontghost/DontGhostSuggestion.h"

#include <QMap>
#include <QString>

namespace zarvo {

// The dismissed threads: decimal thread number to the date text of its last message when the
// user dismissed it. A thread stays hidden while its last message is still that one. Any
// failure to read gives an empty map; write failures are silent.
struct DontGhostDismissalStore {
    QString url;

    [[nodiscard]] QMap<QString, QString> load() const;
    void save(const QMap<QString, QString> &dismissals) const;
    // Reads the file afresh.
    [[nodiscard]] bool isDismissed(const DontGhostSuggestion &suggestion) const;
    [[nodiscard]] static bool isDismissed(
        const DontGhostSuggestion &suggestion, const QMap<QString, QString> &dismissals);
};

} // namespace zarvo
