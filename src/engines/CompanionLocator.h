#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace zarvo {

// Finds a companion executable that ships with the application: "inside the bundle, then beside
// it". On Linux the bundle is the folder of the application's executable, so the candidates are
// that folder; then, beside it, the installed layout's companion folder (<prefix>/bin/zarvo
// finds <prefix>/libexec/zarvo/<engine>) and the folder's parent. A candidate counts when it is a
// regular file (a symbolic link to one is followed) that the user may run. An environment variable
// per engine names the file to use instead; when it is set (not empty) it is the only candidate,
// so a test or a packager never falls back to whatever happens to lie beside the application. The
// companion services and the remote-host backend are found the same way, without a variable.
//
// The lookup is made afresh on every call; nothing is cached.
namespace CompanionLocator {

struct Engine {
    QString fileName; // e.g. "birthday-generator"
    QString overrideVariable; // e.g. "ZARVO_BIRTHDAY_GENERATOR_PATH"; empty: none
};

// The birthday engine, which also answers the Keep Tabs questions.
[[nodiscard]] Engine birthdayGenerator();
// The analytics engine behind the texting dashboard.
[[nodiscard]] Engine textingAnalyticsGenerator();
// The recap engine that writes the year-in-texts story page.
[[nodiscard]] Engine chatterfoldGenerator();

// The folders looked in, in order, for an application in executableFolder.
[[nodiscard]] QStringList searchFolders(const QString &executableFolder);

// The one folder that holds this installation's companions, for what names them all by a single
// folder (the install checks, the AI client's configuration): the installed layout's companion
// folder beside executableFolder when that folder exists, else executableFolder itself.
[[nodiscard]] QString companionFolder(const QString &executableFolder);

// Looks in the searchFolders() of executableFolder (empty means the running application's folder).
[[nodiscard]] std::optional<QString> locate(const Engine &engine, const QString &executableFolder = {});

// A regular file the user may run.
[[nodiscard]] bool isRunnableFile(const QString &path);

} // namespace CompanionLocator
} // namespace zarvo
