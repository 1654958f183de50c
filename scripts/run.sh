#!/usr/bin/env bash
# Builds the plug-in, installs the VST3 bundle where Linux hosts look (~/.vst3) and
# runs it in the repo's host harness over a generated signal.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${TARNWICK_BUILD_DIR:-$root/build}"

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"

bundle="$build_dir/Builds/Tarnwick_artefacts/Release/VST3/Tarnwick.vst3"
host="$build_dir/host/tarnwick_host"

if [ -d "$bundle" ] && [ -x "$host" ]; then
    mkdir -p "$HOME/.vst3"
    rm -rf "$HOME/.vst3/Tarnwick.vst3"
    cp -r "$bundle" "$HOME/.vst3/"
    echo "Installed $HOME/.vst3/Tarnwick.vst3"
    "$host" run "$HOME/.vst3/Tarnwick.vst3"
else
    "$build_dir/engine/tarnwick_engine_demo"
fi
