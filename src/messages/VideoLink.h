#pragma once

#include <QHashFunctions>
#include <QString>
#include <QUrl>
#include <optional>

namespace zarvo {

// A link to a video on one of the two video services whose links get a card in the transcript.
struct VideoLink {
    enum class Provider { youtube, vimeo };

    Provider provider = Provider::youtube;
    QString videoID; // 11 characters for YouTube, at least 6 decimal digits for Vimeo
    QUrl watchURL; // the link as it was found

    // "<provider>:<video id>"; the same for every link form that leads to one video.
    [[nodiscard]] QString id() const;

    // The still image shown on the card (YouTube only).
    [[nodiscard]] std::optional<QUrl> thumbnailURL() const;
    // The address the inline player loads (the no-cookie host for YouTube).
    [[nodiscard]] std::optional<QUrl> embedURL() const;

    bool operator==(const VideoLink &) const = default;
};

[[nodiscard]] QString toString(VideoLink::Provider provider);
[[nodiscard]] std::optional<VideoLink::Provider> videoProviderFromString(const QString &text);

size_t qHash(const VideoLink &link, size_t seed = 0);

} // namespace zarvo
