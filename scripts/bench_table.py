#!/usr/bin/env python3
"""One table from Google Benchmark JSON files: benchmarks named
BM_<Operation>_Ours[/<rows>] and BM_<Operation>_Base[/<rows>] pair up
(medians of the repetitions) on the time they are measured on: CPU time of
the measuring thread (on a shared machine wall time mostly measures the
other programs), or wall time for a benchmark declared with UseRealTime
(its name ends in /real_time: work done by the server, which the client's
CPU time does not see); the other measure is shown beside it. The run's own
suffixes (iterations:N, real_time, min_time:...) are not rows. A pair whose
sides are timed on different clocks is flagged. BM_Mem<What>/<rows> are memory rows (counter
`bytes`), each against BM_MemLibpq of the same size. Every other benchmark
gets a row of its own under "other benchmarks", with its whole name (its
arguments included) and the items a second it counts, if any. A program whose benchmarks all fall outside the filter
writes no results (or an empty file): it is named, not an error."""
import json, os, re, sys

times, mem, trimmed, peak, other = {}, {}, {}, {}, {}
# what Google Benchmark writes of every run; any other number is a counter of the benchmark's own
RUN_FIELDS = {"family_index", "per_family_instance_index", "repetitions", "repetition_index", "threads",
              "iterations", "real_time", "cpu_time", "items_per_second", "bytes_per_second"}
for path in sys.argv[1:]:
    prog = os.path.splitext(os.path.basename(path))[0]
    try:
        with open(path) as f:
            text = f.read()
        data = json.loads(text) if text.strip() else {}
    except (OSError, ValueError) as e:
        print(f"!! {prog}: unreadable results ({e})")
        continue
    benchmarks = data.get("benchmarks", [])
    if not benchmarks:
        print(f"-- {prog}: no benchmark matches the filter")
        continue
    for b in benchmarks:
        if b.get("error_occurred"):
            print(f"!! {b['name']}: {b.get('error_message')}")
            continue
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
        parts = b["run_name"].split("/")
        wall = "real_time" in parts
        # the run's settings are no arguments
        args = [p for p in parts[1:] if p != "real_time" and
                not re.match(r"(iterations|min_time|min_warmup_time|repeats|threads):", p)]
        # the row count is the first argument (plain or named, `rows:N`)
        arg = args[0].split(":")[-1] if args else ""
        name = parts[0]
        m = re.match(r"BM_Mem(\w+)$", name)
        if m and arg.isdigit():
            mem[(m.group(1), int(arg))] = b["bytes"]
            trimmed[(m.group(1), int(arg))] = b.get("trimmed", b["bytes"])
            peak[(m.group(1), int(arg))] = b["peak"]
            continue
        m = re.match(r"BM_(\w+)_(Ours|Base)$", name)
        if m and (arg.isdigit() or not args) and len(args) <= 1:
            times[(m.group(1), int(arg) if args else 0, m.group(2))] = (
                b["cpu_time"] * scale, b["real_time"] * scale, wall)
            continue
        # items a second (documents numbered, lines written...) where the benchmark counts them
        # and the counters it sets of its own (a paired run's ratio, the
        # numbering batch's growth...)
        own = {k: v for k, v in b.items() if k not in RUN_FIELDS and isinstance(v, (int, float))}
        other[b["run_name"]] = (b["cpu_time"] * scale, b["real_time"] * scale, b.get("items_per_second"), own)

ops = []
for (op, _, _) in times:
    if op not in ops:
        ops.append(op)
sizes = sorted({s for (_, s, _) in times} | {s for (_, s) in mem})

print(f"{'operation':<20}{'rows':>8} on  {'ours':>13}{'baseline':>13}{'ratio':>7}   | other: {'ours':>11}{'baseline':>13}{'ratio':>7}")
def ms(x):
    return f"{x:.2f} ms" if x is not None else "-"
