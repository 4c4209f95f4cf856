#pragma once

#include "platform/UrlOpener.h"

#include <QHash>
#include <QList>

namespace zarvo {

// Records the URLs it is asked to open; handlers are set per scheme by the test.
class FakeUrlOpener final : public UrlOpener {
public:
    struct Opened {
        QUrl url;
        QString handlerId; // empty for open()
    };

    void setHandler(const QString &scheme, UrlHandler handler)
    {
        m_handlers.insert(scheme.toLower(), std::move(handler));
    }
    void removeHandler(const QString &scheme) { m_handlers.remove(scheme.toLower()); }
    // Makes the desktop refuse (or again accept) every URL.
    void setOpenFails(bool fails) { m_fails = fails; }
    const QList<Opened> &opened() const { return m_opened; }

    [[nodiscard]] std::optional<UrlHandler> handlerForScheme(const QString &scheme) const override;
    [[nodiscard]] UrlOpenResult open(const QUrl &url) override;
    [[nodiscard]] UrlOpenResult openWith(const QUrl &url, const QString &handlerId) override;

private:
    QHash<QString, UrlHandler> m_handlers;
    QList<Opened> m_opened;
    bool m_fails = false;
};

} // namespace zarvo
