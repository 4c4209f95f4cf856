#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless: offscreen Qt platform,
# fresh XDG folders, and a private session bus with an unlocked Secret Service keyring.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZARVO_BUILD_DIR:-$root/build}"

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"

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

cd "$build"
dbus-run-session -- sh -c '
  echo -n zarvo-ci | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
  ctest --output-on-failure --parallel "$(nproc)" --timeout 120 "$@"
' ctest "$@"
