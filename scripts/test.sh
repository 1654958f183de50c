#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the engine and the
# saved-state reading (the processor's, and the VST3 bundle's in the host harness) under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the whole suite, GUI tests
# under a virtual X server.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${TARNWICK_BUILD_DIR:-$root/build}"
sanitizer_dir="$root/build-sanitizers"
jobs="$(nproc)"

bash "$root/scripts/setup.sh"

export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

echo "== Engine and saved-state reading under ASan and UBSan"
# Only what these tests need is built: the engine, the plug-in's shared code for the
# processor's saved-state tests, and the VST3 bundle with the host harness that loads
# damaged component states into it (project files are untrusted input).
cmake -S "$root" -B "$sanitizer_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNWICK_SANITIZER_RUN=ON \
    "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake --build "$sanitizer_dir" --parallel "$jobs" \
    --target tarnwick_engine_tests tarnwick_engine_demo tarnwick_saved_state_tests \
             Tarnwick_VST3 tarnwick_host_state_tests
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$sanitizer_dir" --output-on-failure --parallel "$jobs"

echo "== Build"
bash "$root/scripts/build.sh"

echo "== Tests"
mkdir -p "$root/test-artefacts"
export TARNWICK_TEST_ARTEFACTS="$root/test-artefacts"
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" --timeout 600
