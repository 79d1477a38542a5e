#!/usr/bin/env bash
# Set-up, build and every test (CTest starts a throwaway PostgreSQL cluster).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
build=${QIR_TEST_BUILD:-$root/build}
# the tests' build: the libraries optimised as the program is, the test
# programs' own sources without optimisation; no debug information (it only
# slows the compiler and the linker here); no precompiled headers (here
# parallel compiles mapping a large precompiled header are slower than
# parsing); the header check built as a test, beside the tests that wait on
# the database
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DQIR_TEST_COMPILE_FLAGS="-O0" -DQIR_PCH=OFF \
      -DQIR_HEADER_CHECK_AS_TEST=ON >/dev/null
cmake --build "$build"
cd "$build"
jobs=$(nproc)
ctest -j"$jobs" --output-on-failure --timeout 300
