#pragma once

#include <QImage>
#include <QObject>
#include <QTemporaryDir>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace zarvo {

class FakeVideoProbe;
class WhatsAppMediaFetcher;

// Sample media for the gallery pages of the transcript widgets: a photo, a portrait photo, a
// video with a known poster and length and a document, written once to a private temporary
// folder, and WhatsApp media whose download never ends ("loading") or always fails ("failed").
// Creating it fixes the widgets' clock at 2026-03-12 15:00 UTC so that times read the same on
// every run. Only the gallery uses it; the application never creates it.
class TranscriptGallerySamples : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantMap photo READ photo CONSTANT)
    Q_PROPERTY(QVariantMap portrait READ portrait CONSTANT)
    Q_PROPERTY(QVariantMap video READ video CONSTANT)
    Q_PROPERTY(QVariantMap document READ document CONSTANT)
    Q_PROPERTY(QImage avatarPhoto READ avatarPhoto CONSTANT)

public:
    ~TranscriptGallerySamples() override;

    // One set for the process, shared by every engine.
    static TranscriptGallerySamples *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] QVariantMap photo() const { return m_photo; }
    [[nodiscard]] QVariantMap portrait() const { return m_portrait; }
    [[nodiscard]] QVariantMap video() const { return m_video; }
    [[nodiscard]] QVariantMap document() const { return m_document; }
    [[nodiscard]] QImage avatarPhoto() const { return m_avatar; }

    // WhatsApp media of a MIME type whose download stays "loading" or "failed".
    Q_INVOKABLE QVariantMap whatsappMedia(const QString &mimeType, const QString &outcome) const;

private:
    explicit TranscriptGallerySamples(QObject *parent = nullptr);

    QTemporaryDir m_dir;
    std::shared_ptr<FakeVideoProbe> m_probe;
    std::unique_ptr<WhatsAppMediaFetcher> m_fetcher;
    QVariantMap m_photo, m_portrait, m_video, m_document;
    QImage m_avatar;
};

} // namespace zarvo
