#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace zarvo {

// The time window of one analytics request. The two dates matter only for a custom window; for
// the other kinds they are carried along and ignored. Days and bounds follow the local calendar
// and time zone at the moment of the call.
struct TextingAnalyticsWindow {
    enum class Kind { lastMonth, pastYear, allTime, custom };

    struct Bounds {
        qint64 sinceMs = 0;
        qint64 untilMs = 0;
        bool operator==(const Bounds &) const = default;
    };

    TextingAnalyticsWindow() = default;
    TextingAnalyticsWindow(Kind windowKind, std::optional<QDateTime> start = std::nullopt,
        std::optional<QDateTime> end = std::nullopt)
        : kind(windowKind)
        , startDate(std::move(start))
        , endDate(std::move(end))
    {
    }

    Kind kind = Kind::pastYear;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;

    bool operator==(const TextingAnalyticsWindow &) const = default;

    // The window's part of a cache file name: "past-year", or "custom-2025-03-01-2025-03-31" with
    // the days in the order given ("start"/"end" for a missing one).
    [[nodiscard]] QString fileSlug() const;
    // Local midnight of the earlier day to 23:59:59.999 of the later day, in milliseconds since
    // 1970; only for a custom window with both dates.
    [[nodiscard]] std::optional<Bounds> normalizedDateBounds() const;

    // "%04d-%02d-%02d" of the local day.
    [[nodiscard]] static QString dateSlug(const QDateTime &date);
};

// The picker's labels, in its order: "Last month", "Past year", "All time", "Custom".
[[nodiscard]] QString toString(TextingAnalyticsWindow::Kind kind);
[[nodiscard]] std::optional<TextingAnalyticsWindow::Kind> textingAnalyticsWindowKindFromString(const QString &raw);

} // namespace zarvo
