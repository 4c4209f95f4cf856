/*
 * Turns dates and byte counts into display text. Absolute dates go through three ICU formatters
 * that are opened together on the first request and then kept; each date method picks one and
 * hands it to a common helper, which gives empty text for an invalid date or a formatter that
 * failed to open. Relative phrases and day words are worked out against a `now`, which the shorter
 * overloads read from the clock. Byte counts need no ICU, only the locale's number formatting.
 */
#include "design/Formatters.h"

#include "core/Clock.h"
#include "core/LocaleTime.h"
#include "core/RelativeDatePhrase.h"
#include "core/SystemClock.h"

#include <unicode/udat.h>
#include <unicode/ustring.h>

#include <cmath>

namespace zarvo {

namespace {

struct DateFormatCloser {
    void operator()(UDateFormat *f) const
    {
        if (f)
            udat_close(f);
    }
};
using DateFormatPtr = std::unique_ptr<UDateFormat, DateFormatCloser>;

// A given pattern wins over the two styles, because ICU reads a pattern only when both styles are
// UDAT_PATTERN. A null result means ICU refused, and format() turns that into empty text.
DateFormatPtr openFormat(UDateFormatStyle time, UDateFormatStyle date, const QLocale &locale,
    const QTimeZone &zone, const QString &pattern = {})
{
    // The C locale would give the root locale's 24-hour times beside pickers that show AM and PM.
    const QByteArray localeName = LocaleTime::readable(locale).name().toLatin1();
    const QString zoneId = QString::fromLatin1(zone.isValid() ? zone.id() : QByteArray("UTC"));
    UErrorCode status = U_ZERO_ERROR;
    UDateFormat *f = nullptr;
    if (pattern.isEmpty()) {
        f = udat_open(time, date, localeName.constData(), reinterpret_cast<const UChar *>(zoneId.utf16()),
            int32_t(zoneId.size()), nullptr, 0, &status);
    } else {
        f = udat_open(UDAT_PATTERN, UDAT_PATTERN, localeName.constData(),
            reinterpret_cast<const UChar *>(zoneId.utf16()), int32_t(zoneId.size()),
            reinterpret_cast<const UChar *>(pattern.utf16()), int32_t(pattern.size()), &status);
    }
    // U_FAILURE ignores ICU warnings, such as falling back to a parent locale's data, so a
    // formatter opened with one is kept.
    if (U_FAILURE(status)) {
        if (f)
            udat_close(f);
        return nullptr;
    }
    return DateFormatPtr(f);
}

QString format(UDateFormat *f, const QDateTime &date)
{
    if (!f || !date.isValid())
        return {};
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    // ICU takes milliseconds since the epoch and applies the formatter's own zone, so the zone
    // carried by `date` has no effect. A text longer than the buffer reports an overflow error and
    // ends as empty text, not a cut one.
    const int32_t n = udat_format(f, UDate(date.toMSecsSinceEpoch()), buffer, 128, nullptr, &status);
    if (U_FAILURE(status))
        return {};
    QString s = QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), qMin<int32_t>(n, 128));
    // Newer locale data puts narrow or plain no-break spaces before the day period; the views use
    // plain spaces throughout.
    s.replace(QChar(0x202F), QLatin1Char(' '));
    s.replace(QChar(0x00A0), QLatin1Char(' '));
    return s;
}

} // namespace

struct Formatters::Icu {
    DateFormatPtr monthDayTime;
    DateFormatPtr mediumDate;
    DateFormatPtr shortTime;
};

Formatters::Formatters(const Clock &clock, const QLocale &locale, const QTimeZone &zone)
    : m_clock(clock)
    , m_locale(locale)
    , m_zone(zone)
{
}

const Formatters::Icu &Formatters::icu() const
{
    // Threads that arrive during the first call wait here until all three formatters are open. A
    // formatter that failed stays null and is not tried again.
    std::call_once(m_icuOpened, [this] {
        auto icu = std::make_unique<Icu>();
        icu->monthDayTime
            = openFormat(UDAT_PATTERN, UDAT_PATTERN, m_locale, m_zone, QStringLiteral("MMM d, h:mm a"));
        icu->mediumDate = openFormat(UDAT_NONE, UDAT_MEDIUM, m_locale, m_zone);
        icu->shortTime = openFormat(UDAT_SHORT, UDAT_NONE, m_locale, m_zone);
        m_icu = std::move(icu);
    });
    return *m_icu;
}

