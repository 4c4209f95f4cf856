#pragma once

#include <QString>
#include <variant>

namespace zarvo {

// The value a caller attaches to an analytics property: a text, a signed 64-bit integer, a
// boolean or a floating-point number. The capture rules accept only fixed texts and, for a few
// properties, booleans; numbers are never accepted.
class AnalyticsValue {
public:
    using Payload = std::variant<QString, qint64, bool, double>;

    [[nodiscard]] static AnalyticsValue string(QString text)
    {
        return AnalyticsValue(std::in_place_type<QString>, std::move(text));
    }
    [[nodiscard]] static AnalyticsValue integer(qint64 value) { return AnalyticsValue(std::in_place_type<qint64>, value); }
    [[nodiscard]] static AnalyticsValue boolean(bool value) { return AnalyticsValue(std::in_place_type<bool>, value); }
    [[nodiscard]] static AnalyticsValue floating(double value) { return AnalyticsValue(std::in_place_type<double>, value); }

    [[nodiscard]] const Payload &payload() const { return m_payload; }
    [[nodiscard]] const QString *text() const { return std::get_if<QString>(&m_payload); }
    [[nodiscard]] const bool *flag() const { return std::get_if<bool>(&m_payload); }

    friend bool operator==(const AnalyticsValue &, const AnalyticsValue &) = default;

private:
    // Built in place: moving a whole variant here makes GCC 12 under the sanitizers warn that
    // the text may be used uninitialised, which is not so.
    template <typename T>
    AnalyticsValue(std::in_place_type_t<T> type, T value)
        : m_payload(type, std::move(value))
    {
    }
    Payload m_payload;
};

} // namespace zarvo
