#pragma once

#include "messages/VideoProbe.h"

namespace zarvo {

// The back end used where no video decoder is built in: it reads nothing, so video attachments
// show without a poster or a duration.
class UnavailableVideoProbe final : public VideoProbe {
public:
    [[nodiscard]] bool isAvailable() const override { return false; }
    [[nodiscard]] std::optional<double> duration(const QString &) override { return std::nullopt; }
    [[nodiscard]] std::optional<QImage> frame(const QString &, double, int) override { return std::nullopt; }
};

} // namespace zarvo
