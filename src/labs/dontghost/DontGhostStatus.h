#pragma once

#include <QDateTime>
#include <QString>

namespace zarvo {

// What the status card shows: ready to scan, working (with a line), done at a time, or failed
// (with a line).
struct DontGhostStatus {
    enum class Kind { Idle, Loading, Ready, Failed };

    Kind kind = Kind::Idle;
    QString text; // Loading and Failed
    QDateTime at; // Ready

    bool operator==(const DontGhostStatus &) const = default;

    static DontGhostStatus idle() { return {}; }
    static DontGhostStatus loading(QString text) { return { Kind::Loading, std::move(text), {} }; }
    static DontGhostStatus ready(QDateTime at) { return { Kind::Ready, {}, std::move(at) }; }
    static DontGhostStatus failed(QString text) { return { Kind::Failed, std::move(text), {} }; }

    // "Ready", the line itself, or "Updated " and the time relative to `now` in short units
    // ("Updated 5 min. ago"); computed at every draw so it ages.
    [[nodiscard]] QString label(const QDateTime &now) const;
    [[nodiscard]] QString kindName() const;
};

} // namespace zarvo
