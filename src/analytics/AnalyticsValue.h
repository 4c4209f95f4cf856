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
        return AnalyticsValue(Payload(std::move(text)));
    }
    [[nodiscard]] static AnalyticsValue integer(qint64 value) { return AnalyticsValue(Payload(value)); }
    [[nodiscard]] static AnalyticsValue boolean(bool value) { return AnalyticsValue(Payload(value)); }
    [[nodiscard]] static AnalyticsValue floating(double value) { return AnalyticsValue(Payload(value)); }

    [[nodiscard]] const Payload &payload() const { return m_payload; }
    [[nodiscard]] const QString *text() const { return std::get_if<QString>(&m_payload); }
    [[nodiscard]] const bool *flag() const { return std::get_if<bool>(&m_payload); }

    friend bool operator==(const AnalyticsValue &, const AnalyticsValue &) = default;

private:
    explicit AnalyticsValue(Payload payload)
        : m_payload(std::move(payload))
    {
    }
    Payload m_payload;
};

} // namespace zarvo
