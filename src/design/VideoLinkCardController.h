#pragma once

#include "messages/VideoLink.h"

#include <QImage>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace zarvo {

// The state of one video link card: its poster picture (fetched only while previews are allowed)
// and whether it plays inline. A tap plays inline when previews are allowed and the build has an
// inline web player; otherwise it opens the link in the browser.
class VideoLinkCardController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant link READ linkVariant WRITE setLink NOTIFY linkChanged)
    Q_PROPERTY(bool embeddedPreviews READ embeddedPreviews WRITE setEmbeddedPreviews NOTIFY linkChanged)
    Q_PROPERTY(QString provider READ provider NOTIFY linkChanged)
    Q_PROPERTY(QString providerName READ providerName NOTIFY linkChanged)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY linkChanged)
    Q_PROPERTY(bool showsExternalMark READ showsExternalMark NOTIFY linkChanged)
    Q_PROPERTY(QUrl embedUrl READ embedUrl NOTIFY linkChanged)
    Q_PROPERTY(QImage thumbnail READ thumbnail NOTIFY stateChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY stateChanged)

public:
    explicit VideoLinkCardController(QObject *parent = nullptr);

    [[nodiscard]] QVariant linkVariant() const;
    void setLink(const QVariant &link);
    void setLink(const VideoLink &link);
    [[nodiscard]] bool embeddedPreviews() const { return m_embeddedPreviews; }
    void setEmbeddedPreviews(bool allowed);

    [[nodiscard]] QString provider() const;
    [[nodiscard]] QString providerName() const;
    [[nodiscard]] QString accessibleName() const;
    [[nodiscard]] bool showsExternalMark() const;
    [[nodiscard]] QUrl embedUrl() const;
    [[nodiscard]] QImage thumbnail() const { return m_thumbnail; }
    [[nodiscard]] bool playing() const { return m_playing; }

    Q_INVOKABLE void activate();
    // Fetches the poster picture when allowed and not yet there; the view calls it when the
    // poster appears.
    Q_INVOKABLE void loadThumbnailIfAllowed();

signals:
    void linkChanged();
    void stateChanged();

private:
    std::optional<VideoLink> m_link;
    bool m_embeddedPreviews = false;
    QImage m_thumbnail;
    bool m_playing = false;
    bool m_fetching = false;
};

} // namespace zarvo
