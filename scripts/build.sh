#!/usr/bin/env bash
# Configures and builds the project into build/ (or $ZARVO_BUILD_DIR). Arguments go to the
# configure step; ZARVO_BUILD_TARGETS (space-separated) builds only those targets;
# ZARVO_BUILD_TYPE=RelWithDebInfo adds debug information (Release: -O2, none).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZARVO_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${ZARVO_BUILD_TYPE:-Release}" "$@" >/dev/null
targets=()
for target in ${ZARVO_BUILD_TARGETS:-}; do
  targets+=(--target "$target")
done
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
