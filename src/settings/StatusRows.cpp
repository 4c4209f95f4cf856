/*
 * Turns service, database, configuration and invocation states into rows of one shape, and those
 * rows into maps for the view. A builder fixes the label, value and mark; toVariant() then takes
 * the symbol and colour from the mark unless the row brings its own. Rows hold finished text, so a
 * changed state or a later time shows only once the row is built again.
 */
#include "settings/StatusRows.h"

#include "core/RelativeDatePhrase.h"
#include "platform/PlatformWording.h"
#include "settings/MessagingStatus.h"

namespace zarvo {

QString StatusRow::accessibleLabel() const
{
    // A check row has no value, so its mark is spoken: "Claude Desktop not detected, not yet
    // checked". The other kinds speak the value and leave the mark out, as in "WhatsApp: off".
    if (kind == Kind::check) {
        const QString mark = passing ? (*passing ? QStringLiteral("passed") : QStringLiteral("failed"))
                                     : QStringLiteral("not yet checked");
        return label + QStringLiteral(", ") + mark;
    }
    return label + QStringLiteral(": ") + value;
}

QVariantMap StatusRow::toVariant() const
{
    // Indexed by the number of the kind, so the words must keep the order of StatusRow::Kind, and
    // a new kind needs its word here.
    static const char *const kinds[] = { "check", "value", "invocation", "readerAccess" };
    QVariantMap map;
    map.insert(QStringLiteral("kind"), QString::fromLatin1(kinds[int(kind)]));
    map.insert(QStringLiteral("label"), label);
    map.insert(QStringLiteral("value"), value);
    map.insert(QStringLiteral("mark"),
        passing ? (*passing ? QStringLiteral("passed") : QStringLiteral("failed")) : QStringLiteral("neutral"));
    // The row's own symbol and colour win. An invocation row has no pass or fail, yet shows a
    // green clock; from its mark alone it would get the dotted grey circle.
    map.insert(QStringLiteral("symbol"), symbol.isEmpty() ? StatusRows::markSymbol(passing) : symbol);
    map.insert(QStringLiteral("color"), color.isEmpty() ? StatusRows::markColor(passing) : color);
    // Only a passing value row has its value in green. A failed one keeps the neutral ink, and its
    // red appears in the mark alone.
    map.insert(QStringLiteral("valueColor"),
        kind == Kind::value && passing.value_or(false) ? QStringLiteral("green") : QStringLiteral("ink3"));
    map.insert(QStringLiteral("accessibleLabel"), accessibleLabel());
    return map;
}

namespace StatusRows {

namespace {
const QString kNoRecord = QStringLiteral("no record yet");

StatusRow valueRow(QString label, QString value, std::optional<bool> passing)
{
    // The braces fill the fields by position. Symbol and colour are both strings, so swapping
    // those two fields in the struct would still compile and mix them up. Left empty here, they
    // follow the mark.
    return { StatusRow::Kind::value, std::move(label), std::move(value), passing, {}, {} };
}
} // namespace

QString markSymbol(std::optional<bool> passing)
{
    // Unset is tested first because reading an empty optional is undefined; a stored false is a
    // failure, not a missing result.
    if (!passing)
        return QStringLiteral("circle.dotted");
    return *passing ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle.fill");
}

QString markColor(std::optional<bool> passing)
{
    if (!passing)
        return QStringLiteral("ink3");
    return *passing ? QStringLiteral("green") : QStringLiteral("red");
}

std::optional<bool> servicePassing(const DaemonStatus &status)
{
    switch (status.kind) {
    case DaemonStatus::Kind::running:
        return true;
    case DaemonStatus::Kind::crashLooping:
    case DaemonStatus::Kind::stopped:
        return false;
    // A kind not listed above gets the neutral mark, so a new one shows neither success nor
    // failure until it is placed here.
    default:
        return std::nullopt;
    }
}

StatusRow imessageRow(const DaemonStatus &status)
{
    QString value = MessagingStatus::imessageDaemonLabel(status);
    // The row already names the transport, so "Reader service: X" is cut to "X". The text must
    // match the label's prefix exactly; otherwise the label stays whole.
    value.remove(QStringLiteral("Reader service: "));
    return valueRow(QStringLiteral("iMessage"), value, servicePassing(status));
}

StatusRow whatsappRow(bool enabled, const WhatsAppConnection &connection)
{
    // Tested before the connection is looked at, so an old failure cannot put a red mark on a
    // transport that is off.
    if (!enabled)
        return valueRow(QStringLiteral("WhatsApp"), QStringLiteral("off"), std::nullopt);
    return valueRow(
        QStringLiteral("WhatsApp"), MessagingStatus::connectionLabel(connection), servicePassing(connection.status));
}

StatusRow databaseAccessRow(ChatDbAccessState state)
{
    const QString label = PlatformWording::databaseAccessStatusLabel();
    switch (state) {
    case ChatDbAccessState::ok:
        return valueRow(label, QStringLiteral("granted"), true);
    case ChatDbAccessState::permissionDenied:
        return valueRow(label, QStringLiteral("not granted"), false);
    case ChatDbAccessState::notFound:
        return valueRow(label, QStringLiteral("no Messages DB"), std::nullopt);
    // Leaves the switch for the shared return below. Without a default branch, the compiler can
    // warn when a new state is not handled.
    case ChatDbAccessState::unknown:
        break;
    }
    return valueRow(label, QStringLiteral("unknown"), std::nullopt);
}

StatusRow binaryRow(const QString &label, bool passes)
{
    return { StatusRow::Kind::check, label, {}, passes, {}, {} };
}

StatusRow claudeConfigRow(ClaudeConfigState state)
{
    switch (state) {
    case ClaudeConfigState::found:
        return binaryRow(QStringLiteral("Claude Desktop config references this app"), true);
    case ClaudeConfigState::notFound:
        return binaryRow(QStringLiteral("Claude Desktop config doesn't reference this app"), false);
    case ClaudeConfigState::fileAbsent:
        // Built by hand because binaryRow() takes a plain bool and cannot express the unset mark.
        return { StatusRow::Kind::check, QStringLiteral("Claude Desktop not detected"), {}, std::nullopt, {}, {} };
    case ClaudeConfigState::parseError:
        break;
    }
    return binaryRow(QStringLiteral("Claude Desktop config can't be parsed"), false);
}

StatusRow lastInvocationRow(const QString &label, const std::optional<WitnessRecord> &record, const QDateTime &now)
{
    if (!record)
        return { StatusRow::Kind::invocation, label, kNoRecord, std::nullopt, QStringLiteral("circle.dotted"),
            QStringLiteral("ink3") };
    // The phrase is relative to the caller's now, and any record counts, however old: age changes
    // the wording, not the green.
    return { StatusRow::Kind::invocation, label, RelativeDatePhrase::shortPhrase(record->ts, now), std::nullopt,
        QStringLiteral("clock"), QStringLiteral("green") };
}

StatusRow readerAccessRow(const std::optional<WitnessRecord> &record)
{
    // Begins as the "no record yet" row, and each state below changes only what differs. passing
    // stays unset even for granted or denied, so the result shows in the value, symbol and colour,
    // while the map's mark reads "neutral".
    StatusRow row { StatusRow::Kind::readerAccess, PlatformWording::readerServiceDatabaseAccessLabel(), kNoRecord,
        std::nullopt, QStringLiteral("circle.dotted"), QStringLiteral("ink3") };
    // A record that says nothing about database access reads the same as no record.
    if (!record || !record->chatDbAccess)
        return row;
    switch (*record->chatDbAccess) {
    case ChatDbAccessState::ok:
        row.value = QStringLiteral("granted");
        row.symbol = QStringLiteral("checkmark.circle.fill");
        row.color = QStringLiteral("green");
        break;
    case ChatDbAccessState::permissionDenied:
        row.value = PlatformWording::readerServiceDatabaseDeniedValue();
        row.symbol = QStringLiteral("xmark.circle.fill");
        row.color = QStringLiteral("red");
        break;
    // Only the value changes here and for unknown; the dotted circle and neutral ink stay.
    case ChatDbAccessState::notFound:
        row.value = QStringLiteral("no Messages DB");
        break;
    case ChatDbAccessState::unknown:
        row.value = QStringLiteral("unknown");
        break;
    }
    return row;
}

} // namespace StatusRows

} // namespace zarvo
