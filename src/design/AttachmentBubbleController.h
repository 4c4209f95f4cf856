#pragma once

#include "design/AttachmentBubblePolicy.h"
#include "models/MessageAttachmentRef.h"

#include <QImage>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// The state of one attachment view: which kind it shows, the thumbnail or poster once loaded,
// the WhatsApp download, and what a tap does. Loads start when the view shows a thumbnail kind and
// their results are dropped when the view is gone or its file changed meanwhile.
class AttachmentBubbleController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant attachment READ attachmentVariant WRITE setAttachment NOTIFY attachmentChanged)
    Q_PROPERTY(QString kind READ kind NOTIFY stateChanged)
    Q_PROPERTY(QImage thumbnail READ thumbnail NOTIFY stateChanged)
    Q_PROPERTY(QImage poster READ poster NOTIFY stateChanged)
    Q_PROPERTY(bool hasDuration READ hasDuration NOTIFY stateChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY stateChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY stateChanged)
    Q_PROPERTY(QUrl mediaUrl READ mediaUrl NOTIFY stateChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY stateChanged)
    Q_PROPERTY(QString cardSymbol READ cardSymbol NOTIFY stateChanged)
    Q_PROPERTY(QString cardText READ cardText NOTIFY stateChanged)
    Q_PROPERTY(QSize frameSize READ frameSize NOTIFY stateChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY attachmentChanged)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY attachmentChanged)
    Q_PROPERTY(bool pillEnabled READ pillEnabled NOTIFY stateChanged)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY stateChanged)

public:
    explicit AttachmentBubbleController(QObject *parent = nullptr);
    ~AttachmentBubbleController() override;

    [[nodiscard]] QVariant attachmentVariant() const;
    void setAttachment(const QVariant &attachment);
    void setAttachment(const MessageAttachmentRef &attachment);
    [[nodiscard]] const MessageAttachmentRef &attachment() const { return m_attachment; }
    [[nodiscard]] const AttachmentBubblePolicy::State &state() const { return m_state; }

    [[nodiscard]] QString kind() const;
    [[nodiscard]] AttachmentBubblePolicy::Kind kindValue() const;
    [[nodiscard]] QImage thumbnail() const { return m_thumbnail; }
    [[nodiscard]] QImage poster() const { return m_poster; }
    [[nodiscard]] bool hasDuration() const { return m_duration.has_value(); }
    [[nodiscard]] QString durationText() const;
    [[nodiscard]] bool playing() const { return m_playing; }
    [[nodiscard]] QUrl mediaUrl() const;
    [[nodiscard]] bool downloading() const { return m_state.downloading; }
    [[nodiscard]] QString cardSymbol() const;
    [[nodiscard]] QString cardText() const;
    [[nodiscard]] QSize frameSize() const;
    [[nodiscard]] QString displayName() const { return m_attachment.displayName(); }
    [[nodiscard]] QString sizeText() const;
    [[nodiscard]] bool pillEnabled() const;
    [[nodiscard]] QString accessibleName() const;

    // Starts the thumbnail or poster load the current kind needs (nothing when one is loaded or
    // running). The view calls it whenever the kind it shows changes.
    Q_INVOKABLE void load();
    // The tap on the view: open a photo or file, start a video, fetch WhatsApp media.
    Q_INVOKABLE void activate();
    // The inline player could not start: open the video outside instead.
    Q_INVOKABLE void playerFailed();

signals:
    void attachmentChanged();
    void stateChanged();

private:
    void thumbnailLoaded(quint64 generation, const QString &path, const std::optional<QImage> &image);
    void openExternally(const QUrl &url);
    void download();
    void reset();

    MessageAttachmentRef m_attachment;
    AttachmentBubblePolicy::State m_state;
    QImage m_thumbnail;
    QImage m_poster;
    std::optional<double> m_duration;
    bool m_playing = false;
    QString m_loadingPath; // the file whose load is running
    quint64 m_generation = 0; // a new attachment or file outdates running loads
};

} // namespace zarvo
