#pragma once

#include "platform/LoginItem.h"
#include "platform/LoginItemTarget.h"

#include <optional>

namespace zarvo {

// Launch at login through an XDG autostart entry, "<config>/autostart/<bundle id>.desktop",
// where <config> is AppStoragePaths::configFolder(): inside the storage home when LUMARO_HOME
// is set (where no desktop starts it), else $XDG_CONFIG_HOME or ~/.config. The entry starts
// the executable by its absolute path; when the application has been moved, the entry no longer names the
// running executable and the status is NotFound, so the caller can register it again. An entry the user
// switched off in the desktop's settings (Hidden=true, X-GNOME-Autostart-enabled=false) counts as
// NotRegistered. RequiresApproval never occurs here. An installed copy writes the installed
// executable and the theme icon; a copy run from its build folder writes the build folder's
// executable, and takes an entry that starts an installed copy for its own (LoginItemTarget).
class AutostartLoginItem final : public LoginItem {
public:
    // Empty arguments take the build's bundle id, the running executable, the environment's
    // config folder and the folder the application was built in.
    explicit AutostartLoginItem(
        QString bundleId = {}, QString executablePath = {}, QString configHome = {}, QString buildFolder = {});

    LoginItemStatus status() const override;
    LoginItemResult registerItem() override;
    LoginItemResult unregisterItem() override;

    QString entryPath() const;
    QString executablePath() const { return m_executable; }
    LoginItemTarget::Origin origin() const { return m_origin; }

    // The full text of the entry written for an executable, with an Icon line when icon is not
    // empty; none when the path cannot be written into a desktop entry.
    static std::optional<QString> entryText(const QString &executablePath, const QString &icon = {});

private:
    QString m_bundleId;
    QString m_executable;
    QString m_configHome;
    QString m_buildFolder;
    LoginItemTarget::Origin m_origin;
};

} // namespace zarvo
