#!/bin/sh
# Kills many saves of a large drawing at random moments and checks that the
# drawing always opens as the old or the new one (see
# tests/cad/formats/save_kill_test.cpp).  Usage:
#   scripts/stress_save_kill.sh [build folder] [trials]
set -eu
build=${1:-build}
trials=${2:-500}
CW_KILL_TRIALS=$trials exec "$build/tests/cad/formats/test_formats" \
  --gtest_filter='SaveKill.*'
