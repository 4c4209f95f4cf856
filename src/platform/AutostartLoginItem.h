#pragma once

#include "platform/LoginItem.h"

namespace zarvo {

// Launch at login through an XDG autostart entry, "<config>/autostart/<bundle id>.desktop",
// where <config> is AppStoragePaths::configFolder(): inside the storage home when LUMARO_HOME
// is set (where no desktop starts it), else $XDG_CONFIG_HOME or ~/.config. The entry starts
// the executable by its absolute path; when the application has been moved, the entry no longer names the
// running executable and the status is NotFound, so the caller can register it again. An entry the user
// switched off in the desktop's settings (Hidden=true, X-GNOME-Autostart-enabled=false) counts as
// NotRegistered. RequiresApproval never occurs here.
class AutostartLoginItem final : public LoginItem {
public:
    // Empty arguments take the build's bundle id, the running executable and the
    // environment's config folder.
    explicit AutostartLoginItem(QString bundleId = {}, QString executablePath = {}, QString configHome = {});

    LoginItemStatus status() const override;
    LoginItemResult registerItem() override;
    LoginItemResult unregisterItem() override;

    QString entryPath() const;
    QString executablePath() const { return m_executable; }

    // The full text of the entry written for an executable; none when the path cannot be
    // written into a desktop entry.
    static std::optional<QString> entryText(const QString &executablePath);

private:
    QString m_bundleId;
    QString m_executable;
    QString m_configHome;
};

} // namespace zarvo