def ratio(a, b):
    return f"{a / b:.2f}" if a is not None and b else "-"
# an operation that has only our side: no baseline (docs/benchmarks.md names them)
for op in ops:
    for s in sizes:
        o, b = times.get((op, s, "Ours")), times.get((op, s, "Base"))
        if o is None and b is None:
            continue
        oc, ow, owall = o if o else (None, None, None)
        bc, bw, bwall = b if b else (None, None, None)
        wall = owall if o else bwall
        # the measure the pair is timed on first, the other beside it
        (mo, mb), (xo, xb) = ((ow, bw), (oc, bc)) if wall else ((oc, bc), (ow, bw))
        flag = "   !! the two sides are timed on different clocks" if o and b and owall != bwall else ""
        if not b:
            flag = "   (no baseline)"
        # (13 wide: a run of minutes, 100000.00 ms, keeps its space)
        print(f"{op:<20}{(s if s else '-'):>8} {'wall' if wall else 'cpu ':<4}{ms(mo):>13}{ms(mb):>13}{ratio(mo, mb):>7}"
              f"   | {'cpu ' if wall else 'wall'}{ms(xo):>14}{ms(xb):>13}{ratio(xo, xb):>7}{flag}")
if mem:
    # what stays as the program holds it (and after malloc_trim), the peak;
    # ratios against what the libpq result alone keeps
    print()
    print(f"{'memory':<14}{'rows':>9}{'stays':>12}{'trimmed':>12}{'libpq':>12}{'ratio':>8}{'peak':>12}{'peak/libpq':>12}")
    for what in ["Libpq", "DbDataset", "DbRead", "MemDataset", "MemRead", "MemRows", "DbGrid"]:
        for s in sizes:
            if (what, s) not in mem or ("Libpq", s) not in mem:
                continue
            o, b = mem[(what, s)], mem[("Libpq", s)]
            p = peak[(what, s)]
            print(f"{what:<14}{s:>9}{o / 2**20:>9.1f} MB{trimmed[(what, s)] / 2**20:>9.1f} MB{b / 2**20:>9.1f} MB"
                  f"{o / b:>8.2f}{p / 2**20:>9.1f} MB{p / b:>12.2f}")
if other:
    print()
    width = max(len(n) for n in other) + 2
    print(f"{'other benchmarks':<{width}}{'cpu':>13}{'wall':>13}{'items/s':>12}")
    for n, (c, w, per, own) in other.items():
        rate = f"{per:>12.0f}" if per else f"{'-':>12}"
        extra = "".join(f"  {k} {v:.3f}" for k, v in own.items())
        print(f"{n:<{width}}{c:>10.2f} ms{w:>10.2f} ms{rate}{extra}")
def measured(t):
    return t[1] if t[2] else t[0]
# how each operation grows from one size to ten times it (10,000 to 100,000,
# 100,000 to 1,000,000, and any other size measured beside ten times it, e.g.
# the red copy's 2,000 and 20,000 lines), our side and the baseline's (on the
# clock of its row): a cost that grows faster than the rows shows here even
# where the ratio to a baseline paying it too hides it
for lo, hi, label in [(s, s * 10, f"{s:,}") for s in sizes if s and s * 10 in sizes]:
    rows = []
    for op in ops:
        if (op, hi, "Ours") not in times or (op, lo, "Ours") not in times:
            continue
        g = measured(times[(op, hi, "Ours")]) / measured(times[(op, lo, "Ours")])
        text = f"{op} {g:.1f}x"
        if (op, hi, "Base") in times and (op, lo, "Base") in times:
            gb = measured(times[(op, hi, "Base")]) / measured(times[(op, lo, "Base")])
            text += f" (baseline {gb:.1f}x)"
        rows.append(text)
    if rows:
        print()
        print(f"Time at {hi:,} rows / at {label} rows (ours, on the clock of its row): " + ", ".join(rows))
