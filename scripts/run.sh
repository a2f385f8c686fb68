#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tevara7 (or Lumeno7 or
# Orvix7 when the first argument names one of them).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
if [[ "${1:-}" == Lumeno7 ]]; then
  shift
  exec "${CW_BUILD_DIR:-$root/build}/bin/Lumeno7" "$@"
fi
if [[ "${1:-}" == Orvix7 ]]; then
  shift
  exec "${CW_BUILD_DIR:-$root/build}/bin/Orvix7" "$@"
fi
exec "${CW_BUILD_DIR:-$root/build}/bin/Tevara7" "$@"
