#pragma once

#include "composition/ToolPane.h"

namespace zarvo {

class DraftStore;
class Scheduler;

// What Babysitter reads in the run.
struct BabysitterRunServices {
    DraftStore &drafts;
    Scheduler &scheduler;
    // The run's one address-book card, shown over the roster's contact search.
    QObject *contactsBanner = nullptr;
};

// Builds Babysitter, owned by `owner`: each view makes its own roster store and controller over
// the run's drafts, searching the address book for the people it watches.
[[nodiscard]] ToolPane makeBabysitterPane(const BabysitterRunServices &services, QObject *owner);

} // namespace zarvo
