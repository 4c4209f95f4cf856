#pragma once

#include <QString>

namespace zarvo {

// Why a capture was refused. Never shown or logged: a refused capture is dropped silently.
struct AnalyticsValidationError {
    enum class Kind {
        EventNotAllowed, // event: the unknown name
        PropertyNotAllowed, // event and property: a key that is unknown or not allowed on the event
        ForbiddenProperty, // property: a key containing a forbidden word
        ForbiddenString, // property: a text value that looks sensitive
        InvalidValue, // property: a value outside the property's domain
    };

    Kind kind = Kind::InvalidValue;
    QString event;
    QString property;

    friend bool operator==(const AnalyticsValidationError &, const AnalyticsValidationError &) = default;
};

} // namespace zarvo
