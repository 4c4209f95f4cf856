#pragma once

#include "compose/ComposeSheetPresenter.h"
#include "services/ContactMatch.h"

#include <functional>

namespace zarvo {

class DraftStore;
class Scheduler;

// The address book's name search of the pickers: blocking, for worker threads (the address book
// is read on the searching thread).
[[nodiscard]] std::function<QList<ContactMatch>(const QString &query, int limit)> addressBookSearch();

// A presenter of the compose sheet over the run's draft store, with the recent conversations of
// both databases, the address book's name search and the recipient's newest messages read off
// the main thread. `whatsappEnabled` is the settings' switch. A child of `parent`.
[[nodiscard]] ComposeSheetPresenter *makeComposePresenter(
    DraftStore &store, Scheduler &scheduler, std::function<bool()> whatsappEnabled, QObject *parent);

} // namespace zarvo
