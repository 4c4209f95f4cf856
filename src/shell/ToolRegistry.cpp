/*
 * Builds the tool catalogue once from literal text and answers lookups and filters from that one
 * list. lab() fills the fields the entries share, buildCatalogue() adjusts the few that differ,
 * and all() holds the result for the life of the process. find() points into that list, while the
 * filters return lists of their own and leave it unchanged. visibleChoosableToolIDs() joins the
 * catalogue with ToolCatalog by id text, so an id has to be spelled the same in both.
 */
#include "shell/ToolRegistry.h"

#include "preferences/ToolCatalog.h"

#include <QSet>

namespace zarvo::ToolRegistry {

namespace {

// Gives a tool the generic console item for its id and an intro view. It leaves featureFlag alone,
// so an entry that needs a flag, another item or no intro is changed by the caller before it is
// added.
ConsoleTool lab(const char *id, const char *title, const char *sidebarTitle, const char *symbol,
    bool requiresAPIKey, const char *summary, const char *how, const char *privacy)
{
    ConsoleTool tool;
    tool.id = QString::fromUtf8(id);
    tool.title = QString::fromUtf8(title);
    tool.sidebarTitle = QString::fromUtf8(sidebarTitle);
    tool.systemImage = QString::fromUtf8(symbol);
    // Reads tool.id, so the id has to be assigned before this line.
    tool.item = ConsoleItem::tool(tool.id);
    tool.requiresAPIKey = requiresAPIKey;
    tool.introSummary = QString::fromUtf8(summary);
    tool.introHowItWorks = QString::fromUtf8(how);
    tool.introPrivacyNote = QString::fromUtf8(privacy);
    tool.hasIntroView = true;
    return tool;
}

// The order of the appends is the catalogue order, which all() exposes and visibleTools()
// preserves. An entry is copied into the list when appended, so changes to a local tool must come
// before its append.
QList<ConsoleTool> buildCatalogue()
{
    QList<ConsoleTool> tools;

    ConsoleTool messages = lab("messages", "Messages", "Messages", "bubble.left.and.bubble.right", false,
        "Read recent iMessage and WhatsApp threads in one focused place.",
        "Messages filters conversations by recent activity, lets you search and open a thread, and keeps "
        "typed sends bound to the visible conversation.",
        "Message history is read locally. Filters and previews stay inside Zarvo unless you explicitly use "
        "another feature.");
    // Messages has a console item of its own, so the generic one set by lab() is replaced, and the
    // intro view is switched off.
    messages.item = ConsoleItem::messages();
    messages.hasIntroView = false;
    tools << messages;

    tools << lab("chatterfold", "Chatterfold", "Chatterfold", "sparkles", false,
        "Generate a shareable, Chatterfold-style story from your message history.",
        "The report scans local message metadata and renders the finished story inside the app, with "
        "export and sharing controls.",
        "Generation runs on-device. Product analytics never include message bodies, handles, names, or "
        "file paths.");
    // The key flag is false although the text mentions a key, because the text presents it as an
    // optional extra.
    tools << lab("dontGhost", "Don't Ghost", "Don't Ghost", "arrowshape.turn.up.left.circle", false,
        "Find conversations that may deserve a reply or a follow-up.",
        "Zarvo scans recent 1:1 threads on-device and ranks the ones most worth a nudge \u2014 replies you "
        "still owe, and quiet threads worth a check-in. No API key required. Add a Claude or ChatGPT key in "
        "Settings and it runs an optional AI pass to refine the picks. You write the reply.",
        "Scanning and ranking run on-device with no key. An API key only adds an optional AI refinement. "
        "Nothing sends without your approval.");
    tools << lab("birthdays", "Birthday Texts", "Birthdays", "birthday.cake", false,
        "Keep track of birthdays so the right text goes out on the right day.",
        "Zarvo builds a local birthday list and surfaces upcoming dates. A birthday today opens that "
        "conversation in Messages; a future one deep-links into the scheduled-text composer \u2014 you "
        "write the message.",
        "Birthday data is stored locally. Scheduled sends still require explicit approval before they can "
        "fire.");
    tools << lab("keepTabs", "Didov", "Didov", "atom", false, "Keep the people you care about in orbit.",
        "Pick the people you want to stay close to and how often to reach out, anywhere from every few days "
        "to once a year. When someone slips past that cadence by text or call, Didov lights them up in your "
        "priority queue so they do not quietly drift. Recommendations come from who you actually text and "
        "call, with businesses filtered out.",
        "Your orbit is stored locally. Recommendations read message and call metadata on-device: counts and "
        "dates, never message contents.");
    tools << lab("workPersonal", "Rorivazir", "Rorivazir", "briefcase.fill", false,
        "Separate your Messages view into work and personal conversations.",
        "The lab lets you label conversations manually, then Messages can filter strictly by All, Work, or "
        "Personal.",
        "Labels and your work description are stored locally. The lab starts disabled and does not change "
        "Messages until enabled.");
    tools << lab("eq", "EQ", "EQ", "heart.text.square", true,
        "Get a second read on tone and emotional context before replying.",
        "EQ uses your selected model to inspect a local thread sample and produce guidance for the "
        "conversation.",
        "Model use requires your API key. The output is guidance only; it does not send messages.");
    tools << lab("textingAnalytics", "Texting Analytics", "Analytics", "chart.xyaxis.line", false,
        "Explore aggregate patterns in your texting behavior.",
        "Zarvo summarizes local message metadata into charts and counts so you can understand volume, "
        "timing, and relationship patterns.",
        "Analytics are local and aggregate-oriented; product telemetry stays metadata-only.");

    ConsoleTool style
        = lab("vadivozArire", "Style", "Style", "waveform", true, "Build an editable guide for how you text.",
            "Zarvo scans local aggregate texting patterns and can use your selected model to turn those into "
            "drafting guidance.",
            "Raw message bodies are not sent for the style guide. Assistants still stage drafts for your "
            "approval.");
    // As with Messages, the generic item is replaced by a dedicated kind and there is no intro
    // view.
    style.item = ConsoleItem::of(ConsoleItem::Kind::vadivozArire);
    style.hasIntroView = false;
    tools << style;

    ConsoleTool babysitter = lab("babysitter", "Babysitter", "Babysitter", "figure.and.child.holdinghands",
        true, "Coordinate babysitting asks through your own Messages account.",
        "Curate a roster from Contacts, rank sitters for a request, and stage one ask at a time. Partner CC "
        "uses a group thread with exactly one sitter.",
        "Roster details and stats stay local. Babysitter never sends without your approval and never "
        "creates multi-sitter blasts.");
    // The one entry with a flag: visibleTools() drops it unless the resolver answers true for this
    // flag.
    babysitter.featureFlag = LMRFeatureFlag::babysitter;
    tools << babysitter;
    return tools;
}

} // namespace

const QList<ConsoleTool> &all()
{
    // The language runs this initialisation once even if several threads call first. The list is
    // const and not modified afterwards, so references and pointers into it stay valid until the
    // process exits.
    static const QList<ConsoleTool> tools = buildCatalogue();
    return tools;
}

const ConsoleTool *find(const QString &id)
{
    // Iterates by reference on purpose: the address returned is that of the element in the static
    // list, whereas the address of a loop copy would dangle. The caller must not delete it.
    for (const ConsoleTool &tool : all()) {
        if (tool.id == id)
            return &tool;
    }
    return nullptr;
}

// Every mode other than Full takes the recap path.
QList<ConsoleTool> toolsForExperienceMode(AppExperienceMode mode)
{
    if (mode == AppExperienceMode::Full)
        return all();
    QList<ConsoleTool> recap;
    // Were the id ever missing from the catalogue, the result would be an empty list, not a null
    // dereference.
    if (const ConsoleTool *tool = find(QStringLiteral("chatterfold")))
        recap << *tool;
    return recap;
}

QList<ConsoleTool> visibleTools(const QList<ConsoleTool> &tools, const FlagResolver &resolved)
{
    QList<ConsoleTool> kept;
    for (const ConsoleTool &tool : tools) {
        // The order of the tests matters: a tool without a flag passes before the resolver is
        // touched, and an empty resolver counts as false instead of being called, which would
        // throw. With an empty resolver and the full catalogue, nine of the ten tools remain, as
        // babysitter alone has a flag.
        if (!tool.featureFlag || (resolved && resolved(*tool.featureFlag)))
            kept << tool;
    }
    return kept;
}

// Intersects two sources: the catalogue filter decides which ids are allowed, and ToolCatalog
// decides their order. If the resolver answers false for babysitter, the set holds nine ids,
// Style's among them; the choosable list also has nine, without Style's but with babysitter, so
// eight are returned.
QStringList visibleChoosableToolIDs(const FlagResolver &resolved)
{
    // Used for membership tests alone, since a QSet has no defined order.
    QSet<QString> visible;
    for (const ConsoleTool &tool : visibleTools(all(), resolved))
        visible.insert(tool.id);
    QStringList ids;
    for (const QString &id : ToolCatalog::choosableToolIDs()) {
        if (visible.contains(id))
            ids << id;
    }
    return ids;
}

} // namespace zarvo::ToolRegistry
