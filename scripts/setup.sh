#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the GUI tests need,
# each only when it is missing. Runs as root (CI does) or through sudo.
set -euo pipefail

packages=(
    # toolchain
    g++ cmake ninja-build pkg-config ccache
    # applies our change to JUCE's VST3 wrapper at configure time
    patch
    # JUCE 7 and what its modules link on Linux
    juce-modules-source
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    libfreetype-dev libfontconfig1-dev libasound2-dev libcurl4-openssl-dev
    libpng-dev libjpeg-dev zlib1g-dev
    # tests and benchmarks
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    # locale sources: a test builds a decimal-comma locale to check the readouts
    locales
    # GUI tests run under a virtual X server; the host harness clicks through XTest
    xvfb xauth libxtst-dev
    # fonts: Latin, and stand-ins for the Windows dialog fonts with a proportional
    # Latin of their own (JUCE 7 on Linux loads only .ttf/.otf files and has no
    # per-glyph fallback): IPAex Gothic for Japanese, LXGW WenKai for simplified Chinese
    fonts-dejavu-core fonts-ipaexfont-gothic fonts-lxgw-wenkai
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
