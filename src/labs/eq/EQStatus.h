#pragma once

#include <QDateTime>
#include <QString>

namespace zarvo {

// The state line of the screen: ready, working (with a line), done at a time, or failed (with
// a line).
struct EQStatus {
    enum class Kind { Idle, Loading, Ready, Failed };

    Kind kind = Kind::Idle;
    QString text; // Loading and Failed
    QDateTime at; // Ready

    bool operator==(const EQStatus &) const = default;

    static EQStatus idle() { return {}; }
    static EQStatus loading(QString text) { return { Kind::Loading, std::move(text), {} }; }
    static EQStatus ready(QDateTime at) { return { Kind::Ready, {}, std::move(at) }; }
    static EQStatus failed(QString text) { return { Kind::Failed, std::move(text), {} }; }

    // "Ready", the line itself, or "Updated " and the time relative to `now` in short units.
    [[nodiscard]] QString label(const QDateTime &now) const;
    [[nodiscard]] QString kindName() const;
};

} // namespace zarvo
