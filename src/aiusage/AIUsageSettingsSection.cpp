/*
 * Turns the ledger's database into strings, flags and row lists that a settings page can bind to,
 * and turns typed text and button presses back into edits of the ledger or the model preferences.
 * Spending figures start from summary(), so they follow one definition of the month. When the
 * ledger reports a change, ledgerChanged() emits changed() and the bound properties are read
 * again. The cap field is the one piece of state: setCapText() holds what is typed, commitCap()
 * parses and stores it, and syncCapText() puts the stored cap back. The static functions at the
 * end only format or parse their arguments.
 */
#include "aiusage/AIUsageSettingsSection.h"

#include "aiusage/AIUsageLedger.h"
#include "preferences/AILabDisplayName.h"
#include "preferences/AIUsageEstimate.h"
#include "preferences/LabModelPreferences.h"

#include <QStringList>
#include <QVariantMap>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace zarvo {

namespace {

// Words for display, not the stored ones: a refused call reads "blocked" here but
// "blocked_by_budget" in toString(). An answered call gives an empty string, so ordinary rows
// carry no status word.
QString statusWord(AIUsageStatus status)
{
    switch (status) {
    case AIUsageStatus::Ok:
        return {};
    case AIUsageStatus::Error:
        return QStringLiteral("error");
    case AIUsageStatus::Cancelled:
        return QStringLiteral("cancelled");
    case AIUsageStatus::BlockedByBudget:
        return QStringLiteral("blocked");
    }
    return {};
}

// strtod in the C locale, whatever the process locale says.
std::optional<double> parseCDouble(const QByteArray &text)
{
    // Created once and kept for the life of the process. Under a process locale with a decimal
    // comma, plain strtod would stop at the dot in "12.50" and give 12.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    // Without this test an empty text would pass the end check below, since nothing is consumed
    // and nothing is left over, and would come back as 0.
    if (text.isEmpty())
        return std::nullopt;
    char *end = nullptr;
    const double value = strtod_l(text.constData(), &end, cLocale);
    // The number must use up the whole text: "12abc" stops after two characters and is refused.
    if (end != text.constData() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

// Neither the ledger nor the preferences are owned, and both must outlive this object. m_lastCap
// starts at the stored cap, so the first ledger change is not mistaken for a new cap.
AIUsageSettingsSection::AIUsageSettingsSection(
    AIUsageLedger &ledger, LabModelPreferences *preferences, UseModel useModel, QObject *parent)
    : QObject(parent)
    , m_ledger(ledger)
    , m_preferences(preferences)
    , m_useModel(std::move(useModel))
    , m_lastCap(ledger.database().budget.monthlyCapUSD)
{
    connect(&m_ledger, &AIUsageLedger::databaseChanged, this, &AIUsageSettingsSection::ledgerChanged);
    syncCapText();
}

void AIUsageSettingsSection::ledgerChanged()
{
    const std::optional<double> cap = m_ledger.database().budget.monthlyCapUSD;
    // The field is rewritten only when the cap itself has changed. Otherwise each newly recorded
    // call would wipe out an amount that the user is still typing.
    if (cap != m_lastCap) {
        m_lastCap = cap;
        syncCapText();
    }
    emit changed();
}

// Walks the whole event list on each call and caches nothing, so code that needs several figures
// should keep the result, as caveat() does. The clock and time zone are the ledger's own, not the
// system's.
AIUsageMonthSummary AIUsageSettingsSection::summary() const
{
    return AIUsageSummary::monthToDate(m_ledger.database().events, m_ledger.now(), m_ledger.timeZone());
}

// Labs without a selected model or without a cheaper alternative are left out, so a position in
// this list is not a position in kAllAILabs. useSuggestion() takes its index from this list.
QList<AIUsageSettingsSection::Downgrade> AIUsageSettingsSection::downgradeSuggestions() const
{
    QList<Downgrade> hints;
    if (!m_preferences)
        return hints;
    for (AILab lab : kAllAILabs) {
        const std::optional<LabModelSelection> selection = m_preferences->clientSelection(lab);
        if (!selection)
            continue;
        const auto cheaper = AIUsageEstimate::cheaperAlternative(lab, selection->provider, selection->modelID);
        if (!cheaper)
            continue;
        hints.append({ lab, selection->provider, cheaper->modelID, cheaper->savingsPct });
    }
    return hints;
}

// Looks at events of any month and any status, so it can be true while callCountText() says "0
// calls".
bool AIUsageSettingsSection::hasEvents() const
{
    return !m_ledger.database().events.isEmpty();
}

QString AIUsageSettingsSection::callCountText() const
{
    const qint64 count = summary().callCount;
    return QString::number(count) + QStringLiteral(" call") + (count == 1 ? QString() : QStringLiteral("s"));
}

QString AIUsageSettingsSection::totalText() const
{
    return usdText(summary().totalUSD);
}

// A stored cap of zero or less shows no progress bar, though hasCap() is still true for it. The
// functions below rely on this test before they read the cap or divide by it.
bool AIUsageSettingsSection::showsCapProgress() const
{
    const std::optional<double> cap = m_ledger.database().budget.monthlyCapUSD;
    return cap && *cap > 0;
}

double AIUsageSettingsSection::capProgress() const
{
    if (!showsCapProgress())
        return 0;
    const double fraction = summary().totalUSD / *m_ledger.database().budget.monthlyCapUSD;
    // Spending 30 against a cap of 25 gives 1.2, which is held at 1.0 so that the bar never runs
    // past its end.
    return std::clamp(fraction, 0.0, 1.0);
}

bool AIUsageSettingsSection::capReached() const
{
    // Spending exactly the cap counts as reached. The comparison uses the full values, not the
    // rounded text: 24.996 against 25 reads "$25.00 of $25.00 cap" without "reached".
    return showsCapProgress() && *m_ledger.database().budget.monthlyCapUSD <= summary().totalUSD;
}

QString AIUsageSettingsSection::capCaption() const
{
    if (!showsCapProgress())
        return {};
    return usdText(summary().totalUSD) + QStringLiteral(" of ") + usdText(*m_ledger.database().budget.monthlyCapUSD)
        + QStringLiteral(" cap") + (capReached() ? QStringLiteral(" — reached") : QString());
}

QString AIUsageSettingsSection::caveat() const
{
    const AIUsageMonthSummary s = summary();
    return estimateCaveat(s.estimatedCount, s.unknownPriceCount);
}

bool AIUsageSettingsSection::hasCap() const
{
    return m_ledger.database().budget.monthlyCapUSD.has_value();
}

bool AIUsageSettingsSection::enforce() const
{
    return m_ledger.database().budget.enforce;
}

QString AIUsageSettingsSection::budgetNote() const
{
    return budgetNote(m_ledger.database().budget);
}

// The "≈" marks a feature whose sum lacks the cost of at least one call with no known price.
// Twelve calls with 3,400 tokens in all give the detail "12 · 3.4k tok".
QVariantList AIUsageSettingsSection::breakdown() const
{
    QVariantList rows;
    for (const AIUsageFeatureRollup &rollup : summary().byFeature) {
        rows.append(QVariantMap {
            { QStringLiteral("name"), displayName(rollup.lab) },
            { QStringLiteral("detail"),
                QString::number(rollup.calls) + QStringLiteral(" · ")
                    + compactTokens(rollup.inputTokens + rollup.outputTokens) + QStringLiteral(" tok") },
            { QStringLiteral("cost"),
                (rollup.hasUnknownCost ? QStringLiteral("≈ ") : QString()) + usdText(rollup.costUSD) },
        });
    }
    return rows;
}

// Rows keep the order of downgradeSuggestions(), so a row's position is the index to pass to
// useSuggestion(). The lab and provider fields carry identifiers, while the text field carries the
// display name.
QVariantList AIUsageSettingsSection::downgrades() const
{
    QVariantList rows;
    for (const Downgrade &hint : downgradeSuggestions()) {
        rows.append(QVariantMap {
            { QStringLiteral("lab"), toString(hint.lab) },
            { QStringLiteral("provider"), toString(hint.provider) },
            { QStringLiteral("modelID"), hint.recommendedModelID },
            { QStringLiteral("text"),
                displayName(hint.lab) + QStringLiteral(" usually runs well on ") + shortModel(hint.recommendedModelID) },
            { QStringLiteral("saving"),
                QStringLiteral("~") + QString::number(hint.savingsPct) + QStringLiteral("% less per run") },
        });
    }
    return rows;
}

QVariantList AIUsageSettingsSection::recentCalls() const
{
    QVariantList rows;
    const QList<AIUsageEvent> newest = m_ledger.eventsNewestFirst();
    for (qsizetype i = 0; i < newest.size() && i < kRecentCallRows; ++i) {
        const AIUsageEvent &event = newest[i];
        // An event whose lab is not recognised still gets a row, under its stored name, although
        // the monthly summary leaves it out.
        const std::optional<AILab> lab = aiLabFromString(event.lab);
        // Stays "tok n/a" when either count is missing, because the sum of one side alone would
        // look like a full total.
        QString tokens = QStringLiteral("tok n/a");
        if (event.inputTokens && event.outputTokens)
            tokens = compactTokens(*event.inputTokens + *event.outputTokens) + QStringLiteral(" tok");
        rows.append(QVariantMap {
            { QStringLiteral("id"), event.id },
            { QStringLiteral("feature"), lab ? displayName(*lab) : event.lab },
            { QStringLiteral("model"), shortModel(event.modelID) },
            { QStringLiteral("status"), statusWord(event.status) },
            { QStringLiteral("tokens"), tokens },
            { QStringLiteral("cost"), costLabel(event) },
        });
    }
    return rows;
}

void AIUsageSettingsSection::setCapText(const QString &text)
{
    // Stopping on equal text keeps a field bound both ways from setting off its own change signal
    // again and again.
    if (m_capText == text)
        return;
    m_capText = text;
    emit capTextChanged();
}

void AIUsageSettingsSection::commitCap()
{
    const CapEntry entry = parseCapText(m_capText);
    switch (entry.kind) {
    case CapEntry::Kind::Remove:
        m_ledger.setMonthlyCap(std::nullopt);
        // ledgerChanged() skips the field when the cap is the same as before, so it is rewritten
        // here as well. With 25 stored and "$25.00" typed, this is what puts "25" back; a lone "$"
        // is cleared the same way.
        syncCapText();
        return;
    case CapEntry::Kind::Invalid:
        syncCapText();
        return;
    case CapEntry::Kind::Set:
        m_ledger.setMonthlyCap(entry.value);
        syncCapText();
        return;
    }
}

// Does not touch the field itself: ledgerChanged() empties it when the ledger reports the changed
// cap.
void AIUsageSettingsSection::removeCap()
{
    m_ledger.setMonthlyCap(std::nullopt);
}

void AIUsageSettingsSection::clearHistory()
{
    m_ledger.clearHistory();
}

void AIUsageSettingsSection::setEnforce(bool enforce)
{
    m_ledger.setEnforce(enforce);
}

void AIUsageSettingsSection::useSuggestion(int index)
{
    // The hints are worked out afresh, so the index is read against the present selections. An
    // index outside the list does nothing. The local list also keeps the chosen hint alive while
    // the callback changes the preferences.
    const QList<Downgrade> hints = downgradeSuggestions();
    if (index < 0 || index >= hints.size())
        return;
    const Downgrade &hint = hints[index];
    if (m_useModel)
        m_useModel(hint.recommendedModelID, hint.lab, hint.provider);
    else if (m_preferences)
        m_preferences->setModelID(hint.recommendedModelID, hint.lab, hint.provider);
    // The hints depend on the model preferences rather than on the ledger, so this edit needs its
    // own signal for the list to be read again.
    emit changed();
}

void AIUsageSettingsSection::syncCapText()
{
    setCapText(capFieldText(m_ledger.database().budget.monthlyCapUSD));
}

QString AIUsageSettingsSection::usdText(double usd)
{
    // Written as a negated comparison so that NaN, as well as zero and negative amounts, gives
    // "$0.00".
    if (!(usd > 0))
        return QStringLiteral("$0.00");
    // Two decimals would show 0.004 as "$0.00", as if the call had been free.
    if (usd < 0.01)
        return QStringLiteral("<$0.01");
    return QString::asprintf("$%.2f", usd);
}

QString AIUsageSettingsSection::compactTokens(qint64 tokens)
{
    if (tokens < 1000)
        return QString::number(tokens);
    if (tokens < 1'000'000)
        return QString::asprintf("%.1fk", double(tokens) / 1000.0);
    return QString::asprintf("%.1fM", double(tokens) / 1'000'000.0);
}

QString AIUsageSettingsSection::shortModel(const QString &modelID)
{
    // The first fragment found wins, so the order matters: "gpt-5-mini" must meet "mini" before
    // "gpt-5" to become "GPT mini". An identifier that matches nothing is returned as it came.
    static const std::pair<const char *, const char *> kFamilies[] = {
        { "haiku", "Haiku" },
        { "sonnet", "Sonnet" },
        { "opus", "Opus" },
        { "mini", "GPT mini" },
        { "pro", "GPT pro" },
        { "gpt-5", "GPT-5" },
    };
    const QString lowered = modelID.toLower();
    for (const auto &[fragment, name] : kFamilies) {
        if (lowered.contains(QLatin1String(fragment)))
            return QString::fromLatin1(name);
    }
    return modelID;
}

QString AIUsageSettingsSection::costLabel(const AIUsageEvent &event)
{
    // Tested before the cost, so a refused call shows a dash and not "n/a", which stands for an
    // answered call without a price. An estimated cost of 0.004 reads "≈ <$0.01".
    if (event.status == AIUsageStatus::BlockedByBudget)
        return QStringLiteral("—");
    if (!event.costUSD)
        return QStringLiteral("n/a");
    return (event.costBasis == AICostBasis::Exact ? QString() : QStringLiteral("≈ ")) + usdText(*event.costUSD);
}

// Two estimated calls and one unpriced call give "≈ 2 estimated (no token counts returned); 1 at
// an unknown model price". With both counts at zero the caveat is empty.
QString AIUsageSettingsSection::estimateCaveat(qint64 estimatedCount, qint64 unknownPriceCount)
{
    QStringList parts;
    if (estimatedCount >= 1)
        parts << QString::number(estimatedCount) + QStringLiteral(" estimated (no token counts returned)");
    if (unknownPriceCount > 0)
        parts << QString::number(unknownPriceCount) + QStringLiteral(" at an unknown model price");
    if (parts.isEmpty())
        return {};
    return QStringLiteral("≈ ") + parts.join(QStringLiteral("; "));
}

QString AIUsageSettingsSection::thresholdLabel(const QList<double> &thresholds)
{
    QStringList parts;
    for (double threshold : thresholds) {
        // Rounding matters because 0.29 times 100 is slightly under 29 in binary and a plain cast
        // would give 28. The limit below lies just under the largest qint64, beyond which the cast
        // is undefined.
        const double percent = std::round(threshold * 100.0);
        // Beyond what a whole number can say (only a hand-edited file gets here).
        if (!std::isfinite(percent) || std::fabs(percent) >= 9.2e18)
            parts << QStringLiteral("?%");
        else
            parts << QString::number(qint64(percent)) + QLatin1Char('%');
    }
    return parts.join(QStringLiteral(" / "));
}

// The enforce switch affects the wording only once a cap exists. Thresholds 0.5 and 0.8 give
// "Warns at 50% / 80%".
QString AIUsageSettingsSection::budgetNote(const AIUsageBudget &budget)
{
    if (!budget.monthlyCapUSD)
        return QStringLiteral("No cap set — features run freely. Set one to get warnings as you approach it.");
    if (budget.enforce)
        return QStringLiteral("Warns at ") + thresholdLabel(budget.warnThresholds)
            + QStringLiteral("; stops new AI calls once the cap is reached until you raise or remove it.");
    return QStringLiteral("Warns at ") + thresholdLabel(budget.warnThresholds)
        + QStringLiteral("; never blocks (advisory only).");
}

QString AIUsageSettingsSection::capFieldText(std::optional<double> cap)
{
    if (!cap)
        return {};
    if (*cap == std::round(*cap))
        return QString::asprintf("%.0f", *cap);
    // QString::asprintf writes a decimal dot whatever the locale, so parseCapText() can read the
    // field's text back.
    return QString::asprintf("%.2f", *cap);
}

AIUsageSettingsSection::CapEntry AIUsageSettingsSection::parseCapText(const QString &text)
{
    QString trimmed = text;
    qsizetype start = 0;
    qsizetype end = trimmed.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(trimmed[start]))
        ++start;
    while (end > start && blank(trimmed[end - 1]))
        --end;
    trimmed = trimmed.mid(start, end - start);
    trimmed.remove(QLatin1Char('$'));
    if (trimmed.isEmpty())
        return { CapEntry::Kind::Remove, 0 };
    // For " $25 " the text is "25" by now. Exponents convert too, so "1e2" asks for 100. The
    // negated comparison below also refuses NaN, and "0" is refused rather than read as a wish to
    // remove the cap.
    const std::optional<double> value = parseCDouble(trimmed.toUtf8());
    // An infinite cap ("inf" converts) could not be stored: refused like any other bad text.
    if (!value || !(*value > 0) || !std::isfinite(*value))
        return { CapEntry::Kind::Invalid, 0 };
    return { CapEntry::Kind::Set, *value };
}

} // namespace zarvo
