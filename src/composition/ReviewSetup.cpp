/*
 * Creates one bubble host and the Drafts page's model that works through it.
 */
#include "composition/ReviewSetup.h"

#include "drafts/DraftStore.h"

namespace zarvo {

ReviewObjects makeReviewObjects(
    ReviewBubbleModel::Dependencies deps, DraftsPaneModel::ComposeHook compose, QObject *parent)
{
    ReviewObjects objects;
    // Read out before deps is moved into the host, since its members cannot be relied on
    // afterwards. The store and the scheduler must not be null.
    DraftStore &store = *deps.store;
    const Scheduler &clock = *deps.scheduler;
    RelativeTimeTicker *relativeTimes = deps.ticker;
    objects.host = new ReviewBubbleHost(std::move(deps), parent);
    objects.draftsPane
        = new DraftsPaneModel(store, clock, objects.host, std::move(compose), relativeTimes, parent);
    return objects;
}

} // namespace zarvo
