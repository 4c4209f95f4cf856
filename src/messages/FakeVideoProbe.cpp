/*
 * Answers from a table in memory; one mutex guards both the table and the request log, so tests
 * may call it from several threads.
 */
#include "messages/FakeVideoProbe.h"

#include <QMutexLocker>

namespace zarvo {

void FakeVideoProbe::addVideo(const QString &path, Video video)
{
    QMutexLocker lock(&m_mutex);
    m_videos.insert(path, std::move(video));
}

std::optional<double> FakeVideoProbe::duration(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_videos.constFind(path);
    return it == m_videos.cend() ? std::nullopt : it->duration;
}

std::optional<QImage> FakeVideoProbe::frame(const QString &path, double atSeconds, int maxPixel)
{
    QMutexLocker lock(&m_mutex);
    // Logged before the lookup, so requests for unregistered paths are recorded too.
    m_requests.append({ path, atSeconds, maxPixel });
    const auto it = m_videos.constFind(path);
    return it == m_videos.cend() ? std::nullopt : it->frame;
}

QList<FakeVideoProbe::FrameRequest> FakeVideoProbe::frameRequests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

} // namespace zarvo
