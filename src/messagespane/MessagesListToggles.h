#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>

namespace zarvo {

class Defaults;
class MessagesPaneModel;
class MessagesViewState;

// The chips over the conversation list. Two remembered switches: hiding conversations that
// look like businesses ("messagesHideBusinessThreads") and the compact rows ("messagesCompact").
// Two menus over the shared view state: the sort order, and the Work/Personal side (offered
// only while labels are on). Each choice is written at once and the list follows it without
// reading a database. Main thread.
class MessagesListToggles : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hideBusinessThreads READ hideBusinessThreads WRITE setHideBusinessThreads NOTIFY changed)
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY changed)
    Q_PROPERTY(QString businessTooltip READ businessTooltip NOTIFY changed)
    Q_PROPERTY(QString compactTooltip READ compactTooltip NOTIFY changed)
    // The menu chips: their titles, and their items as maps { title, value, checked } in menu order.
    Q_PROPERTY(QString sortTitle READ sortTitle NOTIFY changed)
    Q_PROPERTY(QVariantList sortItems READ sortItems NOTIFY changed)
    Q_PROPERTY(bool workPersonalShown READ workPersonalShown NOTIFY changed)
    Q_PROPERTY(QString workPersonalTitle READ workPersonalTitle NOTIFY changed)
    Q_PROPERTY(QVariantList workPersonalItems READ workPersonalItems NOTIFY changed)

public:
    static constexpr const char *kHideBusinessKey = "messagesHideBusinessThreads";
    static constexpr const char *kCompactKey = "messagesCompact";

    // Without a view state the two menu chips have nothing to show (sort reads "Priority", the
    // Work/Personal chip is hidden); without `workPersonalEnabled` labels count as off.
    MessagesListToggles(Defaults &defaults, MessagesPaneModel &pane, MessagesViewState *viewState = nullptr,
        std::function<bool()> workPersonalEnabled = {}, QObject *parent = nullptr);

    [[nodiscard]] bool hideBusinessThreads() const;
    void setHideBusinessThreads(bool hide);
    [[nodiscard]] bool compact() const;
    void setCompact(bool compact);
    [[nodiscard]] QString businessTooltip() const;
    [[nodiscard]] QString compactTooltip() const;

    [[nodiscard]] QString sortTitle() const;
    [[nodiscard]] QVariantList sortItems() const;
    // Sets the sort order from its raw text ("priorityFirst", "recent"); anything else is ignored.
    Q_INVOKABLE void chooseSort(const QString &value);
    [[nodiscard]] bool workPersonalShown() const;
    [[nodiscard]] QString workPersonalTitle() const;
    [[nodiscard]] QVariantList workPersonalItems() const;
    // Sets the Work/Personal side from its raw text ("all", "work", "personal"); else ignored.
    Q_INVOKABLE void chooseWorkPersonal(const QString &value);
    // The Work/Personal labels were switched on or off.
    void workPersonalEnabledChanged() { emit changed(); }

signals:
    void changed();

private:
    Defaults &m_defaults;
    MessagesPaneModel &m_pane;
    MessagesViewState *m_viewState;
    std::function<bool()> m_workPersonalEnabled;
};

} // namespace zarvo
