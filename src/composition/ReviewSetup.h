#pragma once

#include "review/DraftsPaneModel.h"
#include "review/ReviewBubbleHost.h"

namespace zarvo {

class DraftSender;

// The run's review objects: one bubble host for every view of staged drafts, and the Drafts
// page's model over it, both ageing their times on the beat of `deps.ticker`. Both are children
// of `parent`.
struct ReviewObjects {
    ReviewBubbleHost *host = nullptr;
    DraftsPaneModel *draftsPane = nullptr;
};

[[nodiscard]] ReviewObjects makeReviewObjects(
    ReviewBubbleModel::Dependencies deps, DraftsPaneModel::ComposeHook compose, QObject *parent);

} // namespace zarvo
