#pragma once

#include <optional>

namespace zarvo {

// Answers what the command line asks before the application object exists (so without a
// display): prints the help or the version, refuses an unknown option, or replaces this process
// by the demonstration launcher installed beside it. Returns the exit status when the process is
// to end here, nothing when the application is to run.
std::optional<int> answerCommandLine(int argc, char *argv[]);

} // namespace zarvo
