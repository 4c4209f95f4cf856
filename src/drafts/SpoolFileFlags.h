#pragma once

namespace zarvo {

// The protection flags of a spool copy, set and cleared through its descriptor.
//
// On macOS the copy is sealed with the user-immutable flag. Linux has no flag an ordinary user may
// set: the nearest one needs a privilege, so there the copy's protection is its read-only mode in a
// private folder, sealing sets nothing, and clearing lifts an immutable or append-only flag only
// when one is present (so an entry sealed by a privileged hand can still be removed).
namespace SpoolFileFlags {

// True when the copy is sealed (or nothing is needed on this platform).
[[nodiscard]] bool seal(int fd);

// Clears the protection flags; failures are ignored.
void clear(int fd);

} // namespace SpoolFileFlags
} // namespace zarvo
