#!/usr/bin/env bash
# Starts an installed Zarvo (in <prefix>/bin, its companions in <prefix>/libexec/zarvo) on a fresh
# demonstration home with no display and waits until its console has drawn; the start-up probe's
# report says so, and the application then quits by itself.
#
#   start-installed-app.sh <prefix>
set -euo pipefail
prefix="$1"
companions="$prefix/libexec/zarvo"
scratch="$(mktemp -d /tmp/zarvo-installed-start.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "start-installed-app: $*" >&2; exit 1; }

home="$scratch/home"
mkdir -p "$home" "$scratch/config" "$scratch/cache"
"$companions/zarvo-demo-home" --output "$home/demo" >/dev/null
report="$scratch/startup.json"
(
  # Away from the build folder, so nothing is found there by accident.
  cd "$scratch"
  env HOME="$home" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" \
    LUMARO_HOME="$home/demo" ZARVO_INSTANCE="installed-start-$$" \
    ZARVO_OSASCRIPT_PATH="$companions/zarvo-fake-osascript" \
    ZARVO_FAKE_OSASCRIPT_SCENARIO="$home/demo/bin/osascript-scenario.json" \
    ZARVO_FAKE_OSASCRIPT_LOG="$home/demo/bin/osascript-calls.jsonl" \
    ZARVO_CONTACTS_PATH="$home/demo/contacts.vcf" \
    ZARVO_STARTUP_REPORT="$report" ZARVO_STARTUP_SETTLE_MS=0 \
    QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 \
    timeout 90 "$prefix/bin/zarvo" >"$scratch/app.log" 2>&1
) || { cat "$scratch/app.log" >&2; fail "$prefix/bin/zarvo did not finish its start-up report"; }
[ -s "$report" ] || { cat "$scratch/app.log" >&2; fail "$prefix/bin/zarvo wrote no start-up report"; }
grep -Eq '"first_frame_at_ms": *[0-9]+' "$report" || { cat "$report" >&2; fail "the console of $prefix/bin/zarvo never drew"; }
echo "start-installed-app: $prefix/bin/zarvo showed its console"
