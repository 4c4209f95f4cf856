/*
 * Holds one process-wide flag, false until recordAvailable() sets it, with no lock around it.
 */
#include "composition/WebEngineSetup.h"

namespace zarvo::WebEngineSetup {

namespace {
bool g_available = false;
}

bool available()
{
    return g_available;
}

void recordAvailable(bool available)
{
    g_available = available;
}

} // namespace zarvo::WebEngineSetup
