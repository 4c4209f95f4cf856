#pragma once

#include "messages/VideoProbe.h"

#include <QHash>
#include <QList>
#include <QMutex>

namespace zarvo {

// A video probe for tests: videos are registered by path with a duration (or none) and a frame
// (or none), and every frame request is recorded.
class FakeVideoProbe final : public VideoProbe {
public:
    struct Video {
        std::optional<double> duration;
        std::optional<QImage> frame;
    };
    struct FrameRequest {
        QString path;
        double atSeconds = 0;
        int maxPixel = 0;
    };

    void addVideo(const QString &path, Video video);

    [[nodiscard]] bool isAvailable() const override { return true; }
    [[nodiscard]] std::optional<double> duration(const QString &path) override;
    [[nodiscard]] std::optional<QImage> frame(const QString &path, double atSeconds, int maxPixel) override;

    [[nodiscard]] QList<FrameRequest> frameRequests() const;

private:
    mutable QMutex m_mutex;
    QHash<QString, Video> m_videos;
    QList<FrameRequest> m_requests;
};

} // namespace zarvo
