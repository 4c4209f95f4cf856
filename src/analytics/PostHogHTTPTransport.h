#pragma once

#include "analytics/AnalyticsTransport.h"

#include <memory>

class QNetworkAccessManager;

namespace zarvo {

// Posts a batch to <host>/batch as {"api_key", "historical_migration": false, "batch"}, with a
// 10-second time-out. Accepted means a 2xx status without a transport error; the reply body is
// not read. A blank token fails at once without a request. Lives on the analytics worker
// thread: its HTTP client is made there on the first send.
class PostHogHTTPTransport final : public AnalyticsTransport {
public:
    static constexpr int kTimeoutMs = 10'000;

    PostHogHTTPTransport();
    ~PostHogHTTPTransport() override;

    void send(const nlohmann::json &batch, const AnalyticsClientConfig &config, Completion completion) override;

    [[nodiscard]] static QUrl batchUrl(const QUrl &host);

private:
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace zarvo
