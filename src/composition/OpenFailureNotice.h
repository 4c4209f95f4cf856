#pragma once

namespace zarvo {

// Says so on screen when the desktop could not open a link, a folder or a file (no xdg-open, no
// browser or file manager): a small window with the sentence, whose text can be selected and
// copied so that the user can open it by hand. Installed once, by the application, on the main
// thread.
void installOpenFailureNotice();

} // namespace zarvo
