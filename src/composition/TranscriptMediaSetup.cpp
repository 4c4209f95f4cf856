/*
 * Fills one TranscriptMediaServices with the URL opener, video probe, media download and player
 * switches, and installs it once for the process.
 */
#include "composition/TranscriptMediaSetup.h"

#include "composition/WebEngineSetup.h"
#include "composition/WhatsAppMediaDownloads.h"
#include "design/TranscriptMediaServices.h"
#include "messages/FfmpegVideoProbe.h"
#include "platform/DesktopUrlOpener.h"

namespace zarvo {

void installTranscriptMediaServices()
{
    // The services live for the whole run: views hold plain pointers to them.
    static DesktopUrlOpener *opener = nullptr;
    static WhatsAppMediaDownloads *downloads = nullptr;
    // The opener doubles as the mark that installation has happened. It is tested without a lock,
    // which is why calls belong on one thread.
    if (opener)
        return;
    opener = new DesktopUrlOpener();
    downloads = new WhatsAppMediaDownloads();

    TranscriptMediaServices services;
    services.urlOpener = opener;
    services.videoProbe = FfmpegVideoProbe::systemProbe();
    services.whatsappMedia = downloads;
    services.inlineVideoPlayer = true;
    // Read once, here: a web engine initialized after this point would not turn the web player on.
    services.inlineWebPlayer = WebEngineSetup::available();
    TranscriptMediaServices::install(std::move(services));
}

} // namespace zarvo
