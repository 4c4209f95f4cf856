#pragma once

#include "preferences/AppExperienceMode.h"
#include "shell/ConsoleItem.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace zarvo {

// Which console pane is shown; one shared value that any screen may write to switch panes.
class ConsoleNavigation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ConsoleNavigation is created by the application")
    Q_PROPERTY(QString selectionName READ selectionName NOTIFY selectionChanged)

public:
    explicit ConsoleNavigation(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    std::optional<ConsoleItem> selection() const { return m_selection; }
    void setSelection(std::optional<ConsoleItem> item);

    // The recap tool, the one tool of the recap-only edition.
    static ConsoleItem recapTool() { return ConsoleItem::tool(QStringLiteral("chatterfold")); }
    // The pane an edition shows for a requested one: in the full edition the item itself
    // (Messages for none); in the recap-only edition Settings or the recap tool when asked for,
    // else the recap tool.
    [[nodiscard]] static ConsoleItem normalizedSelection(
        const std::optional<ConsoleItem> &item, AppExperienceMode mode);
    QString selectionName() const { return m_selection ? m_selection->description() : QString(); }

signals:
    void selectionChanged();

private:
    std::optional<ConsoleItem> m_selection = ConsoleItem::messages();
};

} // namespace zarvo
