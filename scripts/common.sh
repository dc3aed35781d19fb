# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# Shared by quickstart.sh and test.sh: the repository root, the job count, and running the build
# as the user who called sudo, so build/ is not left owned by root.

repo_root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)

# as_user COMMAND...: runs COMMAND as the sudo caller when the script runs under sudo, as the
# current user otherwise. The settings the build and the tests read pass through sudo.
as_user() {
    if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
        sudo -u "$SUDO_USER" -H \
            --preserve-env=CI,KESTRA_REQUIRE_HOST_TOOLS \
            --preserve-env=WINEPREFIX,WINEARCH,WINEDEBUG,WINEDLLOVERRIDES \
            env PATH="$PATH" "$@"
    else
        "$@"
    fi
}

# configure_and_build PRESET [TARGET]: configures build/PRESET with Ninja and builds TARGET, or
# everything.
configure_and_build() {
    as_user cmake --preset "$1" -G Ninja -S "$repo_root" &&
        as_user cmake --build "$repo_root/build/$1" -j "$jobs" ${2:+--target "$2"}
}
