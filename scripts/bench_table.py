#!/usr/bin/env python3
"""One table from Google Benchmark JSON files: benchmarks named
BM_<Operation>_Ours/<rows> and BM_<Operation>_Base/<rows> pair up (medians of
the repetitions, real time); BM_Mem<What>/<rows> are memory rows (counter
`bytes`), each against BM_MemLibpq of the same size."""
import json, re, sys

times, mem, peak = {}, {}, {}
for path in sys.argv[1:]:
    for b in json.load(open(path))["benchmarks"]:
        if b.get("error_occurred"):
            print(f"!! {b['name']}: {b.get('error_message')}")
            continue
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        parts = b["run_name"].split("/")
        name, size = parts[0], int(parts[1])
        m = re.match(r"BM_Mem(\w+)$", name)
        if m:
            mem[(m.group(1), size)] = b["bytes"]
            peak[(m.group(1), size)] = b["peak"]
            continue
        m = re.match(r"BM_(\w+)_(Ours|Base)$", name)
        if not m:
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
        times[(m.group(1), size, m.group(2))] = b["real_time"] * scale

ops = []
for (op, _, _) in times:
    if op not in ops:
        ops.append(op)
sizes = sorted({s for (_, s, _) in times} | {s for (_, s) in mem})

print(f"{'operation':<22}{'rows':>9}{'ours':>12}{'baseline':>12}{'ratio':>8}")
for op in ops:
    for s in sizes:
        o, b = times.get((op, s, "Ours")), times.get((op, s, "Base"))
        if o is None and b is None:
            continue
        fo = f"{o:.2f} ms" if o is not None else "-"
        fb = f"{b:.2f} ms" if b is not None else "-"
        ratio = f"{o / b:.2f}" if o is not None and b else "-"
        print(f"{op:<22}{s:>9}{fo:>12}{fb:>12}{ratio:>8}")
if mem:
    print()
    print(f"{'memory (what stays)':<22}{'rows':>9}{'ours':>12}{'libpq':>12}{'ratio':>8}{'peak':>12}")
    for what in ["DbDataset", "DbRead", "MemDataset", "MemRead"]:
        for s in sizes:
            if (what, s) not in mem or ("Libpq", s) not in mem:
                continue
            o, b = mem[(what, s)], mem[("Libpq", s)]
            print(f"{what:<22}{s:>9}{o / 2**20:>9.1f} MB{b / 2**20:>9.1f} MB{o / b:>8.2f}{peak[(what, s)] / 2**20:>9.1f} MB")
growth = [(op, times[(op, 1000000, "Ours")] / times[(op, 100000, "Ours")])
          for op in ops if (op, 1000000, "Ours") in times and (op, 100000, "Ours") in times]
if growth:
    print()
    print("1,000,000 rows / 100,000 rows (ours): " + ", ".join(f"{op} {g:.1f}x" for op, g in growth))
