#pragma once

#include "services/ChatDbAccessState.h"
#include "services/DaemonStatus.h"
#include "services/HealthChecks.h"
#include "services/WitnessRecord.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace zarvo {

struct WhatsAppConnection;

// One line of the Status card: a three-way mark (true passed, false failed, none not yet
// checked), a label and, for value rows, a value.
struct StatusRow {
    enum class Kind { check, value, invocation, readerAccess };
    Kind kind = Kind::check;
    QString label;
    QString value;
    std::optional<bool> passing;
    // Invocation and reader-access rows draw their own symbol and colour.
    QString symbol;
    QString color; // "green", "red" or "ink3"

    bool operator==(const StatusRow &) const = default;
    // What a screen reader says for the whole row.
    [[nodiscard]] QString accessibleLabel() const;
    [[nodiscard]] QVariantMap toVariant() const;
};

// The rows of the Status card, each a fixed table per state.
namespace StatusRows {

// The mark's symbol and colour for a three-way result.
[[nodiscard]] QString markSymbol(std::optional<bool> passing);
[[nodiscard]] QString markColor(std::optional<bool> passing);

// The top rows: the reader service and the WhatsApp connection ("off" while it is switched off).
[[nodiscard]] StatusRow imessageRow(const DaemonStatus &status);
[[nodiscard]] StatusRow whatsappRow(bool enabled, const WhatsAppConnection &connection);
// running passes; crash-looping and stopped fail; anything else is not yet known.
[[nodiscard]] std::optional<bool> servicePassing(const DaemonStatus &status);

// The advanced rows.
[[nodiscard]] StatusRow databaseAccessRow(ChatDbAccessState state);
[[nodiscard]] StatusRow binaryRow(const QString &label, bool passes);
[[nodiscard]] StatusRow claudeConfigRow(ClaudeConfigState state);
[[nodiscard]] StatusRow lastInvocationRow(
    const QString &label, const std::optional<WitnessRecord> &record, const QDateTime &now);
[[nodiscard]] StatusRow readerAccessRow(const std::optional<WitnessRecord> &record);

} // namespace StatusRows

} // namespace zarvo
