/*
 * Carries the Settings pane from one showing to the next. viewCreated() resets the view state,
 * appeared() refreshes what is shown and serves a waiting scroll request, and viewDestroyed()
 * makes later requests wait again. m_appeared is the gate: while it is false, a new target simply
 * stays in the focus controller.
 */
#include "settings/SettingsViewModel.h"

#include "platform/Defaults.h"
#include "preferences/SettingsStore.h"
#include "settings/DiagnosticsSupportModel.h"
#include "settings/SettingsVersion.h"

namespace zarvo {

SettingsViewModel::SettingsViewModel(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_focus(m_options.focus)
{
    // An empty stamp becomes the one for no build values, "build —", so the footer line still has
    // text.
    if (m_options.buildStamp.isEmpty())
        m_options.buildStamp = SettingsVersion::buildStamp({});
    if (m_options.settings) {
        connect(m_options.settings, &SettingsStore::appExperienceModeChanged, this,
            &SettingsViewModel::fullSetupShownChanged);
    }
    if (m_focus) {
        // Should clearing the target in serveFocus() raise this signal too, the nested call finds
        // no target and stops there.
        connect(m_focus, &SettingsFocusController::targetChanged, this, [this] {
            if (m_appeared)
                serveFocus();
        });
    }
    refreshDefaults();
}

void SettingsViewModel::setAdvancedExpanded(bool expanded)
{
    if (m_advancedExpanded == expanded)
        return;
    m_advancedExpanded = expanded;
    emit advancedExpandedChanged();
}

bool SettingsViewModel::fullSetupShown() const
{
    return m_options.settings && m_options.settings->appExperienceMode() == AppExperienceMode::ChatterfoldOnly;
}

QString SettingsViewModel::copyright() const
{
    return SettingsVersion::copyright();
}

QVariantMap SettingsViewModel::sections() const
{
    QVariantMap map;
    for (auto it = m_options.sections.cbegin(); it != m_options.sections.cend(); ++it)
        map.insert(it.key(), QVariant::fromValue(it.value()));
    return map;
}

void SettingsViewModel::viewCreated()
{
    m_appeared = false;
    setAdvancedExpanded(false);
    // The method is looked up by its exact signature, so a section must offer it as a slot or
    // invokable without arguments. Calling it unchecked would log a warning for a section that
    // lacks it.
    for (QObject *section : std::as_const(m_options.sections)) {
        if (section && section->metaObject()->indexOfMethod("resetViewState()") >= 0)
            QMetaObject::invokeMethod(section, "resetViewState");
    }
}

void SettingsViewModel::viewDestroyed()
{
    m_appeared = false;
}

void SettingsViewModel::openWindow(const QString &windowId)
{
    if (m_options.openWindow)
        m_options.openWindow(windowId);
}

void SettingsViewModel::appeared()
{
    if (m_options.onAppeared)
        m_options.onAppeared();
    // The support card is that of this showing: its counts whatever was logged since the last,
    // and no line left from an earlier showing's export.
    if (auto *diagnostics = qobject_cast<DiagnosticsSupportModel *>(section(QStringLiteral("diagnostics"))))
        diagnostics->startShowing();
    refreshDefaults();
    // On a view's first appearance the flag is still false while the hook above runs. A target set
    // by that hook is therefore served once, by the call below, and not by the signal as well.
    m_appeared = true;
    serveFocus();
}

void SettingsViewModel::refreshDefaults()
{
    const bool on = m_options.defaults && m_options.defaults->boolValue(QLatin1String(kDeveloperModeKey)).value_or(false);
    if (on == m_developerMode)
        return;
    m_developerMode = on;
    emit developerModeEnabledChanged();
}

void SettingsViewModel::serveFocus()
{
    if (!m_focus)
        return;
    const std::optional<SettingsSection> target = m_focus->target();
    if (!target)
        return;
    // These two targets open the Advanced group first; another section moved into that group needs
    // adding here, or its scroll would aim into a closed group.
    if (*target == SettingsSection::ai || *target == SettingsSection::diagnostics)
        setAdvancedExpanded(true);
    // After the opened group has been laid out; the section is the one asked for now, whatever
    // is asked in between.
    const SettingsSection section = *target;
    // With this object as the context, the queued call is dropped if the model is destroyed first.
    // The focus controller can go in the meantime too, hence the second test of m_focus.
    QMetaObject::invokeMethod(
        this,
        [this, section] {
            emit scrollRequested(toString(section));
            if (m_focus)
                m_focus->setTarget(std::nullopt);
        },
        Qt::QueuedConnection);
}

} // namespace zarvo
