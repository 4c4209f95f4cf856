#pragma once

#include <QString>

namespace zarvo {

// The toolbar's status line while a share or export runs and shortly after it ends.
struct ChatterfoldPreviewNativeStatus {
    enum class Kind { idle, working, success, failed };
    Kind kind = Kind::idle;
    QString text;

    bool operator==(const ChatterfoldPreviewNativeStatus &) const = default;
    static ChatterfoldPreviewNativeStatus idle() { return {}; }
    static ChatterfoldPreviewNativeStatus working(QString text) { return { Kind::working, std::move(text) }; }
    static ChatterfoldPreviewNativeStatus success(QString text) { return { Kind::success, std::move(text) }; }
    static ChatterfoldPreviewNativeStatus failed(QString text) { return { Kind::failed, std::move(text) }; }
};

} // namespace zarvo
