#!/usr/bin/env bash
# The running application read over the real desktop accessibility bus (AT-SPI): on a fresh
# demonstration home, under Xvfb, a staged draft's bubble is found and its words are read.
# Needs the session bus the test command starts; the accessibility bus is started from it.
#
#   atspi-read-draft-test.sh <build folder>
set -euo pipefail
build="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
fail() { echo "atspi-read-draft-test: $*" >&2; exit 1; }
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || fail "no session bus (run under dbus-run-session, as the test command does)"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is not installed"
command -v xvfb-run >/dev/null || fail "xvfb-run is not installed"

scratch="$(mktemp -d /tmp/zarvo-atspi.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
home="$scratch/home"
mkdir -p "$home" "$scratch/config" "$scratch/cache" "$scratch/data"
"$build/tools/demo-home/zarvo-demo-home" --output "$home/demo" >/dev/null
drafts="$(dirname "$(find "$home/demo" -path '*drafts*' -name '*.json' -print -quit)")"
[ -d "$drafts" ] || fail "the demonstration home has no drafts folder"

export HOME="$home" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" XDG_DATA_HOME="$scratch/data"
export ZARVO_INSTANCE="atspi-read-$$" QTWEBENGINE_DISABLE_SANDBOX=1
export ZARVO_OSASCRIPT_PATH="$build/tools/fake-osascript/zarvo-fake-osascript"
export ZARVO_FAKE_OSASCRIPT_SCENARIO="$home/demo/bin/osascript-scenario.json"
export ZARVO_FAKE_OSASCRIPT_LOG="$home/demo/bin/osascript-calls.jsonl"
export ZARVO_CONTACTS_PATH="$home/demo/contacts.vcf"
unset QT_QUICK_BACKEND
xvfb-run -a -s "-screen 0 1600x1000x24" \
  /usr/bin/python3 "$here/read_draft.py" "$build/src/app/zarvo" "$home/demo" "$drafts" "$scratch/app.log" \
  || { cat "$scratch/app.log" >&2 || true; fail "the draft could not be read over AT-SPI"; }
