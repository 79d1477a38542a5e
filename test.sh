#!/usr/bin/env bash
# Set-up, build and every test (CTest starts a throwaway PostgreSQL cluster).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
# the tests' build has a folder of its own: build/ is the program's (./run.sh),
# built with other flags, so neither build undoes the other
build=${QIR_TEST_BUILD:-$root/build-test}
# the tests' build: warnings of our own code fail it (QIR_WERROR; a user's
# build only prints them); the libraries optimised at -O1 (a quarter less
# compile time than -O2; the tests wait on the database, not on our code;
# GCC's "may be used uninitialized" is false at -O1 inside std::variant), the test
# programs' and the benchmarks' own sources without optimisation (the
# benchmarks are only compiled here: scripts/bench.sh runs them from its own
# Release build); no debug information (it only slows the compiler and the
# linker here); no precompiled headers (here parallel compiles mapping a
# large precompiled header are slower than parsing); the header check built
# as a test, beside the tests that wait on the database
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG -Wno-maybe-uninitialized" -DQIR_TEST_COMPILE_FLAGS="-O0" -DQIR_PCH=OFF \
      -DQIR_HEADER_CHECK_AS_TEST=ON -DQIR_WERROR=ON >/dev/null
cmake --build "$build"
cd "$build"
jobs=$(nproc)
ctest -j"$jobs" --output-on-failure --timeout 300
