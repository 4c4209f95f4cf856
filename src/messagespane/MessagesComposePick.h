#pragma once

#include <QString>

namespace zarvo {

// What the compose picker answers: a listed conversation, or a person from the address book
// who has none yet.
struct MessagesComposePick {
    enum class Kind { Conversation, NewContact };

    Kind kind = Kind::Conversation;
    // The conversation's id (Conversation).
    QString conversationID;
    // The person (NewContact).
    QString name;
    QString handle;

    static MessagesComposePick conversation(QString id)
    {
        return { Kind::Conversation, std::move(id), {}, {} };
    }
    static MessagesComposePick newContact(QString name, QString handle)
    {
        return { Kind::NewContact, {}, std::move(name), std::move(handle) };
    }

    bool operator==(const MessagesComposePick &) const = default;
};

} // namespace zarvo
