// Feeds arbitrary bytes to the witness-file decoder: it must never crash, and what it accepts
// must keep its promises: a record only from a bounded file, never dated more than 5 s ahead,
// with the staleness gate never older than 600 s, and the gate only ever refusing more.
#include "services/WitnessRecord.h"

#include <QDateTime>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace zarvo;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    static const QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(9, 15), Qt::UTC);

    const std::optional<WitnessRecord> open = WitnessRecord::decode(bytes, now, false);
    const std::optional<WitnessRecord> gated = WitnessRecord::decode(bytes, now, true);

    if ((open || gated) && size > size_t(WitnessRecord::kMaxFileBytes))
        std::abort();
    if (open) {
        if (!open->ts.isValid() || open->ts > now.addSecs(WitnessRecord::kFutureToleranceSeconds))
            std::abort();
        if (open->tool.isNull() || open->writerPath.isNull())
            std::abort(); // present keys decode to texts, empty ones included
    }
    if (gated) {
        if (!open || !(*gated == *open))
            std::abort(); // the gate refuses records; it never changes or adds one
        if (gated->ts < now.addSecs(-WitnessRecord::kStalenessSeconds))
            std::abort();
    }
    if (open && !gated && open->ts >= now.addSecs(-WitnessRecord::kStalenessSeconds))
        std::abort(); // the gate refused a record within the window
    return 0;
}