// Defined here, where Icu is a complete type, because the unique_ptr has to delete one.
Formatters::~Formatters() = default;

Formatters &Formatters::shared()
{
    // Declared before the formatters, which keep a reference to it: statics are destroyed in
    // reverse order, so the clock outlives them.
    static SystemClock clock;
    static Formatters formatters(clock, QLocale(), QTimeZone::systemTimeZone());
    return formatters;
}

QString Formatters::monthDayTime(const QDateTime &date) const
{
    return format(icu().monthDayTime.get(), date);
}

QString Formatters::mediumDate(const QDateTime &date) const
{
    return format(icu().mediumDate.get(), date);
}

QString Formatters::shortTime(const QDateTime &date) const
{
    return format(icu().shortTime.get(), date);
}

QString Formatters::relative(const QDateTime &date, const QDateTime &now) const
{
    if (!date.isValid())
        return {};
    return RelativeDatePhrase::shortPhrase(date, now);
}

QString Formatters::relative(const QDateTime &date) const
{
    return relative(date, m_clock.now());
}

QString Formatters::dayAndTime(const QDateTime &date, const QDateTime &now) const
{
    if (!date.isValid())
        return {};
    // Both moments are moved to this object's zone before the day is taken, so midnight there
    // decides. At 00:30, a date of 23:30 is "Yesterday" although only an hour has passed.
    const QDate day = date.toTimeZone(m_zone).date();
    const QDate today = now.toTimeZone(m_zone).date();
    QString dayText;
    if (day == today)
        dayText = QStringLiteral("Today");
    else if (day == today.addDays(-1))
        dayText = QStringLiteral("Yesterday");
    else if (day == today.addDays(1))
        dayText = QStringLiteral("Tomorrow");
    else
        dayText = mediumDate(date);
    return dayText + QStringLiteral(" at ") + shortTime(date);
}

QString Formatters::dayAndTime(const QDateTime &date) const
{
    return dayAndTime(date, m_clock.now());
}

QString Formatters::byteCount(qint64 bytes) const
{
    if (bytes < 0)
        bytes = 0;
    if (bytes < 1000)
        return bytes == 1 ? QStringLiteral("1 byte") : QString::number(bytes) + QStringLiteral(" bytes");
    struct Unit {
        const char *name;
        double size;
        int decimals;
    };
    // Kept in ascending size: the loop below keeps the last unit that fits, and the rounding step
    // moves on to the next entry.
    static const Unit units[]
        = { { "KB", 1e3, 0 }, { "MB", 1e6, 1 }, { "GB", 1e9, 2 }, { "TB", 1e12, 2 }, { "PB", 1e15, 2 } };
    const Unit *unit = &units[0];
    for (const Unit &u : units) {
        if (double(bytes) >= u.size)
            unit = &u;
    }
    double value = double(bytes) / unit->size;
    const double scale = std::pow(10.0, unit->decimals);
    value = std::round(value * scale) / scale;
    // Rounding up may reach the next unit (999,999 bytes is "1 MB", not "1000 KB").
    if (value >= 1000 && unit != &units[std::size(units) - 1]) {
        // The value is computed again from the bytes with the new unit's decimals. 999,960,000
        // bytes round to 1000.0 MB, so they become 0.99996 GB, which rounds to "1 GB". Petabytes
        // have no next unit and may show 1000 or more.
        ++unit;
        value = std::round(double(bytes) / unit->size * std::pow(10.0, unit->decimals))
            / std::pow(10.0, unit->decimals);
    }
    QString number = m_locale.toString(value, 'f', unit->decimals);
    // Only texts with decimals lose trailing zeros; without this test 10,000 bytes would shrink
    // from "10 KB" to "1 KB". For 2,000,000 bytes "2.0" becomes "2." and then "2", the separator
    // stopping the loop before it reaches whole digits.
    if (unit->decimals > 0) {
        const QString zero = m_locale.zeroDigit();
        while (number.endsWith(zero))
            number.chop(zero.size());
        if (number.endsWith(m_locale.decimalPoint()))
            number.chop(m_locale.decimalPoint().size());
    }
    return number + QLatin1Char(' ') + QLatin1String(unit->name);
}

QString Formatters::dateTimeField(const QDateTime &date, bool showsDate, bool showsTime) const
{
    if (showsDate && showsTime)
        return monthDayTime(date);
    if (showsDate)
        return mediumDate(date);
    return shortTime(date);
}

} // namespace zarvo
