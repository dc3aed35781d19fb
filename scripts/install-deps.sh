#!/bin/sh
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2086 # package lists are word lists and split on purpose
# Installs everything Kestra needs to build and test on Debian 12 (bookworm), x86_64.
# Idempotent: when every package is already installed it returns at once without apt.
# Run as root, or as a user with sudo.
set -eu

# ---------------------------------------------------------------------------------------------
# Packages. One per line; add new ones to the group they belong to.
# ---------------------------------------------------------------------------------------------
BUILD_TOOLS="
cmake
ninja-build
g++
clang
libclang-rt-14-dev
clang-format
pkg-config
git
"
TEST_LIBRARIES="
googletest
libgtest-dev
libbenchmark-dev
libxtst-dev
"
PLUGIN_LIBRARIES="
libsndfile1-dev
libcairo2-dev
libfontconfig-dev
fonts-dejavu-core
libx11-dev
libx11-xcb-dev
libxcb1-dev
libstb-dev
liblilv-dev
"
WINDOWS_BUILD="
g++-mingw-w64-i686
g++-mingw-w64-x86-64-posix
wine
wine32:i386
wine64
"
HOSTS_AND_DISPLAY="
xvfb
xauth
x11-apps
imagemagick
sox
ardour
qtractor
lv2-dev
sordi
lilv-utils
lv2file
jalv
jackd2
"
# What the prebuilt validators (tests/validators) need: pluginval's runtime libraries, and jq to
# read the JSON reports of clap-validator and clap-info.
VALIDATORS="
libasound2
libfontconfig1
libfreetype6
jq
"
# Packages the later parts of the project add go here.
EXTRA="
"
PACKAGES="$BUILD_TOOLS $TEST_LIBRARIES $PLUGIN_LIBRARIES $WINDOWS_BUILD $HOSTS_AND_DISPLAY $VALIDATORS $EXTRA"

if [ "$(id -u)" -eq 0 ]; then
    AS_ROOT=""
elif command -v sudo >/dev/null 2>&1; then
    AS_ROOT="sudo"
else
    echo "install-deps: run as root or install sudo" >&2
    exit 1
fi

# Lists the packages that are not installed; a package name without an architecture means the
# native one.
missing_packages() {
    for package in $PACKAGES; do
        status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null || true)
        case "$status" in
        ?i*) ;;
        *) echo "$package" ;;
        esac
    done
}

missing=$(missing_packages)
if [ -z "$missing" ]; then
    echo "install-deps: everything is installed"
    exit 0
fi
echo "install-deps: installing" $missing

export DEBIAN_FRONTEND=noninteractive
# Wine's 32-bit half needs the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $AS_ROOT dpkg --add-architecture i386
fi
$AS_ROOT apt-get update
$AS_ROOT env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $PACKAGES

missing=$(missing_packages)
if [ -n "$missing" ]; then
    echo "install-deps: still missing after apt:" $missing >&2
    exit 1
fi
echo "install-deps: done"
