#pragma once

#include "birthdays/UpcomingBirthday.h"

#include <QObject>
#include <optional>

namespace zarvo {

// Loads the list of upcoming birthdays, and the contacts without a birthday, in the background
// and publishes where the load stands. Main thread.
class BirthdayGeneratorController : public QObject {
    Q_OBJECT

public:
    enum class State { Idle, Loading, Loaded, Failed };

    using QObject::QObject;

    [[nodiscard]] virtual State state() const = 0;
    // The list while the state is Loaded.
    [[nodiscard]] virtual std::optional<BirthdayListResult> result() const = 0;
    // Why the load failed, while the state is Failed.
    [[nodiscard]] virtual QString failureReason() const = 0;
    [[nodiscard]] virtual bool gapsLoaded() const = 0;

    // Starts a fresh load of the birthdays within `windowDays`.
    virtual void load(int windowDays, bool refreshSignals) = 0;
    // Loads the contacts without a birthday; nothing without a birthday engine.
    virtual void loadGaps() = 0;

signals:
    void stateChanged();
    void gapsLoadedChanged();
};

// The controller of a run without a birthday engine: it stays idle and loads nothing.
class IdleBirthdayGenerator final : public BirthdayGeneratorController {
    Q_OBJECT

public:
    using BirthdayGeneratorController::BirthdayGeneratorController;

    [[nodiscard]] State state() const override { return State::Idle; }
    [[nodiscard]] std::optional<BirthdayListResult> result() const override { return std::nullopt; }
    [[nodiscard]] QString failureReason() const override { return {}; }
    [[nodiscard]] bool gapsLoaded() const override { return false; }
    void load(int, bool) override { }
    void loadGaps() override { }
};

} // namespace zarvo
