#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace zarvo {

// The sections of the settings pane that a screen can ask to bring into view.
enum class SettingsSection { messaging, scheduling, ai, app, diagnostics };

QString toString(SettingsSection section);
// Exactly one of the five raw texts; anything else is none.
std::optional<SettingsSection> settingsSectionFromString(const QString &raw);

// The shared request to scroll the settings pane to a section; the pane consumes it.
class SettingsFocusController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("SettingsFocusController is created by the application")
    Q_PROPERTY(QString targetName READ targetName WRITE setTargetName NOTIFY targetChanged)

public:
    using QObject::QObject;

    std::optional<SettingsSection> target() const { return m_target; }
    void setTarget(std::optional<SettingsSection> target);

    // Out of line: inlined into a caller that has just built the controller, GCC 12 with the
    // sanitizers takes the empty optional's value for uninitialised.
    QString targetName() const;
    void setTargetName(const QString &name) { setTarget(settingsSectionFromString(name)); }

signals:
    void targetChanged();

private:
    std::optional<SettingsSection> m_target;
};

} // namespace zarvo
