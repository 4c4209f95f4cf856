#pragma once

#include <QString>

namespace zarvo {

// A demonstration home made by the demonstration-home generator, in which every send goes to a
// stand-in (the stand-in osascript records into the home's own Messages database; the stand-in
// WhatsApp service only answers). Such a home says so in the generator's marker file at its
// root; a launch on it may run the scheduled sends and automations that a launch on any other
// storage home leaves stopped.
namespace StandInHome {

// The generator's marker file at the root of the home, and its member that says the sends are
// stand-ins.
inline constexpr const char *kMarkerFileName = ".zarvo-demo-home";
inline constexpr const char *kSendsKey = "sends";
inline constexpr const char *kStandIns = "stand-ins";

// Whether `storageHome` is such a home. Never the real home itself (nor a folder that resolves
// to it): a marker there is not believed. The marker must be a regular file (no link) holding a
// JSON object whose "sends" is "stand-ins".
[[nodiscard]] bool sendsAreStandIns(const QString &storageHome, const QString &realHome);

} // namespace StandInHome
} // namespace zarvo
