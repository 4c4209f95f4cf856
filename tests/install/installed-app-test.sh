#!/usr/bin/env bash
# Installs the built tree into a scratch prefix and checks what an installation holds: the
# desktop entry and the AppStream metainfo pass their validators, the icon is there as SVG and at
# every size, the companions sit where the installed application looks for them, and the installed
# application, started on a demonstration home with no display, shows its console.
#
#   installed-app-test.sh <build folder>
set -euo pipefail
build="$1"
scratch="$(mktemp -d /tmp/zarvo-install-test.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "installed-app-test: $*" >&2; exit 1; }

prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
companions="$prefix/libexec/zarvo"
for program in "$prefix/bin/zarvo" "$companions/zarvo-fake-osascript" "$companions/zarvo-fake-companion" \
  "$companions/zarvo-demo-home"; do
  [ -x "$program" ] || fail "missing after install: $program"
done

entry="$prefix/share/applications/app.zarvo.Zarvo.desktop"
metainfo="$prefix/share/metainfo/app.zarvo.Zarvo.metainfo.xml"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"
grep -qx 'Exec=zarvo' "$entry" || fail "the desktop entry does not start the installed binary by name"
grep -qx 'Exec=zarvo --demo' "$entry" || fail "the desktop entry has no action that starts the demonstration"
wm_class="$(sed -n 's/^StartupWMClass=//p' "$entry")"
[ -n "$wm_class" ] || fail "the desktop entry names no StartupWMClass"

icons="$prefix/share/icons/hicolor"
[ -s "$icons/scalable/apps/app.zarvo.Zarvo.svg" ] || fail "no scalable icon"
for size in 16 32 48 64 128 256 512; do
  png="$icons/${size}x${size}/apps/app.zarvo.Zarvo.png"
  [ -s "$png" ] || fail "no ${size}px icon"
  # A PNG's width and height are the two big-endian words after its IHDR tag.
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "the ${size}px icon is ${width}x${height}"
done

# The window's class (WM_CLASS, read from a real X window under Xvfb) is the one the desktop
# entry names, so that a dock shows the window under the entry's icon.
home="$scratch/home"
mkdir -p "$home"
env -u LUMARO_HOME -u WAYLAND_DISPLAY -u XDG_CURRENT_DESKTOP HOME="$home" XDG_CONFIG_HOME="$scratch/config" \
  XDG_CACHE_HOME="$scratch/cache" ZARVO_INSTANCE="installed-class-$$" QT_QPA_PLATFORM=xcb \
  QTWEBENGINE_DISABLE_SANDBOX=1 xvfb-run -a -s "-screen 0 1280x900x24" sh -c '
    "$1" >"$2/class-app.log" 2>&1 &
    app=$!
    for _ in $(seq 1 600); do
      window="$(xwininfo -root -tree 2>/dev/null | awk "/\"(Welcome to )?Zarvo\"/ {print \$1; exit}")"
      if [ -n "$window" ]; then xprop -id "$window" WM_CLASS >"$2/wm-class"; break; fi
      kill -0 "$app" 2>/dev/null || break
      sleep 0.1
    done
    kill "$app" 2>/dev/null
    wait "$app" 2>/dev/null
    true
  ' sh "$prefix/bin/zarvo" "$scratch"
[ -s "$scratch/wm-class" ] || { cat "$scratch/class-app.log" >&2; fail "no Zarvo window appeared under Xvfb"; }
grep -q "\"$wm_class\"" "$scratch/wm-class" \
  || fail "StartupWMClass=$wm_class, but the window's $(cat "$scratch/wm-class")"

bash "$(dirname "${BASH_SOURCE[0]}")/start-installed-app.sh" "$prefix"
