#pragma once

#include <QString>

namespace zarvo {

// Why a classification of the AI first pass gave no decisions, with the status line it shows.
struct WorkPersonalClassifierError {
    enum class Kind {
        Api, // the vendor refused: its own message, or the vendor's fallback text
        InvalidResponse, // the reply could not be read
        Failed, // the request or the reply's JSON failed otherwise: its description
    };
    Kind kind = Kind::InvalidResponse;
    QString message;

    bool operator==(const WorkPersonalClassifierError &) const = default;

    static WorkPersonalClassifierError api(QString text) { return { Kind::Api, std::move(text) }; }
    static WorkPersonalClassifierError invalidResponse() { return { Kind::InvalidResponse, {} }; }
    static WorkPersonalClassifierError failed(QString text) { return { Kind::Failed, std::move(text) }; }

    [[nodiscard]] QString statusText() const
    {
        switch (kind) {
        case Kind::Api:
            return message;
        case Kind::InvalidResponse:
            return QStringLiteral("The classifier response could not be read.");
        case Kind::Failed:
            return QStringLiteral("AI refinement failed: ") + message;
        }
        return message;
    }
};

} // namespace zarvo
