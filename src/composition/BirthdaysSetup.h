#pragma once

#include "composition/ToolPane.h"

#include <memory>

namespace zarvo {

class BirthdayGeneratorController;
class ConsoleNavigation;
class ContactsExporter;
class MessagesViewState;
class RelativeTimeTicker;
class Scheduler;
class SettingsStore;

// The one birthday engine client of the run ("birthdayGenerator"), shared by the Birthdays tool
// and the Messages pane's reminders.
[[nodiscard]] std::unique_ptr<QObject> makeBirthdayGenerator();

// What Birthday Texts reads and acts on in the run.
struct BirthdaysRunServices {
    BirthdayGeneratorController &controller;
    Scheduler &scheduler;
    SettingsStore *settings = nullptr; // none: a send at 9:00 and no quiet hours
    // Where a birthday's conversation or compose sheet opens; either may be missing.
    ConsoleNavigation *nav = nullptr;
    MessagesViewState *viewState = nullptr;
    // The run's address-book export; none: the tool cannot refresh the address book.
    ContactsExporter *contactsExporter = nullptr;
    RelativeTimeTicker *relativeTimes = nullptr;
};

// Builds Birthday Texts, owned by `owner`: the screen over the run's one birthday controller,
// handing a birthday to the Messages pane, re-exporting a stale address book and searching it
// off the main thread, with its Messages access card.
[[nodiscard]] ToolPane makeBirthdaysPane(const BirthdaysRunServices &services, QObject *owner);

} // namespace zarvo
