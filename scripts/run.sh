#!/usr/bin/env bash
# Installs what is missing, builds and starts the application. Without real message data
# it prepares a demonstration home and points LUMARO_HOME at it; without a display it
# starts the application under Xvfb.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZARVO_BUILD_DIR:-$root/build}"

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"

app="$build/src/app/zarvo"
if [ -z "${LUMARO_HOME:-}" ] && [ ! -f "$HOME/Library/Messages/chat.db" ] && [ -x "$build/tools/demo-home/zarvo-demo-home" ]; then
  demo="${ZARVO_DEMO_HOME:-$HOME/.cache/zarvo-demo-home}"
  echo "run: no message data found; preparing a demonstration home in $demo"
  "$build/tools/demo-home/zarvo-demo-home" --output "$demo" --osascript-out "$demo/bin/osascript"
  export LUMARO_HOME="$demo"
  export ZARVO_OSASCRIPT_PATH="$demo/bin/osascript"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; starting Zarvo under Xvfb (xvfb-run)"
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$app" "$@"
fi
exec "$app" "$@"
