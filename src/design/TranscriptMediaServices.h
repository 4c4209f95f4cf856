#pragma once

#include <memory>

namespace zarvo {

class UrlOpener;
class VideoProbe;
class WhatsAppMediaFetcher;

// What the transcript widgets reach outside the view: the desktop's URL opener (files and video
// links opened outside the application), the video reader for posters, the WhatsApp media
// download, and whether inline players exist in this build. Set once by the composition root on
// the main thread before views are created; absent services make the widgets do nothing for that
// action (never crash).
struct TranscriptMediaServices {
    UrlOpener *urlOpener = nullptr;
    std::shared_ptr<VideoProbe> videoProbe;
    WhatsAppMediaFetcher *whatsappMedia = nullptr;
    // A local video plays inside the bubble; without it a tap on the poster opens the file.
    bool inlineVideoPlayer = false;
    // A video link plays inside its card; without it a tap opens the link in the browser.
    bool inlineWebPlayer = false;

    [[nodiscard]] static const TranscriptMediaServices &current();
    static void install(TranscriptMediaServices services);
};

} // namespace zarvo
