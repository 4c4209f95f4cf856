#include "core/IsoDate.h"

namespace zarvo::IsoDate {

namespace {

// Reads the text one ASCII character at a time; works the same over UTF-16 and UTF-8 input,
// since any character outside ASCII is a rejection anyway.
template <typename View> class Cursor {
public:
    explicit Cursor(View text)
        : m_text(text)
    {
    }

    bool atEnd() const { return m_pos == static_cast<qsizetype>(m_text.size()); }

    // The next character if it is ASCII, else 0 (which matches nothing below).
    char peek() const
    {
        if (atEnd())
            return 0;
        const char32_t c = code(m_text[m_pos]);
        return c < 0x80 ? static_cast<char>(c) : 0;
    }

    bool literal(char expected)
    {
        if (peek() != expected)
            return false;
        ++m_pos;
        return true;
    }

    // Exactly `count` ASCII digits.
    std::optional<int> digits(int count)
    {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = peek();
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + (c - '0');
            ++m_pos;
        }
        return value;
    }

    // One or more digits, at most `maxCount`; returns the value scaled to `maxCount` digits.
    std::optional<qint64> fraction(int maxCount)
    {
        qint64 value = 0;
        int count = 0;
        for (char c = peek(); c >= '0' && c <= '9'; c = peek()) {
            if (++count > maxCount)
                return std::nullopt;
            value = value * 10 + (c - '0');
            ++m_pos;
        }
        if (count == 0)
            return std::nullopt;
        for (; count < maxCount; ++count)
            value *= 10;
        return value;
    }

private:
    static char32_t code(QChar c) { return c.unicode(); }
    static char32_t code(char c) { return static_cast<unsigned char>(c); }

    View m_text;
    qsizetype m_pos = 0;
};

constexpr int kFractionDigits = 9;
constexpr qint64 kNanosPerMilli = 1'000'000;
constexpr qint64 kJulianDayOf1970 = 2440588; // QDate(1970, 1, 1).toJulianDay()

// Milliseconds since 1970 of `seconds` plus `nanos` (0 <= nanos < 1e9), rounded to the nearest
// millisecond with halves away from zero.
qint64 roundedMSecs(qint64 seconds, qint64 nanos)
{
    const qint64 base = seconds * 1000;
    if (seconds >= 0)
        return base + (nanos + kNanosPerMilli / 2) / kNanosPerMilli;
    // The instant is negative: a half rounds down, towards the earlier millisecond.
    const qint64 shifted = nanos - kNanosPerMilli / 2;
    return base + (shifted <= 0 ? shifted / kNanosPerMilli : (shifted + kNanosPerMilli - 1) / kNanosPerMilli);
}

template <typename View> std::optional<qint64> parseToMSecs(View text)
{
    Cursor<View> in(text);
    const auto year = in.digits(4);
    if (!year || !in.literal('-'))
        return std::nullopt;
    const auto month = in.digits(2);
    if (!month || !in.literal('-'))
        return std::nullopt;
    const auto day = in.digits(2);
    if (!day || !in.literal('T'))
        return std::nullopt;
    const auto hour = in.digits(2);
    if (!hour || !in.literal(':'))
        return std::nullopt;
    const auto minute = in.digits(2);
    if (!minute || !in.literal(':'))
        return std::nullopt;
    const auto second = in.digits(2);
    if (!second)
        return std::nullopt;

    qint64 nanos = 0;
    if (in.literal('.')) {
        const auto fraction = in.fraction(kFractionDigits);
        if (!fraction)
            return std::nullopt;
        nanos = *fraction;
    }

    int offsetSeconds = 0;
    if (!in.literal('Z')) {
        int sign = 0;
        if (in.literal('+'))
            sign = 1;
        else if (in.literal('-'))
            sign = -1;
        else
            return std::nullopt;
        const auto offsetHour = in.digits(2);
        if (!offsetHour || !in.literal(':'))
            return std::nullopt;
        const auto offsetMinute = in.digits(2);
        if (!offsetMinute || *offsetHour > 23 || *offsetMinute > 59)
            return std::nullopt;
        offsetSeconds = sign * (*offsetHour * 3600 + *offsetMinute * 60);
    }
    if (!in.atEnd())
        return std::nullopt;

    if (*year < 1 || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    const QDate date(*year, *month, *day); // invalid for month 13, 30 February, ...
    if (!date.isValid())
        return std::nullopt;

    // Counted from the day number, as a date-time in UTC counts them, without a time zone to
    // look up for every text read.
    const qint64 seconds = (date.toJulianDay() - kJulianDayOf1970) * 86400 + *hour * 3600 + *minute * 60 + *second;
    return roundedMSecs(seconds - offsetSeconds, nanos);
}

} // namespace

std::optional<qint64> parseMSecsSinceEpoch(QStringView text)
{
    return parseToMSecs(text);
}

std::optional<QDateTime> parse(QStringView text)
{
    const auto msecs = parseToMSecs(text);
    if (!msecs)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*msecs, Qt::UTC);
}

std::optional<QDateTime> parse(std::string_view utf8)
{
    const auto msecs = parseToMSecs(utf8);
    if (!msecs)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*msecs, Qt::UTC);
}

QString format(const QDateTime &when, Precision precision)
{
    if (!when.isValid())
        return {};
    const QDateTime utc = when.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    if (date.year() < 1 || date.year() > 9999)
        return {};
    QString text = QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", date.year(), date.month(), date.day(),
        time.hour(), time.minute(), time.second());
    if (precision == Precision::Milliseconds)
        text += QString::asprintf(".%03d", time.msec());
    text += QLatin1Char('Z');
    return text;
}

} // namespace zarvo::IsoDate
