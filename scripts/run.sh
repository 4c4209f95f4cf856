#!/usr/bin/env bash
# Installs what is missing, builds and starts the application through the launcher an
# installation uses (packaging/zarvo-launch): without real message data it prepares a
# demonstration home and points LUMARO_HOME at it; without a display it starts the application
# under Xvfb.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZARVO_BUILD_DIR:-$root/build}"

echo "run: checking the Debian packages the build needs"
bash "$root/scripts/install-deps.sh"
# Only what the application needs: itself, the demonstration-home generator and the stand-ins
# for osascript and the companion engines; the tests are left for the test command, with which
# the build folder and its settings are shared.
if [ ! -x "$build/src/app/zarvo" ]; then
  echo "run: first build of the application into $build: on two cores this takes about 14 minutes"
fi
ZARVO_BUILD_TARGETS="zarvo zarvo-demo-home zarvo-fake-osascript zarvo-fake-companion" bash "$root/scripts/build.sh"

# The launcher an installation runs for `zarvo --demo`, here with the build folder's programs.
export ZARVO_LAUNCH_APP="$build/src/app/zarvo"
export ZARVO_LAUNCH_TOOLS="$build/tools/demo-home:$build/tools/fake-osascript:$build/tools/fake-companion"
exec bash "$root/packaging/zarvo-launch" --demo-without-data -- "$@"
