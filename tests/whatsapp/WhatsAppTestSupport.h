#pragma once

#include "support/Eventually.h"
#include "whatsapp/WhatsAppRPCClient.h"

#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <optional>

namespace zarvo::watest {

// Runs a blocking call on a worker thread while this thread's event loop keeps the fake
// service answering.
template <typename F> auto offMainThread(F work) -> decltype(work())
{
    auto future = std::async(std::launch::async, std::move(work));
    const bool finished = eventually(
        [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000);
    if (!finished)
        ADD_FAILURE() << "the blocking call did not return";
    return future.get();
}

// Starts an asynchronous call and spins the loop until its outcome arrives.
template <typename T, typename Start> std::optional<WhatsAppRPCClient::RPCOutcome<T>> awaitAsync(Start start)
{
    std::optional<WhatsAppRPCClient::RPCOutcome<T>> got;
    QObject context;
    start(&context, [&got](WhatsAppRPCClient::RPCOutcome<T> outcome) { got = std::move(outcome); });
    if (!eventually([&] { return got.has_value(); }, 20000))
        ADD_FAILURE() << "the asynchronous call never completed";
    return got;
}

} // namespace zarvo::watest
