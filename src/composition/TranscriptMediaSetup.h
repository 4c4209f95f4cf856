#pragma once

namespace zarvo {

// Gives the transcript widgets their outside services for the run: the desktop's URL opener, the
// system video reader, the WhatsApp media download and the inline players (the web player only
// when WebEngineSetup::initialize() found the web engine). Main thread, after the application
// object exists and before the first transcript view is created; a second call keeps the first
// services.
void installTranscriptMediaServices();

} // namespace zarvo
