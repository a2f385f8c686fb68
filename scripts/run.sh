#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tevara7.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
exec "${CW_BUILD_DIR:-$root/build}/cad/shell/Tevara7" "$@"
