#!/usr/bin/env bash
# Builds the Debian package from the built tree, checks its file list and dependencies, and starts
# the application it unpacks to.
#
#   package-test.sh <build folder>
set -euo pipefail
build="$1"
scratch="$(mktemp -d /tmp/zarvo-package-test.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package-test: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
packages=("$scratch"/zarvo_*.deb)
[ "${#packages[@]}" = 1 ] && [ -f "${packages[0]}" ] || fail "expected one zarvo_*.deb, found: ${packages[*]}"
deb="${packages[0]}"

contents="$(dpkg-deb --contents "$deb" | awk '{print $NF}')"
for path in ./usr/bin/zarvo ./usr/libexec/zarvo/zarvo-fake-osascript ./usr/libexec/zarvo/zarvo-fake-companion \
  ./usr/libexec/zarvo/zarvo-demo-home ./usr/share/applications/app.zarvo.Zarvo.desktop \
  ./usr/share/metainfo/app.zarvo.Zarvo.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/app.zarvo.Zarvo.svg \
  ./usr/share/icons/hicolor/16x16/apps/app.zarvo.Zarvo.png ./usr/share/icons/hicolor/512x512/apps/app.zarvo.Zarvo.png \
  ./usr/share/doc/zarvo/copyright; do
  grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done
# Nothing of the build folder or of the tests goes into the package.
if grep -E '/(tests?_|bench_)|\.a$|/include/' <<<"$contents"; then fail "the package holds build leftovers"; fi

[ "$(dpkg-deb -f "$deb" Package)" = zarvo ] || fail "the package is not named zarvo"
depends="$(dpkg-deb -f "$deb" Depends)"
# Read from the binaries: the Qt libraries they link; named by us: what Qt loads at run time.
for needed in libqt6core6 libqt6quick6 libsqlite3-0 libssl3 libsecret-1-0 libqrencode4 \
  qt6-qpa-plugins qml6-module-qtquick-controls qml6-module-qtquick-layouts fonts-inter; do
  grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "the package does not depend on $needed: $depends"
done
# The licence statement and the metainfo agree: the source states no licence, so none is granted.
dpkg-deb -x "$deb" "$scratch/root"
copyright="$scratch/root/usr/share/doc/zarvo/copyright"
grep -qx 'License: LicenseRef-proprietary' "$copyright" || fail "the copyright file names another licence"
grep -q 'No licence is granted' "$copyright" || fail "the copyright file does not say that no licence is granted"
grep -q '<project_license>LicenseRef-proprietary=' "$scratch/root/usr/share/metainfo/app.zarvo.Zarvo.metainfo.xml" \
  || fail "the metainfo names another licence than the copyright file"
# What the package unpacks to starts: the application from its /usr, on a demonstration home.
bash "$(dirname "${BASH_SOURCE[0]}")/start-installed-app.sh" "$scratch/root/usr"

echo "package-test: $(basename "$deb") holds the application and names $(tr ',' '\n' <<<"$depends" | wc -l) dependencies"
