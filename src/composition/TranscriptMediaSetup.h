#pragma once

namespace zarvo {

// Gives the transcript widgets their outside services for the run: the desktop's URL opener, the
// system video reader, the WhatsApp media download and the inline players. `inlineWebPlayer` is
// what WebEngineSetup::initialize() reported. Main thread, after the application object exists
// and before the first transcript view is created; a second call keeps the first services.
void installTranscriptMediaServices(bool inlineWebPlayer);

} // namespace zarvo
