#pragma once

#include "conversations/MessageConversation.h"
#include "messagespane/MessagesComposePick.h"
#include "services/ContactMatch.h"
#include "viewstate/ConversationDataLoaders.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <functional>

namespace zarvo {

// The "new message" picker: one "To:" field that lists the loaded conversations matching the
// text and, below them, address-book people who have no conversation yet. A choice is reported
// through the pick callback and nothing else happens here; closing is the caller's work.
//
// Main thread. The address book is searched on a worker thread for each text of two characters
// or more; an answer for a text no longer typed is dropped, as is every answer once the model is
// gone.
class MessagesComposePickerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // Rows of maps: id, title, subtitle, handle, isGroup, platform ("iMessage" or "WhatsApp").
    Q_PROPERTY(QVariantList conversationRows READ conversationRows NOTIFY queryChanged)
    // Rows of maps: index, title, subtitle, handle, isGroup, platform.
    Q_PROPERTY(QVariantList contactRows READ contactRows NOTIFY contactsChanged)
    // The hint shown while nothing is listed; empty while something is.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY contactsChanged)

public:
    static constexpr int kContactLimit = 12;
    static constexpr qsizetype kQueryConversations = 8;
    static constexpr qsizetype kInitialConversations = 10;

    struct Services {
        // Blocking address-book name search, called on worker threads only.
        std::function<QList<ContactMatch>(const QString &query, int limit)> searchContacts;
        // Jobs to a worker thread; none runs them on the application's pool.
        BackgroundRunner runner;
    };

    MessagesComposePickerModel(QList<MessageConversation> conversations, Services services,
        std::function<void(const MessagesComposePick &)> onPick, QObject *parent = nullptr);

    [[nodiscard]] const QString &query() const { return m_query; }
    void setQuery(const QString &query);

    [[nodiscard]] QList<MessageConversation> matchingConversations() const;
    [[nodiscard]] const QList<ContactMatch> &contactMatches() const { return m_contacts; }
    [[nodiscard]] QVariantList conversationRows() const;
    [[nodiscard]] QVariantList contactRows() const;
    [[nodiscard]] QString emptyText() const;

    // Return in the field: the first conversation listed, else the first contact. While the
    // address book is still being asked about the text and no conversation is listed, the pick
    // waits for its answer.
    Q_INVOKABLE void submitFirstResult();
    Q_INVOKABLE void pickConversation(const QString &id);
    Q_INVOKABLE void pickContact(int index);

signals:
    void queryChanged();
    void contactsChanged();

private:
    void startContactSearch();
    void installContacts(quint64 token, const QList<ContactMatch> &matches);

    QList<MessageConversation> m_conversations;
    QSet<QString> m_listedKeys;
    Services m_services;
    std::function<void(const MessagesComposePick &)> m_onPick;
    QString m_query;
    QList<ContactMatch> m_contacts;
    quint64 m_searchToken = 0;
    bool m_searching = false;
    bool m_submitWhenAnswered = false;
};

} // namespace zarvo
