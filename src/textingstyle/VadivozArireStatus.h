#pragma once

#include <QDateTime>
#include <QString>

namespace zarvo {

// What the texting style is doing or last did.
struct VadivozArireStatus {
    enum class Kind { Enhancing, Ready, Failed, Idle, Loading };

    Kind kind = Kind::Idle;
    QString text; // the step of Enhancing, the reason of Failed
    QDateTime date; // Ready: when the profiles were built or a guide revised

    bool operator==(const VadivozArireStatus &) const = default;

    static VadivozArireStatus enhancing(QString step) { return { Kind::Enhancing, std::move(step), {} }; }
    static VadivozArireStatus ready(QDateTime when) { return { Kind::Ready, {}, std::move(when) }; }
    static VadivozArireStatus failed(QString reason) { return { Kind::Failed, std::move(reason), {} }; }
    static VadivozArireStatus idle() { return {}; }

    [[nodiscard]] bool isBusy() const { return kind == Kind::Enhancing || kind == Kind::Loading; }
    // "Updated 5 min. ago" for Ready (relative to `now`), "Not generated yet", "Refreshing...",
    // or the payload text.
    [[nodiscard]] QString label(const QDateTime &now) const;
    // "enhancing", "ready", "failed", "idle" or "loading".
    [[nodiscard]] QString kindName() const;
};

} // namespace zarvo
