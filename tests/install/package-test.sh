#!/usr/bin/env bash
# Builds the Debian package from the built tree, checks its file list and dependencies (against the
# QML modules the application loads at run time), runs lintian on it, and starts the application
# it unpacks to.
#
#   package-test.sh <build folder> <source folder> <Qt's QML folder>
set -euo pipefail
build="$1"
source="$2"
qt_qml="$3"
here="$(dirname "${BASH_SOURCE[0]}")"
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
  ./usr/share/doc/zarvo/copyright ./usr/share/doc/zarvo/changelog.gz ./usr/share/man/man1/zarvo.1.gz \
  ./usr/libexec/zarvo/zarvo-launch; do
  grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done
# Nothing of the build folder or of the tests goes into the package.
if grep -E '/(tests?_|bench_)|\.a$|/include/' <<<"$contents"; then fail "the package holds build leftovers"; fi

[ "$(dpkg-deb -f "$deb" Package)" = zarvo ] || fail "the package is not named zarvo"
depends="$(dpkg-deb -f "$deb" Depends)"
# Read from the binaries: the Qt libraries they link; named by us: what Qt loads at run time.
for needed in libqt6core6 libqt6quick6 libsqlite3-0 libssl3 libsecret-1-0 libqrencode4 \
  qt6-qpa-plugins qml6-module-qtquick-controls qml6-module-qtquick-layouts fonts-inter xdg-utils; do
  grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "the package does not depend on $needed: $depends"
done
# Every QML module the views and Qt's own dialogs load at run time.
python3 "$here/qml-runtime-packages.py" --source "$source/src" --qml "$qt_qml" --depends "$depends" >/dev/null \
  || fail "the package lacks a dependency on a QML module the application loads"

# lintian finds nothing to say, informational tags included (the distribution's hardening flags,
# no .comment sections, the manual page, the changelog, the copyright notice).
command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-deps.sh installs it)"
lintian --display-info --fail-on error,warning,info "$deb" >"$scratch/lintian.log" 2>&1 \
  || { cat "$scratch/lintian.log" >&2; fail "lintian has something to say about $(basename "$deb")"; }
if grep -E '^[EWI]: ' "$scratch/lintian.log"; then fail "lintian reports tags for $(basename "$deb")"; fi
# The changelog is of the version packaged.
version="$(dpkg-deb -f "$deb" Version)"
# The licence statement and the metainfo agree: the source states no licence, so none is granted.
dpkg-deb -x "$deb" "$scratch/root"
copyright="$scratch/root/usr/share/doc/zarvo/copyright"
grep -qx 'License: LicenseRef-proprietary' "$copyright" || fail "the copyright file names another licence"
grep -q 'No licence is granted' "$copyright" || fail "the copyright file does not say that no licence is granted"
grep -q '<project_license>LicenseRef-proprietary=' "$scratch/root/usr/share/metainfo/app.zarvo.Zarvo.metainfo.xml" \
  || fail "the metainfo names another licence than the copyright file"
zcat "$scratch/root/usr/share/doc/zarvo/changelog.gz" | sed -n 1p | grep -q "^zarvo ($version) " \
  || fail "the changelog's latest entry is not of version $version"
# What the package unpacks to starts: the application from its /usr, on a demonstration home.
bash "$here/start-installed-app.sh" "$scratch/root/usr"

echo "package-test: $(basename "$deb") holds the application and names $(tr ',' '\n' <<<"$depends" | wc -l) dependencies"
