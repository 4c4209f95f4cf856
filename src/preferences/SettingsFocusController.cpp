/*
 * Holds the settings section that is to be brought into view and converts sections to and from
 * text through one table, so both directions agree. An unknown name set as text clears the target.
 */
#include "preferences/SettingsFocusController.h"

#include <array>
#include <utility>

namespace zarvo {

namespace {
constexpr std::array<std::pair<SettingsSection, const char *>, 5> kSections { {
    { SettingsSection::messaging, "messaging" },
    { SettingsSection::scheduling, "scheduling" },
    { SettingsSection::ai, "ai" },
    { SettingsSection::app, "app" },
    { SettingsSection::diagnostics, "diagnostics" },
} };
} // namespace

QString toString(SettingsSection section)
{
    for (const auto &[value, raw] : kSections) {
        if (value == section)
            return QLatin1String(raw);
    }
    return {};
}

std::optional<SettingsSection> settingsSectionFromString(const QString &raw)
{
    for (const auto &[value, text] : kSections) {
        if (raw == QLatin1String(text))
            return value;
    }
    return std::nullopt;
}

QString SettingsFocusController::targetName() const
{
    return m_target ? toString(*m_target) : QString();
}

void SettingsFocusController::setTarget(std::optional<SettingsSection> target)
{
    // Repeating the same section sends no signal, so the target has to be cleared before that
    // section can be requested again.
    if (m_target == target)
        return;
    m_target = target;
    emit targetChanged();
}

} // namespace zarvo
