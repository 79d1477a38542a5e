#!/usr/bin/env bash
# Builds and runs the benchmarks of bench/ against a throwaway database cluster.
#   scripts/bench.sh [benchmark-name ...]   (default: all)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QIR_BENCH_BUILD:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"
"$root/scripts/testdb.sh" start "$build/benchpg" >/dev/null
trap '"$root/scripts/testdb.sh" stop "$build/benchpg"' EXIT
export QIR_BENCH_PORT=$(sed -n 's/^port=//p' "$build/benchpg/env")
export QIR_BENCH_DB=qir_template QT_QPA_PLATFORM=offscreen
names=("$@")
[ ${#names[@]} -eq 0 ] && names=($(cd "$root/bench" && ls *.cpp | sed 's/\.cpp$//'))
for n in "${names[@]}"; do
  echo "== $n"
  "$build/bench/$n"
done
