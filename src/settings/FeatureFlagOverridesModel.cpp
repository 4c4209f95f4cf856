/*
 * Turns the flag store's overrides, remote values and fetch state into maps and text for a view,
 * and the view's words back into optional booleans for the store. None of the store's state is
 * copied here: each read asks it again, and its signals, passed on as rowsChanged and
 * fetchChanged, say when to read. An edit emits nothing itself, so the rows follow it only through
 * the store's overridesChanged.
 */
#include "settings/FeatureFlagOverridesModel.h"

#include "core/RelativeTimeTicker.h"
#include "preferences/FeatureFlagResolution.h"
#include "preferences/FeatureFlagStore.h"

#include <QVariantMap>

namespace zarvo {

FeatureFlagOverridesModel::FeatureFlagOverridesModel(
    FeatureFlagStore &store, QString buildLine, RelativeTimeTicker *ticker, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_buildLine(std::move(buildLine))
{
    // Overrides and remote values both feed the rows, so a change in either announces the whole
    // list; the fetch state touches only the refresh button and the fetch line.
    connect(&m_store, &FeatureFlagStore::overridesChanged, this, &FeatureFlagOverridesModel::rowsChanged);
    connect(&m_store, &FeatureFlagStore::remoteValuesChanged, this, &FeatureFlagOverridesModel::rowsChanged);
    connect(&m_store, &FeatureFlagStore::fetchStateChanged, this, &FeatureFlagOverridesModel::fetchChanged);
    if (ticker)
        ticker->retell(
            this, &FeatureFlagOverridesModel::fetchChanged, [this] { return lastFetchDescription(); });
}

QString FeatureFlagOverridesModel::makeBuildLine(const QString &appVersion, const QString &buildStamp)
{
    return QStringLiteral("Zarvo ") + appVersion + QStringLiteral(" · ") + buildStamp;
}

// No override is a third state beside true and false: nullopt gives useDefault, while a stored
// false gives off.
FeatureFlagOverridesModel::Choice FeatureFlagOverridesModel::choiceFor(std::optional<bool> override)
{
    if (!override)
        return Choice::useDefault;
    return *override ? Choice::on : Choice::off;
}

// The inverse of choiceFor. Here nullopt means "no override" and not a failure; turning useDefault
// into false would instead record an override to off.
std::optional<bool> FeatureFlagOverridesModel::overrideFor(Choice choice)
{
    switch (choice) {
    case Choice::on:
        return true;
    case Choice::off:
        return false;
    case Choice::useDefault:
        break;
    }
    return std::nullopt;
}

// rows() sends these words to the view and choiceFromString reads them back, so a word changed in
// one must change in the other.
QString FeatureFlagOverridesModel::toString(Choice choice)
{
    switch (choice) {
    case Choice::on:
        return QStringLiteral("on");
    case Choice::off:
        return QStringLiteral("off");
    case Choice::useDefault:
        break;
    }
    return QStringLiteral("default");
}

// The match is exact and case-sensitive. "On" or an empty text gives nullopt, which is not
// useDefault: setChoice drops it and the flag keeps its present override.
std::optional<FeatureFlagOverridesModel::Choice> FeatureFlagOverridesModel::choiceFromString(const QString &raw)
{
    if (raw == QLatin1String("default"))
        return Choice::useDefault;
    if (raw == QLatin1String("on"))
        return Choice::on;
    if (raw == QLatin1String("off"))
        return Choice::off;
    return std::nullopt;
}

QString FeatureFlagOverridesModel::description(LMRFeatureFlag flag)
{
    // There is no default branch, so a compiler that checks enum switches can point out a flag
    // added without a sentence; such a flag would get an empty description.
    switch (flag) {
    case LMRFeatureFlag::chatterfoldDeepRead:
        return QStringLiteral("The AI insights strip under the Chatterfold story: voice signature, ghosting profile, "
                              "vibe, rorivazir score.");
    case LMRFeatureFlag::babysitter:
        return QStringLiteral("Babysitter coordination: the local roster, the request waterfall and partner-CC "
                              "group asks.");
    case LMRFeatureFlag::imessageAXTapbacks:
        return QStringLiteral("Experimental tapback sending through Messages.app Accessibility actions. Requires "
                              "Accessibility permission and a visible, unambiguous bubble.");
    case LMRFeatureFlag::aiUsage:
        return QStringLiteral("AI Usage & Costs: a metadata-only ledger of your bring-your-own-key AI spend by "
                              "feature, monthly budget caps, and model-downgrade suggestions. Shown only when a "
                              "BYOK key is set. Off ships it hidden while it bakes.");
    case LMRFeatureFlag::draftSafetyStates:
        return QStringLiteral("Reversible discard (the Delete button collapses to a 3s Undo strip before it actually "
                              "discards), a keyboard/VoiceOver-driveable hold-to-send (two-step arm→fire that still "
                              "honors the hold), and plain-language send-failure copy on the approval bubble. Off "
                              "keeps today's immediate discard + pointer-only send + raw error text.");
    case LMRFeatureFlag::transcriptSnapFix:
        return QStringLiteral("Rebuilds transcript auto-scroll: one scroll per new message — always on your own "
                              "send, and on an incoming message only when you're already at the bottom — instead of "
                              "the multi-pass snap that jumped after a send. Off keeps today's snap.");
    }
    return {};
}

// Value and source are resolved from the same overrides and remote values, so the two halves of
// the line belong together.
QString FeatureFlagOverridesModel::valueLine(LMRFeatureFlag flag) const
{
    const bool on = FeatureFlagResolution::resolved(flag, m_store.overrides(), m_store.remoteValues());
    const FeatureFlagSource source = FeatureFlagResolution::source(flag, m_store.overrides(), m_store.remoteValues());
    // The qualifier is needed: inside the class, the member toString(Choice) hides the namespace's
    // function of that name.
    return (on ? QStringLiteral("on") : QStringLiteral("off")) + QStringLiteral(" · ") + zarvo::toString(source);
}

QVariantList FeatureFlagOverridesModel::rows() const
{
    QVariantList rows;
    for (const LMRFeatureFlag flag : kAllFeatureFlags) {
        QVariantMap row;
        row.insert(QStringLiteral("key"), zarvo::toString(flag));
        row.insert(QStringLiteral("title"), displayName(flag));
        row.insert(QStringLiteral("description"), description(flag));
        row.insert(QStringLiteral("on"), FeatureFlagResolution::resolved(flag, m_store.overrides(), m_store.remoteValues()));
        row.insert(QStringLiteral("valueLine"), valueLine(flag));
        // The local override alone, unlike "on", which is the value in force: a flag without an
        // override can be on and still show "default" here.
        row.insert(QStringLiteral("choice"), toString(choiceFor(m_store.overrideFor(flag))));
        rows.append(row);
    }
    return rows;
}

bool FeatureFlagOverridesModel::canRefresh() const
{
    return m_store.fetchState().kind != FeatureFlagStore::FetchState::Kind::fetching;
}

QString FeatureFlagOverridesModel::lastFetchDescription() const
{
    return m_store.lastFetchDescription();
}

// Both words are parsed before the store is touched, so an unknown key or choice changes nothing.
// "off" reaches the store as false, "default" as nullopt.
void FeatureFlagOverridesModel::setChoice(const QString &key, const QString &choice)
{
    const std::optional<LMRFeatureFlag> flag = featureFlagFromString(key);
    const std::optional<Choice> picked = choiceFromString(choice);
    if (!flag || !picked)
        return;
    m_store.setOverride(*flag, overrideFor(*picked));
}

void FeatureFlagOverridesModel::refresh()
{
    // Checked here too, so a call that arrives during a fetch is dropped however the view draws
    // its button.
    if (canRefresh())
        m_store.refresh();
}

} // namespace zarvo
