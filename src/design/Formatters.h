#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <memory>
#include <mutex>

namespace zarvo {

class Clock;

// The date, time, relative-time and size texts the views show, for one locale and time zone and
// read against one clock. `shared()` is the application's (system clock, the default locale as it
// is when first used, the system time zone); tests build their own.
class Formatters {
public:
    Formatters(const Clock &clock, const QLocale &locale, const QTimeZone &zone);
    ~Formatters();
    Formatters(const Formatters &) = delete;
    Formatters &operator=(const Formatters &) = delete;

    static Formatters &shared();

    // "Mar 5, 3:07 PM": abbreviated month, day, 12-hour clock with minutes and the AM/PM marker.
    [[nodiscard]] QString monthDayTime(const QDateTime &date) const;
    // The locale's medium date ("Mar 5, 2026" in US English).
    [[nodiscard]] QString mediumDate(const QDateTime &date) const;
    // The locale's short time ("3:07 PM" in US English).
    [[nodiscard]] QString shortTime(const QDateTime &date) const;
    // The medium date and the short time joined by " at ", with "Today", "Yesterday" or
    // "Tomorrow" in place of the date for those days of `now` in this time zone: "Today at
    // 3:07 PM", "Mar 5, 2026 at 3:07 PM". Empty for an invalid date.
    [[nodiscard]] QString dayAndTime(const QDateTime &date, const QDateTime &now) const;
    // The same against the clock's now.
    [[nodiscard]] QString dayAndTime(const QDateTime &date) const;
    // "5 min. ago", "in 2 hr." seen from `now`; empty for an invalid date.
    [[nodiscard]] QString relative(const QDateTime &date, const QDateTime &now) const;
    // The same against the clock's now.
    [[nodiscard]] QString relative(const QDateTime &date) const;
    // A file size in decimal units: "512 bytes", "1 byte", "12 KB", "1.2 MB", "1.25 GB".
    [[nodiscard]] QString byteCount(qint64 bytes) const;

    // The text of a date-and-time field: both parts give monthDayTime, the date alone the medium
    // date, the time alone (or neither) the short time.
    [[nodiscard]] QString dateTimeField(const QDateTime &date, bool showsDate, bool showsTime) const;

    [[nodiscard]] const QLocale &locale() const { return m_locale; }
    [[nodiscard]] const QTimeZone &zone() const { return m_zone; }

private:
    struct Icu;
    const Clock &m_clock;
    QLocale m_locale;
    QTimeZone m_zone;
    // Opened on first use: loading the locale's calendar data is not a start-up's business.
    const Icu &icu() const;
    mutable std::once_flag m_icuOpened;
    mutable std::unique_ptr<Icu> m_icu;
};

} // namespace zarvo
