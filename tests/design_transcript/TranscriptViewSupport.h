#pragma once

#include "design/TranscriptMediaServices.h"
#include "design/TranscriptWidgets.h"
#include "design/ViewHarness.h"
#include "design/WhatsAppMediaFetcher.h"
#include "messages/FakeVideoProbe.h"
#include "platform/FakeUrlOpener.h"

#include <QPointer>
#include <QQuickItem>
#include <QTest>
#include <QUrl>

namespace zarvo {

// A WhatsApp media download that the test answers by hand.
class FakeWhatsAppMediaFetcher final : public WhatsAppMediaFetcher {
public:
    struct Call {
        QString threadJID, messageID;
        QPointer<QObject> context;
        std::function<void(std::optional<QString>)> done;
    };
    void downloadMedia(const QString &threadJID, const QString &messageID, QObject *context,
        std::function<void(std::optional<QString>)> done) override
    {
        calls.append({ threadJID, messageID, context, std::move(done) });
    }
    void answer(std::optional<QString> path)
    {
        Call call = calls.takeLast();
        if (call.context)
            call.done(std::move(path));
    }
    QList<Call> calls;
};

// The widgets' outside services, replaced by fakes for one test and taken away after it; times
// are shown relative to a fixed moment.
class FakeTranscriptServices {
public:
    explicit FakeTranscriptServices(bool inlineVideo = false)
    {
        TranscriptMediaServices services;
        services.urlOpener = &opener;
        services.videoProbe = probe;
        services.whatsappMedia = &fetcher;
        services.inlineVideoPlayer = inlineVideo;
        TranscriptMediaServices::install(services);
        TranscriptWidgets::instance()->setFixedNow(
            QDateTime::fromString(QStringLiteral("2026-03-12T15:00:00Z"), Qt::ISODate));
    }
    ~FakeTranscriptServices()
    {
        TranscriptMediaServices::install({});
        TranscriptWidgets::instance()->setFixedNow({});
    }

    FakeUrlOpener opener;
    std::shared_ptr<FakeVideoProbe> probe = std::make_shared<FakeVideoProbe>();
    FakeWhatsAppMediaFetcher fetcher;
};

// Items by object name through the visual tree (delegates of repeaters are not QObject children).
inline QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    if (!root)
        return found;
    if (root->objectName() == name)
        found.append(root);
    for (QQuickItem *child : root->childItems())
        found.append(itemsNamed(child, name));
    return found;
}

inline QPoint scenePoint(const QQuickItem *item, QPointF local)
{
    return item->mapToScene(local).toPoint();
}

inline void click(ViewHarness &harness, QPoint at, Qt::MouseButton button = Qt::LeftButton,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mouseClick(&harness.view(), button, modifiers, at);
}

} // namespace zarvo
