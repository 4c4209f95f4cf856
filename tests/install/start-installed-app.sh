#!/usr/bin/env bash
# Starts an installed Zarvo (in <prefix>/bin, its companions in <prefix>/libexec/zarvo) the way a
# user starts its demonstration, `zarvo --demo`, with no display, and waits until its console has
# drawn; the start-up probe's report says so, and the application then quits by itself. Also
# checks what the command line answers without a display.
#
#   start-installed-app.sh <prefix>
set -euo pipefail
prefix="$1"
scratch="$(mktemp -d /tmp/zarvo-installed-start.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "start-installed-app: $*" >&2; exit 1; }
app="$prefix/bin/zarvo"

# --help and --version answer on the terminal without a display; an unknown option is refused.
(unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM; "$app" --help >"$scratch/help" 2>&1) || { cat "$scratch/help" >&2; fail "zarvo --help failed"; }
grep -q '^Usage: zarvo ' "$scratch/help" || fail "zarvo --help printed: $(cat "$scratch/help")"
version="$(unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM; "$app" --version 2>&1)" || fail "zarvo --version failed: $version"
[[ "$version" =~ ^zarvo\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "zarvo --version printed: $version"
status=0
refusal="$(unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM; "$app" --bogus 2>&1)" || status=$?
[ "$status" = 2 ] && [[ "$refusal" == "zarvo: unknown option '--bogus'. Try 'zarvo --help'." ]] \
  || fail "zarvo --bogus ended with $status and said: $refusal"

home="$scratch/home"
mkdir -p "$home" "$scratch/config" "$scratch/cache"
report="$scratch/startup.json"
(
  # Away from the build folder, so nothing is found there by accident.
  cd "$scratch"
  env -u DISPLAY -u WAYLAND_DISPLAY -u LUMARO_HOME HOME="$home" XDG_CONFIG_HOME="$scratch/config" \
    XDG_CACHE_HOME="$scratch/cache" ZARVO_INSTANCE="installed-start-$$" \
    ZARVO_STARTUP_REPORT="$report" ZARVO_STARTUP_SETTLE_MS=0 \
    QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 \
    timeout 90 "$app" --demo >"$scratch/app.log" 2>&1
) || { cat "$scratch/app.log" >&2; fail "$app --demo did not finish its start-up report"; }
[ -s "$report" ] || { cat "$scratch/app.log" >&2; fail "$app --demo wrote no start-up report"; }
grep -Eq '"first_frame_at_ms": *[0-9]+' "$report" || { cat "$report" >&2; fail "the console of $app never drew"; }
[ -f "$scratch/cache/zarvo-demo-home/Library/Messages/chat.db" ] \
  || { cat "$scratch/app.log" >&2; fail "zarvo --demo made no demonstration home"; }
echo "start-installed-app: $app --demo showed its console on a demonstration home"
