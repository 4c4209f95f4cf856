#!/usr/bin/env bash
# Configures and builds the project into build/ (or $ZARVO_BUILD_DIR). Arguments go to the
# configure step; ZARVO_BUILD_TARGETS (space-separated) builds only those targets;
# ZARVO_BUILD_TYPE=RelWithDebInfo adds debug information (Release: -O2, none).
#
# The run and the test command build with the same settings (each target's sources in batches,
# the shared precompiled headers, ccache when it is installed), so that one build folder serves
# both: running the tests after the application builds only what the tests add, and the other
# way round nothing at all.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZARVO_BUILD_DIR:-$root/build}"
say() { echo "build: $*"; }

say "configuring $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${ZARVO_BUILD_TYPE:-Release}" \
  -DZARVO_UNITY_BUILD=ON -DZARVO_PRECOMPILED_HEADERS=ON "$@" >/dev/null
targets=()
for target in ${ZARVO_BUILD_TARGETS:-}; do
  targets+=(--target "$target")
done
jobs="${ZARVO_BUILD_JOBS:-$(nproc)}"
if command -v ccache >/dev/null 2>&1; then cache="with ccache"; else cache="without ccache"; fi
say "building ${ZARVO_BUILD_TARGETS:-everything} on $jobs cores, $cache; ninja counts its steps as [done/total]"
cmake --build "$build" --parallel "$jobs" "${targets[@]}"
say "done"
