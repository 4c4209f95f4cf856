#pragma once

#include <QString>

namespace zarvo::PlatformInfo {

// A short name of the operating system family this build runs on ("linux", "macos").
QString osFamily();

} // namespace zarvo::PlatformInfo
