#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless: offscreen Qt platform,
# fresh XDG folders, and a private session bus with an unlocked Secret Service keyring.
# ZARVO_SANITIZE=1 builds and runs the suite with AddressSanitizer and UndefinedBehaviorSanitizer
# instead, in build-asan/ (or $ZARVO_BUILD_DIR), without the benchmarks; ZARVO_SANITIZE=thread
# does the same with ThreadSanitizer, in build-tsan/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$root/scripts/install-deps.sh"
sanitize="${ZARVO_SANITIZE:-0}"
if [ "$sanitize" = thread ]; then
  build="${ZARVO_BUILD_DIR:-$root/build-tsan}"
  ZARVO_BUILD_DIR="$build" ZARVO_BUILD_TYPE="${ZARVO_BUILD_TYPE:-RelWithDebInfo}" \
    bash "$root/scripts/build.sh" -DZARVO_SANITIZE=thread -DZARVO_BUILD_BENCH=OFF -DZARVO_UNITY_BUILD=ON
  # Qt is not built with the sanitizer, so it cannot see the ordering Qt's own locks give: the
  # copies and frees made inside the Qt libraries are not judged (ignore_noninstrumented_modules),
  # work our code hands from one thread to another goes through core/PoolJob, which tells the
  # sanitizer of the ordering the pool's or the event queue's lock gives, and the suppressions
  # may name a report whose ordering lies wholly inside Qt, with the reason. Every child process
  # is started by fork and exec (die_after_fork=0; src/sanitizer/CloneAsFork.cpp turns Qt's
  # vfork-like start into a fork the sanitizer follows). The history is kept at its longest
  # (history_size=7), so that a report names both stacks even when a busy thread has moved on.
  # A report fails the test that met it.
  export TSAN_OPTIONS="suppressions=$root/tests/tsan-suppressions.txt:ignore_noninstrumented_modules=1:die_after_fork=0:second_deadlock_stack=1:history_size=7:${TSAN_OPTIONS:-}"
elif [ "$sanitize" = 1 ]; then
  build="${ZARVO_BUILD_DIR:-$root/build-asan}"
  # Debug information, so that reports name files and lines.
  ZARVO_BUILD_DIR="$build" ZARVO_BUILD_TYPE="${ZARVO_BUILD_TYPE:-RelWithDebInfo}" \
    bash "$root/scripts/build.sh" -DZARVO_SANITIZE=ON -DZARVO_BUILD_BENCH=OFF
  # The web player's tests turn off one check, new_delete_type_mismatch, for their binary alone
  # (tests/design_web/WebTestMain.cpp): Chromium inside Qt WebEngine, built without the sanitizer,
  # frees objects through a base of another size as a web view goes, which is not a fault of ours.
  export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:${ASAN_OPTIONS:-}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
elif [ "$sanitize" = 0 ]; then
  build="${ZARVO_BUILD_DIR:-$root/build}"
  # The same settings as the run command's build (scripts/build.sh), so the two share build/.
  bash "$root/scripts/build.sh"
else
  echo "ZARVO_SANITIZE is 1 (address and undefined behaviour) or thread, not \"$sanitize\"" >&2
  exit 2
fi

scratch="$(mktemp -d /tmp/zarvo-test.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{runtime,data,config,cache,home}
chmod 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_DATA_HOME="$scratch/data"
export XDG_CONFIG_HOME="$scratch/config"
export XDG_CACHE_HOME="$scratch/cache"
export HOME="$scratch/home"
unset LUMARO_HOME DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software QT_FONT_DPI=96 TZ=UTC LANG=C.UTF-8
export ZARVO_SECRET_SERVICE_AVAILABLE=1

# Two tests per core: most of the suite's time is spent waiting on timers, windows and child
# processes (its tests take about three times as long as the processor time they use), so on two
# cores four at a time finish in about half the time of two at a time.
cd "$build"
dbus-run-session -- sh -c '
  echo -n zarvo-ci | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
  ctest --output-on-failure --parallel "$((2 * $(nproc)))" --timeout 120 "$@"
' ctest "$@"
