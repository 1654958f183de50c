#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the engine under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the whole suite, GUI tests
# under a virtual X server.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${TARNWICK_BUILD_DIR:-$root/build}"
sanitizer_dir="$root/build-sanitizers"
jobs="$(nproc)"

bash "$root/scripts/setup.sh"

export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

echo "== Engine under ASan and UBSan"
cmake -S "$root" -B "$sanitizer_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNWICK_ENGINE_ONLY=ON \
    "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake --build "$sanitizer_dir" --parallel "$jobs"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$sanitizer_dir" --output-on-failure --parallel "$jobs"

echo "== Build"
bash "$root/scripts/build.sh"

echo "== Tests"
mkdir -p "$root/test-artefacts"
export TARNWICK_TEST_ARTEFACTS="$root/test-artefacts"
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" --timeout 600
