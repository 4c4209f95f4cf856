/*
 * Hands tests the paths of the fake executables, fixed at compile time by macros.
 */
#include "support/FakeExecutables.h"

namespace zarvo {

QString fakeOsascriptPath()
{
    return QStringLiteral(ZARVO_FAKE_OSASCRIPT_PATH);
}

QString fakeCompanionPath()
{
    return QStringLiteral(ZARVO_FAKE_COMPANION_PATH);
}

} // namespace zarvo
