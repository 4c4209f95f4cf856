/*
 * Builds every outcome through success() or failure(), which fill the struct by position, so the
 * order of values in both lists must follow the order of the fields in SendResult.
 */
#include "drafts/SendResult.h"

namespace zarvo {

SendResult SendResult::success(const QString &service, qint64 durationMs, std::optional<QString> messageId)
{
    return SendResult { true, service, std::nullopt, durationMs, std::move(messageId) };
}

SendResult SendResult::failure(const QString &error, qint64 durationMs)
{
    return SendResult { false, std::nullopt, error, durationMs, std::nullopt };
}

SendResult SendResult::endedWithoutResult()
{
    return failure(QStringLiteral("The send ended without a result."), 0);
}

SendResult SendResult::refusal(const QString &sentence)
{
    return failure(sentence, 0);
}

} // namespace zarvo
