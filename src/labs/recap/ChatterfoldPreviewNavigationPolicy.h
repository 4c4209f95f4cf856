#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace zarvo {

// What the preview does with one navigation.
struct ChatterfoldPreviewNavigationDecision {
    enum class Kind {
        allowInPreview,
        cancel,
        openExternally, // the navigation is cancelled and `url` goes to the default browser
    };
    Kind kind = Kind::cancel;
    QUrl url;

    static ChatterfoldPreviewNavigationDecision allowInPreview() { return { Kind::allowInPreview, {} }; }
    static ChatterfoldPreviewNavigationDecision cancel() { return { Kind::cancel, {} }; }
    static ChatterfoldPreviewNavigationDecision openExternally(QUrl url) { return { Kind::openExternally, std::move(url) }; }
    friend bool operator==(const ChatterfoldPreviewNavigationDecision &, const ChatterfoldPreviewNavigationDecision &)
        = default;
};

// What started a navigation. Only the user's own gestures may send a web address to the browser:
// a page script that moves itself to a web address is refused, so that the page cannot open
// browser tabs (and carry data in their addresses) on its own.
enum class ChatterfoldPreviewNavigationTrigger {
    linkClick, // the user clicked a link
    userNewWindow, // the user asked for a new window (e.g. a link with a target)
    other, // scripts, redirects, reloads, form posts, new windows nobody asked for
};

// The rules that keep the story preview on its own files. The page may show and load what lies
// below its folder (compared after resolving symbolic links and "..", so neither a link inside the
// folder nor a sibling folder with a longer name gets out) and nothing that leaves the machine.
// Every frame follows the same rules.
class ChatterfoldPreviewNavigationPolicy {
public:
    explicit ChatterfoldPreviewNavigationPolicy(QString readAccessDirectory);

    // The decision for a navigation of any frame or a new window:
    //   no URL -> cancel; an allowed file -> allowInPreview; any other file -> cancel;
    //   http(s) -> openExternally on a link click or a user's new window, else cancel;
    //   about: -> allowInPreview; anything else -> cancel.
    [[nodiscard]] ChatterfoldPreviewNavigationDecision decision(
        const std::optional<QUrl> &url, ChatterfoldPreviewNavigationTrigger trigger) const;

    // Whether a local file URL lies in the folder or below it, after both are resolved.
    [[nodiscard]] bool isAllowedFile(const QUrl &url) const;

    // Whether the page may load this resource at all (images, scripts, fetches, frames): files
    // below the folder, about:, data: and blob: only. Nothing else leaves the machine.
    [[nodiscard]] bool permitsRequest(const QUrl &url) const;

    [[nodiscard]] const QString &readAccessDirectory() const { return m_directory; }

private:
    QString m_directory; // as given
    QString m_resolvedDirectory; // resolved once; empty when the folder does not exist
};

} // namespace zarvo
