/*
 * Asks Qt for its image formats inside a pool job and drops the answer, because the query itself
 * loads the plugins.
 */
#include "shell/StartupWarmUp.h"

#include "core/PoolJob.h"

#include <QImageReader>

namespace zarvo::StartupWarmUp {

void startInBackground()
{
    PoolJob::start([] { (void)QImageReader::supportedImageFormats(); });
}

} // namespace zarvo::StartupWarmUp
