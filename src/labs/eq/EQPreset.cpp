/*
 * Holds the fixed table of report questions and finds entries by category or id. `presets` and
 * `byID` both scan the one list that `all` builds, so its order decides the order within a
 * category and which entry is the fallback. A preset's `prompt` still carries the placeholder
 * until `filledIn` puts a name in its place.
 */
#include "labs/eq/EQPreset.h"

namespace zarvo {

const QList<EQPreset> &EQPreset::all()
{
    using C = EQPresetCategory;
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid; C++ makes this initialisation thread-safe. Each row is filled by position (id,
    // title, prompt, category), so a change to the member order of the struct must be made here as
    // well. A prompt without the exact placeholder would reach the model without the person's
    // name.
    static const QList<EQPreset> presets {
        { "better-friend", "Better to them",
            "How could I be better to {person}, given the kind of relationship we actually seem to have?", C::Connection },
        { "bids", "Bids I miss",
            "Where is {person} making bids for attention, support, play, repair, or help, and how am I responding?",
            C::Connection },
        { "closeness-moments", "What brings us close",
            "Which exchanges with {person} seem to bring us closest, and what made those moments work?", C::Connection },
        { "who-reaches-out", "Who reaches out",
            "How balanced is the reaching-out between {person} and me, and what does that pattern suggest about how "
            "each of us starts connection?",
            C::Connection },
        { "repair", "Repair",
            "Where might my relationship with {person} benefit from repair, reassurance, or a warmer follow-up from me?",
            C::ConflictRepair },
        { "friction-points", "Friction points",
            "Where do {person} and I tend to talk past each other, and what seems to be happening right before those "
            "moments?",
            C::ConflictRepair },
        { "after-tension", "After tension",
            "When tension shows up between {person} and me, how does each of us move back toward the other, and what "
            "tends to be left unsaid?",
            C::ConflictRepair },
        { "care", "Care map", "What seems to make {person} feel cared for, and what small actions would likely matter most?",
            C::Support },
        { "showing-up", "Showing up",
            "When {person} seems stressed or low, how do I tend to respond, and what kind of support do they appear to "
            "receive best?",
            C::Support },
        { "checking-in", "Checking in",
            "Who tends to do the emotional checking-in between {person} and me, and how does each of us respond when "
            "the other does it?",
            C::Support },
        { "asks-and-nos", "Asks and nos",
            "How do {person} and I each handle asking for things and declining them, and what happens in the thread "
            "after a no?",
            C::Boundaries },
        { "overcommitting", "Overcommitting",
            "Where in my thread with {person} do I commit to things beyond my capacity, and how does that show up later?",
            C::Boundaries },
        { "space-and-pace", "Space and pace",
            "What does the rhythm of replies between {person} and me suggest about the pace of contact each of us is "
            "comfortable with?",
            C::Boundaries },
        { "celebrating-them", "Celebrating them",
            "How do I respond when {person} shares good news, and where could I make more of their wins?",
            C::Celebration },
        { "play-and-humor", "Play and humor",
            "Where do play, humor, or shared silliness show up between {person} and me, and what keeps those exchanges "
            "going?",
            C::Celebration },
        { "our-rituals", "Our rituals",
            "What small traditions, running jokes, or recurring check-ins do {person} and I keep alive, and which seem "
            "to matter most to them?",
            C::Celebration },
        { "patterns", "Patterns", "What patterns and blind spots do you see in how {person} and I communicate?",
            C::Growth },
        { "how-weve-changed", "How we've changed",
            "How has the way {person} and I talk changed over time, and what might that shift reflect?", C::Growth },
        { "their-side", "Their side of it",
            "What might {person} experience on their end of our conversations that I may not be noticing from mine?",
            C::Growth },
    };
    return presets;
}

// Scans the whole table and returns copies, so the caller may change its list without touching the
// table. Connection, for example, gives four presets, from "better-friend" to "who-reaches-out".
QList<EQPreset> EQPreset::presets(EQPresetCategory category)
{
    QList<EQPreset> kept;
    for (const EQPreset &preset : all())
        if (preset.category == category)
            kept.append(preset);
    return kept;
}

// The id must match exactly, case included: "Repair" does not find "repair". An unknown or empty
// id gives the first row, "better-friend", so a caller that must know whether the id was found has
// to compare it with the `id` of the result. Moving another row to the top changes this fallback.
EQPreset EQPreset::byID(const QString &id)
{
    for (const EQPreset &preset : all())
        if (preset.id == id)
            return preset;
    return all().first();
}

QString EQPreset::filledIn(const QString &prompt, const QString &name)
{
    // `replace` edits in place, hence the copy. The inserted name is not searched again, so a name
    // that itself contains the placeholder does not loop. A prompt without the placeholder comes
    // back unchanged.
    QString text = prompt;
    return text.replace(QLatin1String(kPersonPlaceholder), name);
}

} // namespace zarvo
