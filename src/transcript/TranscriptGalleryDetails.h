#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace zarvo {

class MessageConversationDetail;
class Scheduler;

// Transcripts in fixed states for the gallery: "loading", "reconnecting", "empty", "messages"
// (a group with date lines, senders, reactions, an attachment and a receipt), "staged" (a staged
// draft under the messages), "optimistic" (a direct send in flight and one that failed) and
// "error" (a refusal under the composer). Their reads are answered from memory. Only the
// gallery uses it; the application never creates it.
class TranscriptGalleryDetails : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    ~TranscriptGalleryDetails() override;
    static TranscriptGalleryDetails *create(QQmlEngine *, QJSEngine *);

    // The detail of one state, made on first use and kept for the process.
    Q_INVOKABLE QObject *detail(const QString &state);

private:
    explicit TranscriptGalleryDetails(QObject *parent = nullptr);
    std::unique_ptr<MessageConversationDetail> make(const QString &state);

    std::unique_ptr<Scheduler> m_scheduler;
    QHash<QString, MessageConversationDetail *> m_details;
};

} // namespace zarvo
