/*
 * Holds the choices behind an EQ report (person, relationship, context depth, preset, search text)
 * and turns them, with the controller's people, messages, report and status, into rows and labels
 * for a view. Setters store a choice and emit the change signals of the texts that depend on it;
 * getters compute their answer anew on each call. Controller signals are passed on under the
 * screen's own names, so a view listens to this object alone. Choosing another person or preset
 * also clears the report, and generate() hands the current choices to the controller.
 */
#include "labs/eq/EQScreen.h"

#include "core/RelativeDatePhrase.h"
#include "core/RelativeTimeTicker.h"
#include "labs/eq/EQContextDepthText.h"
#include "labs/eq/EQController.h"
#include "labs/eq/EQReportText.h"
#include "platform/Clipboard.h"
#include "preferences/AIUsageEstimate.h"
#include "preferences/LabModelPreferences.h"
#include "preferences/VadivozArireKeychain.h"

#include <QVariantMap>
#include <algorithm>

namespace zarvo {

EQScreen::EQScreen(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    // The connections below use the controller unconditionally, so it must be set. The ticker,
    // keychain and clipboard may be null; each use tests for that.
    Q_ASSERT(m_deps.controller);
    EQController *c = m_deps.controller;
    // The selection is only an id looked up in this list, so a new list can change the name in the
    // prompts and whether a report can be generated, not just the rows.
    connect(c, &EQController::peopleChanged, this, [this] {
        emit peopleViewChanged();
        emit promptViewChanged();
        emit generateStateChanged();
    });
    connect(c, &EQController::messagesChanged, this, &EQScreen::previewChanged);
    connect(c, &EQController::reportChanged, this, &EQScreen::reportChanged);
    connect(c, &EQController::statusChanged, this, &EQScreen::statusChanged);
    connect(c, &EQController::busyChanged, this, &EQScreen::generateStateChanged);
    // The rows contain times worded relative to now, which go out of date without any change in
    // the data. The lambdas let the ticker ask for the current wording.
    if (m_deps.ticker) {
        m_deps.ticker->retell(this, &EQScreen::statusChanged, [this] { return statusLabel(); });
        m_deps.ticker->retell(this, &EQScreen::peopleViewChanged, [this] { return filteredPeopleList(); });
    }
}

QObject *EQScreen::controllerObject() const
{
    return m_deps.controller;
}

QString EQScreen::relationshipTypeText() const
{
    return toString(m_relationshipType);
}

void EQScreen::setRelationshipType(const QString &raw)
{
    // Text that names no known type leaves the choice as it is and emits nothing.
    if (const auto type = eqRelationshipTypeFromString(raw))
        setRelationshipType(*type);
}

void EQScreen::setRelationshipType(EQRelationshipType type)
{
    // A control that writes back the value it was just given stops here, without another round of
    // signals.
    if (m_relationshipType == type)
        return;
    m_relationshipType = type;
    emit choicesChanged();
}

void EQScreen::setCustomRelationship(const QString &text)
{
    if (m_customRelationship == text)
        return;
    // Kept exactly as typed, so a space at the end survives while the user is still writing;
    // effectiveRelationship() trims it on use.
    m_customRelationship = text;
    emit choicesChanged();
}

QString EQScreen::contextDepthText() const
{
    return EQContextDepthText::label(m_contextDepth);
}

void EQScreen::setContextDepth(const QString &raw)
{
    if (const auto depth = EQContextDepthText::fromString(raw))
        setContextDepth(*depth);
}

void EQScreen::setContextDepth(EQContextDepth depth)
{
    if (m_contextDepth == depth)
        return;
    m_contextDepth = depth;
    emit choicesChanged();
    emit keyStateChanged(); // the cost line follows the depth
}

QString EQScreen::presetCategoryText() const
{
    return toString(m_presetCategory);
}

void EQScreen::setPresetCategory(const QString &raw)
{
    const auto category = eqPresetCategoryFromString(raw);
    // Unknown text and the current category both end here. The chosen preset id is left alone
    // below, so changing category changes which presets are listed but neither the id nor the
    // report.
    if (!category || *category == m_presetCategory)
        return;
    m_presetCategory = *category;
    emit choicesChanged();
    emit promptViewChanged();
}

void EQScreen::setSearch(const QString &text)
{
    if (m_search == text)
        return;
    // Only the rows are narrowed. A selected person whom the search hides stays selected, because
    // selectedPerson() looks through the unfiltered list.
    m_search = text;
    emit searchChanged();
    emit peopleViewChanged();
}

// Searches the controller's current list each time, so a reload brings a new name along. An id
// that is no longer listed gives none, though it stays stored, and the person counts as selected
// again if a later list has it.
std::optional<EQPerson> EQScreen::selectedPerson() const
{
    if (!m_selectedPersonID)
        return std::nullopt;
    for (const EQPerson &person : controller().people())
        if (person.id == *m_selectedPersonID)
            return person;
    return std::nullopt;
}

QString EQScreen::effectiveRelationship() const
{
    // Custom text counts only under Other, though it is kept when another type is chosen. For
    // example "  my coach " gives "my coach", and spaces alone give "Other".
    if (m_relationshipType != EQRelationshipType::Other)
        return toString(m_relationshipType);
    const QString custom = m_customRelationship.trimmed();
    return custom.isEmpty() ? QStringLiteral("Other") : custom;
}

QList<EQPerson> EQScreen::filtered(const QList<EQPerson> &people, const QString &search)
{
    // Matches a part of the name or handle, ignoring case and outer spaces: " ANN " becomes "ann"
    // and finds "Joanna". A blank search keeps everyone, and the order of the list is preserved.
    const QString query = search.trimmed().toLower();
    if (query.isEmpty())
        return people;
    QList<EQPerson> kept;
    for (const EQPerson &person : people)
        if (person.displayName.toLower().contains(query) || person.handle.toLower().contains(query))
            kept.append(person);
    return kept;
}

QList<EQPerson> EQScreen::filteredPeople() const
{
    return filtered(controller().people(), m_search);
}

QVariantList EQScreen::filteredPeopleList() const
{
    // Read once, so that all rows are worded against the same moment.
    const QDateTime now = controller().now();
    QVariantList rows;
    for (const EQPerson &person : filteredPeople()) {
        // With nobody selected the stored id is an empty optional, which equals no person's id, so
        // no row is marked.
        rows.append(QVariantMap {
            { QStringLiteral("id"), person.id },
            { QStringLiteral("displayName"), person.displayName },
            { QStringLiteral("handle"), person.handle },
            { QStringLiteral("countText"), QString::number(person.messageCount) + QStringLiteral(" MSG") },
            { QStringLiteral("timeText"), RelativeDatePhrase::shortPhrase(person.lastMessageAt, now).toUpper() },
            { QStringLiteral("selected"), m_selectedPersonID == person.id },
        });
    }
    return rows;
}

QString EQScreen::selectedPersonName() const
{
    const std::optional<EQPerson> person = selectedPerson();
    return person ? person->displayName : QString();
}

QString EQScreen::personLabel() const
{
    const std::optional<EQPerson> person = selectedPerson();
    return person ? person->displayName : QStringLiteral("Choose a person");
}

QString EQScreen::heading() const
{
    const std::optional<EQPerson> person = selectedPerson();
    return person ? QStringLiteral("What's on your mind about ") + person->displayName + QLatin1Char('?')
                  : QStringLiteral("What's on your mind?");
}

// Without a person the preset's prompt comes back as stored, with no name filled in; promptLine()
// puts "them" there for display.
QString EQScreen::question() const
{
    const std::optional<EQPerson> person = selectedPerson();
    const QString prompt = selectedPreset().prompt;
    return person ? EQPreset::filledIn(prompt, person->displayName) : prompt;
}

QString EQScreen::promptLine() const
{
    return selectedPerson() ? question() : EQPreset::filledIn(selectedPreset().prompt, QStringLiteral("them"));
}

QVariantList EQScreen::presetRows() const
{
    const std::optional<EQPerson> person = selectedPerson();
    const QString name = person ? person->displayName : QStringLiteral("them");
    QVariantList rows;
    for (const EQPreset &preset : EQPreset::presets(m_presetCategory)) {
        rows.append(QVariantMap {
            { QStringLiteral("id"), preset.id },
            { QStringLiteral("title"), preset.title },
            { QStringLiteral("prompt"), EQPreset::filledIn(preset.prompt, name) },
            { QStringLiteral("selected"), preset.id == m_selectedPresetID },
        });
    }
    return rows;
}

QVariantList EQScreen::categoryTabs() const
{
    QVariantList tabs;
    for (const EQPresetCategory category : kAllEQPresetCategories) {
        tabs.append(QVariantMap {
            { QStringLiteral("name"), toString(category) },
            { QStringLiteral("symbol"), symbolName(category) },
            { QStringLiteral("selected"), category == m_presetCategory },
        });
    }
    return tabs;
}

QStringList EQScreen::relationshipOptions() const
{
    QStringList options;
    for (const EQRelationshipType type : kAllEQRelationshipTypes)
        options.append(toString(type));
    return options;
}

QStringList EQScreen::depthOptions() const
{
    QStringList options;
    for (const EQContextDepth depth : EQContextDepthText::kAll)
        options.append(EQContextDepthText::label(depth));
    return options;
}

QStringList EQScreen::focusChips() const
{
    return { QStringLiteral("Bids"), QStringLiteral("Responsiveness"), QStringLiteral("Reciprocity"),
        QStringLiteral("Care"), QStringLiteral("Repair") };
}

QString EQScreen::contextLine() const
{
    return QStringLiteral("Context: ") + effectiveRelationship();
}

QString EQScreen::depthNote() const
{
    return EQContextDepthText::note(m_contextDepth);
}

QString EQScreen::costLine() const
{
    const LabModelPreferences *preferences = controller().preferences();
    const std::optional<LabModelSelection> selection
        = preferences ? preferences->clientSelection(AILab::Eq) : std::nullopt;
    // No preferences and no selected model both give an empty line.
    if (!selection)
        return {};
    return (selection->provider == VadivozArireProvider::Anthropic ? QStringLiteral("Claude") : QStringLiteral("ChatGPT"))
        + QLatin1Char(' ') + selection->modelID + QStringLiteral(". ")
        + AIUsageEstimate::eqLabel(selection->provider, selection->modelID, m_contextDepth) + QLatin1Char('.');
}

bool EQScreen::hasKey() const
{
    if (!m_deps.keychain)
        return false;
    // The keychain is asked on each call and nothing is remembered, so a key added or removed
    // elsewhere shows only once something rereads this; recheckKey() prompts that. A key for
    // either provider is enough.
    return m_deps.keychain->loadAPIKey(VadivozArireProvider::Anthropic).has_value()
        || m_deps.keychain->loadAPIKey(VadivozArireProvider::OpenAI).has_value();
}

QString EQScreen::privacyText() const
{
    return hasKey() ? QStringLiteral("EQ sends selected raw excerpts from the chosen iMessage thread to your Claude or "
                                     "ChatGPT model. Reports are sampled reflections, not verdicts or diagnoses; AI "
                                     "can miss context or make mistakes. It stores the generated report only in this "
                                     "app session.")
                    : QStringLiteral("Add a Claude or ChatGPT API key in Settings to generate EQ reports.");
}

bool EQScreen::canGenerate() const
{
    // The keychain test stands last, so it is skipped while a report is running or nobody is
    // selected.
    return !isBusy() && selectedPerson().has_value() && hasKey();
}

QString EQScreen::generateLabel() const
{
    return isBusy() ? QStringLiteral("Generating...") : QStringLiteral("Generate Report");
}

bool EQScreen::isBusy() const
{
    return controller().isBusy();
}

QString EQScreen::statusLabel() const
{
    return controller().statusLabel();
}

QVariantList EQScreen::previewRows() const
{
    const QList<EQMessage> &messages = controller().messages();
    const QString name = selectedPersonName();
    QVariantList rows;
    // Takes the last kPreviewRows messages in their existing order. With fewer messages the
    // difference is negative, and the maximum starts the loop at 0.
    for (qsizetype i = std::max<qsizetype>(0, messages.size() - kPreviewRows); i < messages.size(); ++i) {
        const EQMessage &m = messages[i];
        rows.append(QVariantMap {
            { QStringLiteral("id"), m.id },
            { QStringLiteral("fromMe"), m.fromMe },
            { QStringLiteral("sender"), m.fromMe ? QStringLiteral("You") : name },
            { QStringLiteral("body"), m.body },
        });
    }
    return rows;
}

QString EQScreen::report() const
{
    return controller().report();
}

QString EQScreen::reportRichText() const
{
    return EQReportText::toRichText(controller().report());
}

void EQScreen::appear()
{
    // A key may have been added or removed while the screen was away. People are loaded only when
    // the list is empty, so coming back keeps the present list; refresh() reloads regardless.
    recheckKey();
    if (controller().people().isEmpty())
        controller().loadPeople();
}

void EQScreen::refresh()
{
    controller().loadPeople();
}

void EQScreen::selectPerson(qint64 id)
{
    if (m_selectedPersonID == id)
        return;
    // Stored before the signals, since listeners read the selection again when they arrive. The
    // preview is among them because its rows carry the person's name as sender.
    m_selectedPersonID = id;
    emit selectionChanged();
    emit peopleViewChanged();
    emit promptViewChanged();
    emit generateStateChanged();
    emit previewChanged();
    controller().preview(selectedPerson());
    controller().clearReport();
}

void EQScreen::selectPreset(const QString &id)
{
    if (m_selectedPresetID == id)
        return;
    m_selectedPresetID = id;
    emit presetChanged();
    emit promptViewChanged();
    // The report answered the previous question, so it goes. Changing the relationship or depth
    // leaves it in place.
    controller().clearReport();
}

void EQScreen::generate()
{
    controller().generate(selectedPerson(), effectiveRelationship(), m_contextDepth, question());
}

void EQScreen::copyReport()
{
    // Copies the report's source text with its Markdown marks, not the rich text made for display.
    if (m_deps.clipboard)
        (void)m_deps.clipboard->setText(controller().report());
}

void EQScreen::recheckKey()
{
    emit keyStateChanged();
    emit generateStateChanged();
}

} // namespace zarvo
