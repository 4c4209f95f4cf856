#!/usr/bin/env bash
# Installs what is missing, builds and starts the application. Without real message data
# it prepares a demonstration home and points LUMARO_HOME at it; without a display it
# starts the application under Xvfb.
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

app="$build/src/app/zarvo"
if [ -z "${LUMARO_HOME:-}" ] && [ ! -f "$HOME/Library/Messages/chat.db" ] && [ -x "$build/tools/demo-home/zarvo-demo-home" ]; then
  demo="${ZARVO_DEMO_HOME:-$HOME/.cache/zarvo-demo-home}"
  echo "run: no message data found; using the demonstration home in $demo"
  "$build/tools/demo-home/zarvo-demo-home" --output "$demo"
  export LUMARO_HOME="$demo"
  # Sends go to a stand-in for osascript that records each message into the demonstration
  # Messages database, so it shows in the transcript.
  export ZARVO_OSASCRIPT_PATH="$build/tools/fake-osascript/zarvo-fake-osascript"
  export ZARVO_FAKE_OSASCRIPT_SCENARIO="$demo/bin/osascript-scenario.json"
  export ZARVO_FAKE_OSASCRIPT_LOG="$demo/bin/osascript-calls.jsonl"
  export ZARVO_CONTACTS_PATH="$demo/contacts.vcf"
  # The birthday engine is a companion program outside this project: a stand-in answers its
  # questions from the demonstration data.
  export ZARVO_BIRTHDAY_GENERATOR_PATH="$build/tools/fake-companion/zarvo-fake-companion"
  export ZARVO_FAKE_COMPANION_CONFIG="$demo/bin/birthday-engine.json"
  # So is the analytics engine: the same stand-in writes a report from the demonstration data.
  export ZARVO_TEXTING_ANALYTICS_GENERATOR_PATH="$build/tools/fake-companion/zarvo-fake-companion"
  # And the recap engine: the stand-in writes a two-card story page.
  export ZARVO_CHATTERFOLD_GENERATOR_PATH="$build/tools/fake-companion/zarvo-fake-companion"
  # And the WhatsApp service: the same stand-in, under the service's name, pairs by a made-up
  # code, serves the threads of the demonstration's WhatsApp cache and accepts sends.
  ln -sfn "$build/tools/fake-companion/zarvo-fake-companion" "$demo/bin/pelta-drafts-daemon"
  export ZARVO_WHATSAPP_SERVICE_DIR="$demo/bin"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; Zarvo runs under Xvfb (xvfb-run), so its window is not shown on a screen."
  echo "run: stop it with Ctrl+C. Set ZARVO_SCREENSHOT=/path/to/picture.png to save a picture of the console once it is shown."
  xvfb=(xvfb-run -a -s "-screen 0 1600x1000x24" "$app" "$@")
  # Without a desktop session there is no keyring: the demonstration gets a session bus and an
  # unlocked keyring of its own (kept in the demonstration home, with a password made for it),
  # so that storing a secret asks nothing on a screen nobody sees.
  if [ -n "${demo:-}" ] && [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] \
    && command -v dbus-run-session >/dev/null && command -v gnome-keyring-daemon >/dev/null; then
    keyring="$demo/.keyring"
    mkdir -p "$keyring/data"
    chmod 700 "$keyring"
    if [ ! -s "$keyring/password" ]; then
      (umask 077 && od -An -N24 -tx1 /dev/urandom | tr -d ' \n' >"$keyring/password")
    fi
    echo "run: no session bus; the demonstration uses a keyring of its own in $keyring."
    exec dbus-run-session -- sh -c '
      keyring="$1"; shift
      XDG_DATA_HOME="$keyring/data" gnome-keyring-daemon --unlock --components=secrets <"$keyring/password" >/dev/null 2>&1
      exec "$@"
    ' sh "$keyring" "${xvfb[@]}"
  fi
  exec "${xvfb[@]}"
fi
exec "$app" "$@"
