#pragma once

#include "messages/VideoLink.h"

#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

namespace zarvo {

// Finds the YouTube and Vimeo video links in a message's text. Pure: no network, no files.
class VideoLinkDetector {
public:
    // The video links of the text, in order of first appearance, one per video id.
    [[nodiscard]] static std::vector<VideoLink> detect(const QString &text);

    // The video a single URL leads to, if any. Hosts are compared in lower case; path prefixes
    // and the query name "v" exactly.
    [[nodiscard]] static std::optional<VideoLink> classify(const QUrl &url);

    [[nodiscard]] static bool isValidYouTubeID(const QString &candidate);
    [[nodiscard]] static bool isValidVimeoID(const QString &candidate);
};

} // namespace zarvo
