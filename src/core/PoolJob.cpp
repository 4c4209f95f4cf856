#include "core/PoolJob.h"

namespace zarvo {

QThreadPool *PoolJob::applicationPool()
{
    // Never destroyed: a job may be started from a static's destructor after the application
    // object is gone. Its idle threads end on their own.
    static QThreadPool *const pool = [] {
        auto *made = new QThreadPool;
        made->setObjectName(QStringLiteral("zarvo-jobs"));
        qAddPostRoutine([] { applicationPool()->waitForDone(); });
        return made;
    }();
    return pool;
}

} // namespace zarvo
