#pragma once

#include "drafts/SendResult.h"
#include "models/Draft.h"

#include <QFuture>
#include <QPromise>
#include <memory>
#include <vector>

namespace zarvo {

// Answers every send with `result`; counts the calls and keeps the drafts handed to it. While `hold` is set
// results answer only on release(), so a test can look at the bubble while a send is in flight.
struct CountingSender {
    int calls = 0;
    std::vector<Draft> drafts;
    SendResult result { true, QStringLiteral("iMessage"), std::nullopt, 5, std::nullopt };
    bool hold = false;
    std::vector<std::shared_ptr<QPromise<SendResult>>> pending;

    QFuture<SendResult> operator()(const Draft &draft)
    {
        ++calls;
        drafts.push_back(draft);
        auto promise = std::make_shared<QPromise<SendResult>>();
        promise->start();
        if (!hold) {
            promise->addResult(result);
            promise->finish();
        } else {
            pending.push_back(promise);
        }
        return promise->future();
    }
    void release()
    {
        for (auto &p : pending) {
            p->addResult(result);
            p->finish();
        }
        pending.clear();
    }
};

} // namespace zarvo
