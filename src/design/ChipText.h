#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// The tone of a count chip: waiting drafts, scheduled drafts or sent drafts.
enum class CountChipTone { Draft, Scheduled, Sent };

// The texts of the count and priority chips, for the chips' views. Stateless.
class ChipText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "1 draft", "2 drafts", "3 scheduled", "4 sent". The tone is its raw text ("draft",
    // "scheduled", "sent"); an unknown one reads as draft.
    Q_INVOKABLE static QString countLabel(int count, const QString &tone);
    [[nodiscard]] static QString countLabel(int count, CountChipTone tone);
    // The level name: "Urgent", "High" or "Elevated"; empty outside 1 to 3.
    Q_INVOKABLE static QString levelName(int level);
    // "Urgent priority: reason", or "Urgent priority" without a reason; empty outside 1 to 3.
    Q_INVOKABLE static QString priorityHelp(int level, const QString &reason);
    // "Priority: Urgent"; empty outside 1 to 3.
    Q_INVOKABLE static QString priorityAccessibleName(int level);
};

} // namespace zarvo
