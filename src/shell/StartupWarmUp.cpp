#include "shell/StartupWarmUp.h"

#include <QImageReader>
#include <QThreadPool>

namespace zarvo::StartupWarmUp {

void startInBackground()
{
    QThreadPool::globalInstance()->start([] { (void)QImageReader::supportedImageFormats(); });
}

} // namespace zarvo::StartupWarmUp
