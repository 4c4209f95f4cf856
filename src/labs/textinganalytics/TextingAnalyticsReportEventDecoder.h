#pragma once

#include "labs/textinganalytics/TextingAnalyticsReport.h"

#include <QByteArrayView>
#include <optional>

namespace zarvo {

// Reads a report straight from the JSON parser's events into the report, without building the
// parsed tree first, under the same size and nesting caps and the same rules as the tree reading.
//
// It gives no answer (nullopt) for any document it does not read exactly as the tree reading
// does: a misfit of any kind, a member given twice, a text that is not JSON or not an object, a
// cap passed, a tolerant member in an unusual shape. The caller then reads that document through
// the tree, which also words the error; a report given here is the one the tree would give.
class TextingAnalyticsReportEventDecoder {
public:
    [[nodiscard]] static std::optional<TextingAnalyticsReport> decode(QByteArrayView bytes);
};

} // namespace zarvo
