/*
 * Offers conversations and address-book contacts for a typed query and reports the one chosen
 * through the onPick callback. Conversations are filtered on the spot from the list given at
 * construction, while contacts come from a background search that setQuery starts and
 * installContacts finishes on the main thread. A token numbers the searches so that an answer to
 * an older query is ignored. Pressing submit before the contacts have arrived is remembered and
 * carried out when they do.
 */
#include "messagespane/MessagesComposePickerModel.h"

#include "conversations/ConversationSearchPolicy.h"
#include "core/Graphemes.h"
#include "core/PoolJob.h"
#include "services/ContactAvatarStore.h"
#include "services/MessagingHandle.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace zarvo {

namespace {

// User-perceived characters.
qsizetype characterCount(const QString &text)
{
    return Graphemes::count(text);
}

QString platformText(Platform platform)
{
    // Any platform other than WhatsApp is labelled iMessage.
    return platform == Platform::WhatsApp ? QStringLiteral("WhatsApp") : QStringLiteral("iMessage");
}

} // namespace

MessagesComposePickerModel::MessagesComposePickerModel(QList<MessageConversation> conversations,
    Services services, std::function<void(const MessagesComposePick &)> onPick, QObject *parent)
    : QObject(parent)
    , m_conversations(std::move(conversations))
    , m_services(std::move(services))
    , m_onPick(std::move(onPick))
{
    // Remembers the canonical keys of the listed conversations so that the contact search can
    // leave out people who already have one. Handles without a key are not recorded.
    for (const MessageConversation &row : m_conversations) {
        if (const std::optional<QString> key = ContactAvatarStore::canonicalKey(row.recent.handle))
            m_listedKeys.insert(*key);
    }
}

void MessagesComposePickerModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    // A submit still waiting belonged to the previous text; leaving it set would pick a result of
    // the new query that the user has not confirmed.
    m_submitWhenAnswered = false;
    // The search state is updated before the signals go out, so a view that reads the rows in
    // response sees a short query's contacts already cleared. For a longer query the previous
    // contacts stay until the new answer arrives.
    startContactSearch();
    emit queryChanged();
    emit contactsChanged();
}

void MessagesComposePickerModel::startContactSearch()
{
    // The token advances even when no search follows. If "ann" started search 2 and the text
    // shrinks to "a", the token becomes 3 and the answer to 2 is dropped instead of filling a list
    // that was just cleared.
    const quint64 token = ++m_searchToken;
    const QString trimmed = m_query.trimmed();
    if (characterCount(trimmed) < 2 || !m_services.searchContacts) {
        m_searching = false;
        m_contacts.clear();
        return;
    }
    m_searching = true;
    // The job may outlive this object and run on another thread, so it captures copies and a
    // QPointer rather than reading members.
    const auto search = m_services.searchContacts;
    const QSet<QString> listed = m_listedKeys;
    QPointer<MessagesComposePickerModel> self(this);
    auto job = [=] {
        QList<ContactMatch> kept;
        for (const ContactMatch &match : search(trimmed, kContactLimit)) {
            // A contact without a handle cannot be written to, so it is not offered.
            if (!match.bestHandle)
                continue;
            const std::optional<QString> key = ContactAvatarStore::canonicalKey(*match.bestHandle);
            // The limit was already passed to the search, before this filter, so fewer contacts
            // than kContactLimit can remain even when more would match.
            if (key && !listed.contains(*key))
                kept.append(match);
        }
        PoolJob::toMainThread([=] {
            // The pointer is tested on the main thread, right before use, because the picker may
            // have been closed while the search ran.
            if (self)
                self->installContacts(token, kept);
        });
    };
    if (m_services.runner)
        m_services.runner(BackgroundPriority::Default, std::move(job));
    else
        PoolJob::start(std::move(job));
}

