#!/usr/bin/env bash
# Set-up, build and every test (CTest starts a throwaway PostgreSQL cluster).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
build=${QIR_TEST_BUILD:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"
cd "$build"
jobs=$(nproc)
ctest -j"$jobs" --output-on-failure --timeout 300
