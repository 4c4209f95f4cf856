#pragma once

#include <QString>

namespace zarvo {

// Absolute paths of the stand-in executables built with the tests.
QString fakeOsascriptPath();
QString fakeCompanionPath();

} // namespace zarvo
