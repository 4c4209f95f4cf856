#pragma once

#include "birthdays/BirthdayGeneratorController.h"
#include "birthdays/UpcomingBirthday.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <functional>

namespace zarvo {

class Clock;
class Defaults;
class MessagesPaneModel;

// The birthday reminders above the conversation list: one row for each birthday of today or
// tomorrow that still needs attention. A row goes once dismissed (remembered per person and
// year under "messagesBirthdayNudgeDismissed") or once the user has written to the person today
// on any of their threads; opening it opens the person's conversation.
//
// Main thread. The rows follow the birthday controller's state, the installed list and the
// dismissals.
class MessagesBirthdayNudges : public QObject {
    Q_OBJECT
    // Rows of maps: id, occurrenceID, headline, accessibleName.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)

public:
    static constexpr int kWindowDays = 7;
    static constexpr const char *kDismissedKey = "messagesBirthdayNudgeDismissed";

    struct Options {
        BirthdayGeneratorController *generator = nullptr; // required
        MessagesPaneModel *pane = nullptr; // required
        Defaults *defaults = nullptr; // required
        Clock *clock = nullptr; // required: what "today" is
        // Opens a person's conversation from their handles, titled by the name when made up.
        std::function<void(const QStringList &handles, const QString &displayName)> openConversation;
    };

    explicit MessagesBirthdayNudges(Options options, QObject *parent = nullptr);

    // The pane came on screen: loads the week's birthdays unless they are loading or loaded
    // for that window, and the contacts without a birthday unless they are loaded.
    Q_INVOKABLE void appeared();

    [[nodiscard]] QList<UpcomingBirthday> currentBirthdayNudges() const;
    [[nodiscard]] QSet<QString> dismissedBirthdayOccurrenceIDs() const;
    [[nodiscard]] QSet<QString> birthdayResolvedOccurrenceIDs() const;
    [[nodiscard]] QVariantList rows() const;

    Q_INVOKABLE void openBirthdayConversation(const QString &occurrenceID);
    Q_INVOKABLE void dismissBirthdayNudge(const QString &occurrenceID);

signals:
    void rowsChanged();

private:
    [[nodiscard]] std::optional<UpcomingBirthday> find(const QString &occurrenceID) const;

    Options m_options;
};

} // namespace zarvo
