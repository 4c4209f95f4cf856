#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// One pane of the console: a fixed pane, or a tool named by its tool id.
class ConsoleItem {
public:
    enum class Kind { tool, messages, drafts, automations, vadivozArire, scheduled, history, settings };

    constexpr ConsoleItem() = default;
    static ConsoleItem of(Kind kind) { return ConsoleItem(kind, {}); }
    static ConsoleItem tool(const QString &toolId) { return ConsoleItem(Kind::tool, toolId); }
    static ConsoleItem messages() { return of(Kind::messages); }
    static ConsoleItem settings() { return of(Kind::settings); }

    Kind kind() const { return m_kind; }
    QString toolId() const { return m_toolId; }

    // The textual form used in diagnostics: the case name, or tool("<id>") for a tool.
    QString description() const;
    // The item a description() names; none for any other text. Views pass items as these texts.
    [[nodiscard]] static std::optional<ConsoleItem> fromDescription(const QString &text);

    friend bool operator==(const ConsoleItem &, const ConsoleItem &) = default;

private:
    ConsoleItem(Kind kind, QString toolId)
        : m_kind(kind)
        , m_toolId(std::move(toolId))
    {
    }
    Kind m_kind = Kind::messages;
    QString m_toolId;
};

} // namespace zarvo
