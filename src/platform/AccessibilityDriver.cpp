/*
 * Reports false through the application's event loop, so the caller's callback runs after this
 * call has returned, never inside it.
 */
#include "platform/AccessibilityDriver.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace zarvo {

void UnavailableAccessibilityDriver::openInBackground(const QUrl &, std::function<void(bool opened)> done)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [done = std::move(done)] {
            if (done)
                done(false);
        },
        Qt::QueuedConnection);
}

} // namespace zarvo
