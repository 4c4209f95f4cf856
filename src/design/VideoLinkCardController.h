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
    // The inline web player's view, loaded only while playing.
    Q_PROPERTY(QUrl playerSource READ playerSource CONSTANT)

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
    [[nodiscard]] static QUrl playerSource();
    // Points every card at another player view (an empty URL restores the real one), e.g. one
    // that does not exist, as on a machine without the web engine.
    static void setPlayerSourceForTests(const QUrl &source);

    Q_INVOKABLE void activate();
    // Fetches the poster picture when allowed and not yet there; the view calls it when the
    // poster appears.
    Q_INVOKABLE void loadThumbnailIfAllowed();

    // The inline player's questions: whether it may show a page itself, and to open one it
    // refused in the browser (web addresses only).
    Q_INVOKABLE bool permitsNavigation(const QUrl &url) const;
    Q_INVOKABLE void openOutside(const QUrl &url);
    // The player could not be created (no web engine at run time): the card goes back to its
    // poster, opens the link in the browser now and for every later tap.
    Q_INVOKABLE void webPlayerUnavailable();

signals:
    void linkChanged();
    void stateChanged();

private:
    std::optional<VideoLink> m_link;
    bool m_embeddedPreviews = false;
    QImage m_thumbnail;
    bool m_playing = false;
    bool m_fetching = false;
    bool m_webPlayerFailed = false;

    [[nodiscard]] bool inlineWebPlayer() const;
    void openWatchURL();
};

} // namespace zarvo
