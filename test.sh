#!/usr/bin/env bash
# Set-up, build and every test (CTest starts a throwaway PostgreSQL cluster).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
build=${QIR_TEST_BUILD:-$root/build}
# the tests' build: optimised as the program is, without debug information
# (it only slows the compiler and the linker here)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" >/dev/null
cmake --build "$build"
cd "$build"
jobs=$(nproc)
ctest -j"$jobs" --output-on-failure --timeout 300
