#!/usr/bin/env python3
"""One table from Google Benchmark JSON files: benchmarks named
BM_<Operation>_Ours/<rows> and BM_<Operation>_Base/<rows> pair up (medians of
the repetitions, CPU time of the measuring thread: on a shared machine wall time mostly measures the other programs); BM_Mem<What>/<rows> are memory rows (counter
`bytes`), each against BM_MemLibpq of the same size. Every other benchmark
gets a row of its own under "other benchmarks", with its whole name (its
arguments included). A program whose benchmarks all fall outside the filter
writes no results (or an empty file): it is named, not an error."""
import json, os, re, sys

times, mem, trimmed, peak, other = {}, {}, {}, {}, {}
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
        # the row count is the first argument (plain or named, `rows:N`)
        arg = parts[1].split(":")[-1] if len(parts) > 1 else ""
        name = parts[0]
        m = re.match(r"BM_Mem(\w+)$", name)
        if m and arg.isdigit():
            mem[(m.group(1), int(arg))] = b["bytes"]
            trimmed[(m.group(1), int(arg))] = b.get("trimmed", b["bytes"])
            peak[(m.group(1), int(arg))] = b["peak"]
            continue
        m = re.match(r"BM_(\w+)_(Ours|Base)$", name)
        if m and arg.isdigit():
            times[(m.group(1), int(arg), m.group(2))] = (b["cpu_time"] * scale, b["real_time"] * scale)
            continue
        other[b["run_name"]] = (b["cpu_time"] * scale, b["real_time"] * scale)

ops = []
for (op, _, _) in times:
    if op not in ops:
        ops.append(op)
sizes = sorted({s for (_, s, _) in times} | {s for (_, s) in mem})

print(f"{'operation':<20}{'rows':>8}{'ours':>11}{'baseline':>11}{'ratio':>7}   | wall: {'ours':>9}{'baseline':>11}{'ratio':>7}")
def ms(x):
    return f"{x:.2f} ms" if x is not None else "-"
for op in ops:
    for s in sizes:
        o, b = times.get((op, s, "Ours")), times.get((op, s, "Base"))
        if o is None and b is None:
            continue
        oc, ow = o if o else (None, None)
        bc, bw = b if b else (None, None)
        rc = f"{oc / bc:.2f}" if oc is not None and bc else "-"
        rw = f"{ow / bw:.2f}" if ow is not None and bw else "-"
        print(f"{op:<20}{s:>8}{ms(oc):>11}{ms(bc):>11}{rc:>7}   | {ms(ow):>15}{ms(bw):>11}{rw:>7}")
if mem:
    # what stays as the program holds it (and after malloc_trim), the peak;
    # ratios against what the libpq result alone keeps
    print()
    print(f"{'memory':<14}{'rows':>9}{'stays':>12}{'trimmed':>12}{'libpq':>12}{'ratio':>8}{'peak':>12}{'peak/libpq':>12}")
    for what in ["Libpq", "DbDataset", "DbRead", "MemDataset", "MemRead", "MemRows"]:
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
    print(f"{'other benchmarks':<{width}}{'cpu':>11}{'wall':>11}")
    for n, (c, w) in other.items():
        print(f"{n:<{width}}{c:>8.2f} ms{w:>8.2f} ms")
growth = [(op, times[(op, 1000000, "Ours")][0] / times[(op, 100000, "Ours")][0])
          for op in ops if (op, 1000000, "Ours") in times and (op, 100000, "Ours") in times]
if growth:
    print()
    print("CPU time at 1,000,000 rows / at 100,000 rows (ours): " + ", ".join(f"{op} {g:.1f}x" for op, g in growth))
