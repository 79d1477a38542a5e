#!/usr/bin/env bash
# Builds the benchmarks of bench/ in Release and runs them against a
# throwaway database cluster, then prints one table: operation, rows, ours,
# baseline, ratio (medians of the repetitions), the memory rows, and how
# each operation grows from 10,000 to 100,000 and from 100,000 to 1,000,000
# rows (ours beside the baseline).
#   scripts/bench.sh [benchmark-program ...]   (default: all)
# Settings: QIR_BENCH_BUILD (build folder, default build-rel),
#   QIR_BENCH_REPS (repetitions, default 5), QIR_BENCH_FILTER (a
#   --benchmark_filter POSIX regular expression, or one led by '-' that
#   leaves out what it matches: '-/1000000/' runs all but the 1M rows),
#   QIR_BENCH_CPUS (the cores the benchmarks are pinned to with taskset,
#   default the last two; "none" leaves them unpinned).
# Only benchmark programs are built: those named, else every one of bench/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QIR_BENCH_BUILD:-$root/build-rel}
reps=${QIR_BENCH_REPS:-5}
filter=${QIR_BENCH_FILTER:-.}
# (-O3 brings GCC's false flow warnings inside libstdc++: warnings do not stop
# this build; the build test.sh runs keeps our code free of them)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQIR_WERROR=OFF -DQIR_HEADER_CHECK=OFF >/dev/null
names=("$@")
[ ${#names[@]} -eq 0 ] && names=($(cd "$root/bench" && ls *.cpp | sed 's/\.cpp$//'))
# only the benchmark programs (the whole tree in Release would build every test program too)
cmake --build "$build" -j"${QIR_BENCH_JOBS:-4}" --target "${names[@]}" >/dev/null
cpus=${QIR_BENCH_CPUS:-$(( $(nproc) - 2 )),$(( $(nproc) - 1 ))}
pin=()
[ "$cpus" != none ] && pin=(taskset -c "$cpus")
"$root/scripts/testdb.sh" start "$build/benchpg" >/dev/null
trap '"$root/scripts/testdb.sh" stop "$build/benchpg"' EXIT
export QIR_BENCH_PORT=$(sed -n 's/^port=//p' "$build/benchpg/env")
export QIR_BENCH_SOCKET=$(sed -n 's/^socket=//p' "$build/benchpg/env")
export QIR_BENCH_ADMIN=$(sed -n 's/^admin=//p' "$build/benchpg/env")
export QIR_BENCH_DB=qir_template QT_QPA_PLATFORM=offscreen
out=$build/bench-results
mkdir -p "$out"
# a run of some programs replaces their results; the table shows every program's last run
for n in "${names[@]}"; do rm -f "$out/$n.json"; done
echo "load before: $(uptime)"
echo "pinned to: ${cpus}"
for n in "${names[@]}"; do
  echo "== $n" >&2
  r=$reps
  [ "$n" = dataset_memory ] && r=1
  # a program that fails is named and the others still run: the table shows
  # what it wrote before it failed
  "${pin[@]}" "$build/bench/$n" --benchmark_repetitions="$r" --benchmark_report_aggregates_only=true \
    --benchmark_filter="$filter" --benchmark_out="$out/$n.json" --benchmark_out_format=json >/dev/null ||
    echo "!! $n: exited with status $?" >&2
  # a program whose benchmarks all fall outside the filter leaves an empty file
  if [ ! -s "$out/$n.json" ]; then
    rm -f "$out/$n.json"
    echo "-- $n: no benchmark matches the filter" >&2
  fi
done
echo "load after:  $(uptime)"
shopt -s nullglob
results=("$out"/*.json)
[ ${#results[@]} -eq 0 ] && { echo "no benchmark matches the filter" >&2; exit 1; }
python3 "$root/scripts/bench_table.py" "${results[@]}"
