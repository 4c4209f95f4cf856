/*
 * Backs one Babysitter screen: user actions go to the store or the controller, and most readers
 * build their values from the store each time they are read. A database change first brings the
 * asking order up to date if the roster changed, then emits changed and formChanged so the view
 * reads again. A change in the drafts goes to the controller, which reconciles sent asks and then
 * checks timeouts. The form's window, order, ticks and partner live here until createRequest
 * passes them to the store.
 */
#include "labs/babysitter/BabysitterScreen.h"

#include "core/LocaleTime.h"
#include "core/Scheduler.h"
#include "drafts/DraftStore.h"
#include "labs/babysitter/BabysitterReplyClassifier.h"

#include <utility>

namespace zarvo {

BabysitterScreen::BabysitterScreen(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    // Made before the controller, which takes a reference to it. Both are children of the screen.
    m_store = new BabysitterStore(m_deps.filePath, this);
    BabysitterController::Services services;
    services.drafts = m_deps.drafts;
    services.clock = m_deps.scheduler;
    services.groupLookup = m_deps.groupLookup;
    services.runInBackground = m_deps.runInBackground;
    services.locale = m_deps.locale;
    m_controller = new BabysitterController(*m_store, std::move(services), this);

    DebouncedContactSearch::Options roster;
    roster.search = m_deps.searchContacts;
    roster.runInBackground = m_deps.runSearch;
    roster.limit = kRosterSearchLimit;
    m_contactSearch = new DebouncedContactSearch(*m_deps.scheduler, roster, this);
    // Copies the roster search's options, so the two searches differ only in their limit.
    DebouncedContactSearch::Options partner = roster;
    partner.limit = kPartnerSearchLimit;
    m_partnerSearch = new DebouncedContactSearch(*m_deps.scheduler, partner, this);

    const QDateTime at = now();
    // The first window opens 24 hours from now and lasts three: 97,200 s is 27 hours. appeared
    // later passes it through the policy's normalisation.
    m_window = { at.addSecs(86'400), at.addSecs(97'200) };
    // Taken before databaseChanged is connected, so the first change is compared with the roster
    // as loaded.
    m_rosterSignature = rosterSignature();
    const QDate today = QDate::currentDate();
    // Steps of 15 from 0 to 1425 give 96 slots, the last at 23:45.
    for (int m = 0; m < 1440; m += 15) {
        m_timeSlots << QVariantMap { { QStringLiteral("minutes"), m },
            { QStringLiteral("label"),
                LocaleTime::shortTime(m_deps.locale, BabysitterScreenPolicy::atMinutes(today, m).time()) } };
    }

    connect(m_store, &BabysitterStore::databaseChanged, this, [this] {
        // The order is updated before the signals go out, so the view reads the new one. Both
        // signals are needed: the roster and request readers notify through changed, the form's
        // through formChanged.
        rosterMaybeChanged();
        emit changed();
        emit formChanged();
    });
    connect(m_store, &BabysitterStore::lastErrorChanged, this, &BabysitterScreen::changed);
    connect(m_controller, &BabysitterController::messagesChanged, this, &BabysitterScreen::changed);
    if (m_deps.drafts) {
        // The baseline keeps drafts already present from counting as a change; appeared reconciles
        // those.
        m_draftSignature = draftSignature();
        connect(m_deps.drafts, &DraftStore::draftsChanged, this, &BabysitterScreen::draftsMaybeChanged);
    }
}

QDateTime BabysitterScreen::now() const
{
    // Without a scheduler the time comes from the system clock, in UTC.
    return m_deps.scheduler ? m_deps.scheduler->now() : QDateTime::currentDateTimeUtc();
}

QObject *BabysitterScreen::controllerObject() const
{
    return m_controller;
}

QObject *BabysitterScreen::contactSearchObject() const
{
    return m_contactSearch;
}

QObject *BabysitterScreen::partnerSearchObject() const
{
    return m_partnerSearch;
}

QStringList BabysitterScreen::rosterSignature() const
{
    // One entry per sitter, such as "p1:0:true", in roster order. Only id, rank and active state
    // count, so saving a new rate or note does not reset the asking order.
    QStringList out;
    for (const BabysitterProfile &p : m_store->rosterOrder())
        out << p.id() + QLatin1Char(':') + QString::number(p.defaultRank) + QLatin1Char(':')
                + (p.isActive ? QStringLiteral("true") : QStringLiteral("false"));
    return out;
}

QStringList BabysitterScreen::draftSignature() const
{
    // Holds each draft's id and send time, so an edit to a draft's text goes unnoticed while a
    // new, removed or newly sent draft does not. An unsent draft ends in a bare colon.
    QStringList out;
    for (const Draft &d : m_deps.drafts->drafts())
        out << d.id + QLatin1Char(':') + d.sent_at.value_or(QString());
    return out;
}

void BabysitterScreen::rosterMaybeChanged()
{
    const QStringList signature = rosterSignature();
    if (signature == m_rosterSignature)
        return;
    // Stored before the sync, so the next comparison is against this roster.
    m_rosterSignature = signature;
    syncRequestOrder(true);
}

void BabysitterScreen::draftsMaybeChanged()
{
    const QStringList signature = draftSignature();
    if (signature == m_draftSignature)
        return;
    // Stored before the controller is called, so a draftsChanged raised meanwhile with the same
    // drafts stops at the comparison above.
    m_draftSignature = signature;
    // Reconciling comes before the timeout check, as in appeared, so the check works on asks whose
    // sending has already been taken into account. Both calls read the clock afresh.
    m_controller->reconcileSentDrafts(m_deps.drafts->drafts(), now());
    m_controller->checkTimeouts(now());
}

void BabysitterScreen::appeared()
{
    setWindow(BabysitterScreenPolicy::normalized(m_window));
    syncRequestOrder(true);
    // Replaces unsaved edits in the editor with the stored values.
    loadSelectedProfileFields();
    if (m_deps.drafts)
        m_controller->reconcileSentDrafts(m_deps.drafts->drafts(), now());
    m_controller->checkTimeouts(now());
}

// --- Roster and editor.

std::optional<BabysitterProfile> BabysitterScreen::selectedProfile() const
{
    // A stored selection is looked up by id alone: if that sitter is gone, the result does not
    // fall back to the first one. The fallback below applies only while nothing has been selected.
    if (m_selectedProfileID)
        return m_store->profile(*m_selectedProfileID);
    const auto roster = m_store->rosterOrder();
    if (roster.isEmpty())
        return std::nullopt;
    return roster.first();
}

void BabysitterScreen::loadSelectedProfileFields()
{
    const auto profile = selectedProfile();
    if (!profile)
        return;
    // Makes the fallback an explicit selection, so roster marks that row as selected and later
    // calls stay on this sitter even if the order changes.
    m_selectedProfileID = profile->id();
    m_editRate = profile->rate;
    m_editTags = profile->tags.join(QStringLiteral(", "));
    m_editNotes = profile->notes;
    m_editActive = profile->isActive;
    emit editChanged();
    emit changed();
}

void BabysitterScreen::selectProfile(const QString &id)
{
    if (m_selectedProfileID == id)
        return;
    m_selectedProfileID = id;
    loadSelectedProfileFields();
    // Needed for an id with no profile, since loading the fields then returns without a signal.
    emit changed();
}

void BabysitterScreen::addContact(const QString &matchId)
{
    const auto match = m_contactSearch->match(matchId);
    // A match that is no longer listed, or that has no handle, is ignored without an error
    // message.
    if (!match || !match->bestHandle)
        return;
    auto added = m_store->addContact(*match, std::nullopt, now());
    if (auto *e = std::get_if<BabysitterStoreError>(&added))
        return m_controller->setError(e->description());
    // A success clears an earlier refusal.
    m_controller->clearError();
    selectProfile(std::get<BabysitterProfile>(added).id());
    m_contactSearch->clear();
    syncRequestOrder(false);
}

void BabysitterScreen::saveProfile()
{
    const auto profile = selectedProfile();
    if (!profile)
        return;
    // The editor has no field for the preferred handle, so the stored one is passed back
    // unchanged. Tags are typed as one line and split by the policy.
    const auto refused = m_store->updateProfile(profile->id(), m_editRate, BabysitterScreenPolicy::typedTags(m_editTags),
        m_editNotes, profile->preferredHandle, m_editActive, now());
    // A value here means refusal; the typed fields are left alone, so the user can correct them
    // and save again.
    if (refused)
        return m_controller->setError(refused->description());
    m_controller->setStatus(QStringLiteral("Saved ") + profile->contact.name + QLatin1Char('.'));
    syncRequestOrder(false);
}

void BabysitterScreen::removeProfile()
{
    const auto profile = selectedProfile();
    if (!profile)
        return;
    if (const auto refused = m_store->removeProfile(profile->id()))
        return m_controller->setError(refused->description());
    m_controller->clearError();
    const auto roster = m_store->rosterOrder();
    // The selection moves to the first remaining sitter, or to none when the roster is empty.
    m_selectedProfileID = roster.isEmpty() ? std::nullopt : std::optional<QString>(roster.first().id());
    loadSelectedProfileFields();
    syncRequestOrder(false);
    // Covers the emptied roster, where loading the fields returns early and sends nothing.
    emit changed();
}

void BabysitterScreen::dragEntered(const QString &draggedId, const QString &targetId)
{
    if (draggedId.isEmpty() || draggedId == targetId)
        return;
    const auto roster = m_store->rosterOrder();
    int from = -1;
    int to = -1;
    for (int i = 0; i < roster.size(); ++i) {
        if (roster[i].id() == draggedId)
            from = i;
        if (roster[i].id() == targetId)
            to = i;
    }
    // Either id may be missing from the roster, for instance when something else was dragged in.
    if (from < 0 || to < 0)
        return;
    // The target is a gap counted before the row is lifted out, so a downward move needs one more.
    // In A, B, C, D, dragging A onto C passes 0 and 3 and gives B, C, A, D; dragging D onto B
    // passes 3 and 1 and gives A, D, B, C.
    m_store->reorderProfiles({ from }, to > from ? to + 1 : to, now());
    syncRequestOrder(true);
}

// --- New request.

void BabysitterScreen::setWindow(const BabysitterScreenPolicy::Window &window)
{
    // Takes the window as given, without checking it; the callers in this class run theirs through
    // the policy first.
    m_window = window;
    emit formChanged();
}

int BabysitterScreen::startMinute() const
{
    return BabysitterScreenPolicy::minutesFromMidnight(m_window.startsAt);
}

int BabysitterScreen::endMinute() const
{
    return BabysitterScreenPolicy::minutesFromMidnight(m_window.endsAt);
}

void BabysitterScreen::setStartMinute(int minutes)
{
    setWindow(BabysitterScreenPolicy::withStartMinutes(m_window, minutes));
}

void BabysitterScreen::setEndMinute(int minutes)
{
    setWindow(BabysitterScreenPolicy::withEndMinutes(m_window, minutes));
}

void BabysitterScreen::setRequestDate(const QDate &day)
{
    if (day.isValid())
        setWindow(BabysitterScreenPolicy::withDay(m_window, day));
}

bool BabysitterScreen::endsNextDay() const
{
    // Compares calendar days, not length: 18:30 to 01:00 is true, 08:00 to 23:00 on one day is
    // false.
    return !BabysitterScreenPolicy::sameDay(m_window.startsAt, m_window.endsAt);
}

void BabysitterScreen::syncRequestOrder(bool reset)
{
    QStringList active;
    for (const BabysitterProfile &p : m_store->activeProfiles())
        active << p.id();
    m_requestOrder = BabysitterScreenPolicy::syncedOrder(m_requestOrder, active, reset);
    // Unticked ids are kept, not ticked ones, so a newly added sitter starts ticked. Ids no longer
    // active are dropped: with b and c unticked and only a and b active, b remains, and c would
    // come back ticked.
    QSet<QString> kept;
    for (const QString &id : std::as_const(m_disabled)) {
        if (active.contains(id))
            kept.insert(id);
    }
    m_disabled = kept;
    emit formChanged();
}

void BabysitterScreen::setTicked(const QString &id, bool ticked)
{
    if (ticked)
        m_disabled.remove(id);
    else
        m_disabled.insert(id);
    emit formChanged();
}

void BabysitterScreen::moveRequestProfile(const QString &id, int delta)
{
    m_requestOrder = BabysitterScreenPolicy::moved(m_requestOrder, id, delta);
    emit formChanged();
}

void BabysitterScreen::choosePartner(const QString &matchId)
{
    const auto match = m_partnerSearch->match(matchId);
    if (!match)
        return;
    // A match that yields no snapshot clears the earlier partner instead of leaving it in place,
    // while an unlisted match changes nothing.
    const auto made = BabysitterStore::makeSnapshot(*match, match->bestHandle, now());
    if (const auto *s = std::get_if<BabysitterContactSnapshot>(&made))
        m_selectedPartner = *s;
    else
        m_selectedPartner.reset();
    m_partnerSearch->clear();
    emit formChanged();
}

void BabysitterScreen::clearPartner()
{
    m_selectedPartner.reset();
    emit formChanged();
}

bool BabysitterScreen::canCreateRequest() const
{
    // Equal times fail too; the window must have some length. Beyond that, one ticked sitter is
    // enough.
    if (m_window.endsAt <= m_window.startsAt)
        return false;
    for (const QString &id : m_requestOrder) {
        if (!m_disabled.contains(id))
            return true;
    }
    return false;
}

void BabysitterScreen::createRequest()
{
    QStringList ids;
    // Walks the order, not the set of unticked ids, so the request asks the ticked sitters in the
    // sequence shown on the form.
    for (const QString &id : std::as_const(m_requestOrder)) {
        if (!m_disabled.contains(id))
            ids << id;
    }
    auto made = m_store->createRequest(m_window.startsAt, m_window.endsAt, m_requestNote, m_selectedPartner, ids, now());
    // canCreateRequest is not consulted here, so a refusal can only come from the store, and its
    // text goes to the banner. The note, partner and ticks are not cleared on success.
    if (auto *e = std::get_if<BabysitterStoreError>(&made))
        return m_controller->setError(e->description());
    m_controller->setStatus(QStringLiteral("Request ready. Stage the first ask when you're ready."));
}

// --- Active request.

void BabysitterScreen::stageAsk()
{
    m_controller->stageNextAsk();
}

void BabysitterScreen::cancelRequest()
{
    m_controller->cancelActiveRequest();
}

void BabysitterScreen::mark(const QString &outreachId, const QString &outcome)
{
    m_controller->markOutcome(outreachId, outcome);
}

void BabysitterScreen::classifyReply(const QString &outreachId)
{
    using Intent = BabysitterReplyClassifier::Intent;
    const Intent intent = BabysitterReplyClassifier::classify(m_replyText);
    // An unclear reply, an empty one included, is recorded as needsUser, leaving the decision to
    // the user.
    m_controller->mark(outreachId,
        intent == Intent::accept        ? BabysitterOutcome::accepted
            : intent == Intent::decline ? BabysitterOutcome::declined
                                        : BabysitterOutcome::needsUser);
    // Cleared whatever the verdict, so the same text is not applied to another ask.
    m_replyText.clear();
    emit replyChanged();
}

// --- Readers.

QVariantList BabysitterScreen::roster() const
{
    QVariantList out;
    for (const BabysitterProfile &p : m_store->rosterOrder()) {
        // Ranks are stored from 0 and shown from 1. The selected flag follows the stored selection
        // only, not the first-sitter fallback of selectedProfile.
        out << QVariantMap { { QStringLiteral("id"), p.id() }, { QStringLiteral("name"), p.contact.name },
            { QStringLiteral("subtitle"), BabysitterScreenPolicy::rosterSubtitle(p) },
            { QStringLiteral("rank"), p.defaultRank + 1 }, { QStringLiteral("isActive"), p.isActive },
            { QStringLiteral("selected"), m_selectedProfileID == p.id() } };
    }
    return out;
}

QString BabysitterScreen::rosterSubtitleText() const
{
    // Counts the whole stored list, without filtering by active state.
    return QString::number(m_store->database().profiles.size()) + QStringLiteral(" saved");
}

QVariantMap BabysitterScreen::selectedPartnerForView() const
{
    if (!m_selectedPartner)
        return {};
    return { { QStringLiteral("name"), m_selectedPartner->name },
        { QStringLiteral("bestHandle"), m_selectedPartner->bestHandle } };
}

QVariantList BabysitterScreen::requestOrderForView() const
{
    QVariantList out;
    for (const QString &id : m_requestOrder) {
        const auto p = m_store->profile(id);
        // An id without a profile is left out of the view but stays in the order.
        if (!p)
            continue;
        out << QVariantMap { { QStringLiteral("id"), id }, { QStringLiteral("name"), p->contact.name },
            { QStringLiteral("ticked"), !m_disabled.contains(id) } };
    }
    return out;
}

bool BabysitterScreen::hasActiveSitters() const
{
    return !m_store->activeProfiles().isEmpty();
}

bool BabysitterScreen::hasActiveRequest() const
{
    return m_store->activeRequest().has_value();
}

QString BabysitterScreen::paneSubtitle() const
{
    const auto request = m_store->activeRequest();
    return request ? BabysitterScreenPolicy::paneSubtitle(request->status) : QStringLiteral("one active request at a time");
}

QString BabysitterScreen::requestWindow() const
{
    const auto request = m_store->activeRequest();
    return request ? BabysitterScreenPolicy::requestWindowText(*request, m_deps.locale) : QString();
}

QString BabysitterScreen::requestStatusLine() const
{
    const auto request = m_store->activeRequest();
    return request ? BabysitterScreenPolicy::statusLine(request->status) : QString();
}

QVariantMap BabysitterScreen::requestPartner() const
{
    const auto request = m_store->activeRequest();
    if (!request || !request->partner)
        return {};
    return { { QStringLiteral("name"), request->partner->name }, { QStringLiteral("bestHandle"), request->partner->bestHandle } };
}

QVariantMap BabysitterScreen::currentSitter() const
{
    const auto request = m_store->activeRequest();
    // The index is a stored value, so it is checked against the list before use; an index outside
    // a QList is not allowed.
    if (!request || request->currentIndex < 0 || request->currentIndex >= request->orderedSitterIDs.size())
        return {};
    const auto p = m_store->profile(request->orderedSitterIDs[qsizetype(request->currentIndex)]);
    if (!p)
        return {};
    // The rank is the place in this request's order, index 0 showing as 1, and may differ from the
    // roster rank.
    return { { QStringLiteral("name"), p->contact.name }, { QStringLiteral("handle"), p->sitterHandle() },
        { QStringLiteral("rank"), request->currentIndex + 1 } };
}

bool BabysitterScreen::stageAskEnabled() const
{
    const auto request = m_store->activeRequest();
    // Without an active request the policy is not asked and the result is false.
    return request && BabysitterScreenPolicy::stageAskEnabled(*request);
}

QVariantList BabysitterScreen::outreaches() const
{
    QVariantList out;
    const auto request = m_store->activeRequest();
    if (!request)
        return out;
    // Walks the list backwards to put the latest ask first.
    for (qsizetype i = request->outreaches.size() - 1; i >= 0; --i) {
        const BabysitterOutreach &o = request->outreaches[i];
        const auto p = m_store->profile(o.sitterID);
        // An ask outlives its sitter's profile; once that is removed, the row shows the generic
        // name.
        out << QVariantMap { { QStringLiteral("id"), o.id },
            { QStringLiteral("name"), p ? p->contact.name : QStringLiteral("Babysitter") },
            { QStringLiteral("status"), BabysitterScreenPolicy::outreachLabel(o.status) },
            { QStringLiteral("open"), isOpen(o.status) } };
    }
    return out;
}

QString BabysitterScreen::bannerText() const
{
    if (m_controller->errorMessage())
        return *m_controller->errorMessage();
    if (m_store->lastError())
        return *m_store->lastError();
    return m_controller->statusMessageText();
}

bool BabysitterScreen::bannerIsError() const
{
    // Tests the same two sources that bannerText tries before the status. The two must stay in
    // step, or an error would be shown as a plain status.
    return m_controller->errorMessage().has_value() || m_store->lastError().has_value();
}

QVariantList BabysitterScreen::stats() const
{
    QVariantList out;
    for (const BabysitterProfile &p : m_store->rosterOrder()) {
        // Counts, rates and times leave here as finished text, so the view does no formatting.
        out << QVariantMap { { QStringLiteral("id"), p.id() }, { QStringLiteral("name"), p.contact.name },
            { QStringLiteral("tags"), p.tags.isEmpty() ? QStringLiteral("No tags") : p.tags.join(QStringLiteral(", ")) },
            { QStringLiteral("asks"), QString::number(p.stats.asksSent) },
            { QStringLiteral("accept"), BabysitterScreenPolicy::rateText(BabysitterScreenPolicy::acceptanceRate(p.stats)) },
            { QStringLiteral("typical"), BabysitterScreenPolicy::durationText(p.stats.medianResponseSeconds()) } };
    }
    return out;
}

} // namespace zarvo
