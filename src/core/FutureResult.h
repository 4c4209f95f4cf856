#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <optional>
#include <utility>

namespace zarvo {

// Hands a future's result to `onResult` on `context`'s thread once the future has finished. The
// watcher belongs to `context`: a context destroyed while the future still runs is never called,
// whichever thread finishes the future. A future that ends without a result (cancelled, or its
// promise dropped unfinished, or an exception) hands on `fallback` instead, so the caller always hears an
// end.
template <typename T, typename F>
void whenFinished(QObject *context, QFuture<T> future, T fallback, F &&onResult)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
        [watcher, fallback = std::move(fallback), onResult = std::forward<F>(onResult)]() mutable {
            const QFuture<T> done = watcher->future();
            watcher->deleteLater();
            std::optional<T> result;
            try {
                if (done.isValid() && !done.isCanceled() && done.resultCount() > 0)
                    result = done.result();
            } catch (...) {
                // A future that holds an exception rethrows it from result(): no result either.
            }
            onResult(result ? std::move(*result) : std::move(fallback));
        });
    watcher->setFuture(std::move(future));
}

} // namespace zarvo