void MessagesComposePickerModel::installContacts(quint64 token, const QList<ContactMatch> &matches)
{
    // Searches can finish out of order; an answer that does not carry the latest token must change
    // neither the contacts nor m_searching, which describe the newer query.
    if (token != m_searchToken)
        return;
    m_searching = false;
    m_contacts = matches;
    emit contactsChanged();
    if (m_submitWhenAnswered) {
        // The flag is cleared before the call and m_searching is already false, so
        // submitFirstResult now picks a result or does nothing, but does not wait again.
        m_submitWhenAnswered = false;
        submitFirstResult();
    }
}

QList<MessageConversation> MessagesComposePickerModel::matchingConversations() const
{
    const QString trimmed = m_query.trimmed();
    // A blank query shows the head of the list as suggestions; mid() returns what there is when
    // the list is shorter.
    if (trimmed.isEmpty())
        return m_conversations.mid(0, kInitialConversations);
    const QList<MessageConversation> matches = ConversationSearchPolicy::filtered(m_conversations, trimmed);
    return matches.size() > kQueryConversations ? matches.mid(0, kQueryConversations) : matches;
}

QVariantList MessagesComposePickerModel::conversationRows() const
{
    QVariantList rows;
    for (const MessageConversation &row : matchingConversations()) {
        const RecentComposeThread &thread = row.recent;
        rows.append(QVariantMap {
            { QStringLiteral("id"), thread.id },
            { QStringLiteral("title"), thread.title },
            { QStringLiteral("subtitle"),
                thread.lastMessagePreview.isEmpty() ? thread.subtitle : thread.lastMessagePreview },
            { QStringLiteral("handle"), thread.handle },
            { QStringLiteral("isGroup"), thread.isGroupConversation() },
            { QStringLiteral("platform"), platformText(thread.platform) },
        });
    }
    return rows;
}

QVariantList MessagesComposePickerModel::contactRows() const
{
    QVariantList rows;
    for (qsizetype i = 0; i < m_contacts.size(); ++i) {
        const ContactMatch &match = m_contacts[i];
        // The index is the position in m_contacts that pickContact expects, so it is valid until
        // the contacts are replaced.
        rows.append(QVariantMap {
            { QStringLiteral("index"), int(i) },
            { QStringLiteral("title"), match.name },
            { QStringLiteral("subtitle"), match.bestHandle.value_or(QString()) },
            { QStringLiteral("handle"), match.bestHandle.value_or(QString()) },
            { QStringLiteral("isGroup"), false },
            { QStringLiteral("platform"), platformText(Platform::IMessage) },
        });
    }
    return rows;
}

QString MessagesComposePickerModel::emptyText() const
{
    if (!m_contacts.isEmpty() || !matchingConversations().isEmpty())
        return {};
    return characterCount(m_query) > 1 ? QStringLiteral("No matches.")
                                       : QStringLiteral("Type a name, number, or email.");
}

void MessagesComposePickerModel::submitFirstResult()
{
    // Conversations win over contacts and need no waiting, since they are filtered synchronously.
    const QList<MessageConversation> conversations = matchingConversations();
    if (!conversations.isEmpty()) {
        pickConversation(conversations.first().id());
        return;
    }
    // During a search m_contacts may still hold the previous query's answer, so this test has to
    // come before the contacts are used. Typing "ann" and pressing return at once waits for the
    // matches of "ann".
    if (m_searching) {
        m_submitWhenAnswered = true;
        return;
    }
    if (!m_contacts.isEmpty())
        pickContact(0);
}

void MessagesComposePickerModel::pickConversation(const QString &id)
{
    if (m_onPick)
        m_onPick(MessagesComposePick::conversation(id));
}

void MessagesComposePickerModel::pickContact(int index)
{
    // The view may send an index from rows that have since been replaced, so it is checked against
    // the current list, and the handle is checked before it is dereferenced below.
    if (index < 0 || index >= m_contacts.size() || !m_contacts[index].bestHandle)
        return;
    const ContactMatch match = m_contacts[index];
    // The number as the Messages database writes it, not as the address book formats it: the
    // draft then joins the person's conversation instead of making a row of its own.
    if (m_onPick)
        m_onPick(MessagesComposePick::newContact(match.name, MessagingHandle::normalized(*match.bestHandle)));
}

} // namespace zarvo
