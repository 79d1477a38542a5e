#!/usr/bin/env python3
"""scripts/bench_table.py over the results a filtered run leaves: a program
that matched nothing (an empty file), paired rows, an operation with only our
side, memory rows and benchmarks outside the naming pattern. Every benchmark
must have its row; nothing may stop the table."""
import json, os, subprocess, sys, tempfile

script = sys.argv[1]

def run(name, t, unit="ms", agg=True):
    b = {"name": name, "run_name": name, "cpu_time": t, "real_time": t * 2, "time_unit": unit}
    if agg:
        b.update(run_type="aggregate", aggregate_name="median", name=name + "_median")
    return b

with tempfile.TemporaryDirectory() as d:
    files = {
        "stock_scad.json": "",  # nothing matched the filter
        "structure_walk.json": json.dumps({"benchmarks": [
            run("BM_WalkStructure_Ours/10000", 12.5), run("BM_WalkStructure_Base/10000", 25.0),
            run("BM_WalkIntoTree_Ours/10000", 40.0),
            dict(run("BM_WalkStructure_Ours/10000", 99.0), aggregate_name="mean", name="x_mean")]}),
        "dataset_memory.json": json.dumps({"benchmarks": [
            dict(run("BM_MemLibpq/10000", 1, agg=False), bytes=2**20, peak=2**21),
            dict(run("BM_MemDbRead/10000", 1, agg=False), bytes=2**19, peak=2**20)]}),
        # timed on the wall clock with fixed iterations: the run's settings are no rows
        "bon_consum.json": json.dumps({"benchmarks": [
            run("BM_Discharge_Ours/iterations:10/real_time", 30.0), run("BM_Discharge_Base/iterations:10/real_time", 20.0),
            run("BM_AvizScad_Ours/100/iterations:5/real_time", 8.0), run("BM_AvizScad_Base/100/iterations:5", 4.0)]}),
        # an operation at 10,000 and 100,000 rows, both sides: its growth and its baseline's
        "factura_generare.json": json.dumps({"benchmarks": [
            run("BM_ImportExcel_Ours/10000/iterations:3/real_time", 100.0),
            run("BM_ImportExcel_Base/10000/iterations:3/real_time", 50.0),
            run("BM_ImportExcel_Ours/100000/iterations:3/real_time", 1500.0),
            run("BM_ImportExcel_Base/100000/iterations:3/real_time", 600.0),
            # sizes of their own, ten times apart (the red copy's): their growth too
            run("BM_FacturaCopieRosie_Ours/2000/iterations:3/real_time", 200.0),
            run("BM_FacturaCopieRosie_Base/2000/iterations:3/real_time", 20.0),
            run("BM_FacturaCopieRosie_Ours/20000/iterations:3/real_time", 2100.0),
            run("BM_FacturaCopieRosie_Base/20000/iterations:3/real_time", 190.0)]}),
        # one iteration and repetitions of its own (a year of documents in a fresh copy each)
        "documente_tranzactie.json": json.dumps({"benchmarks": [
            run("BM_DocumenteTranzactie_Ours/10000/iterations:1/repeats:3/real_time", 8000.0),
            run("BM_DocumenteTranzactie_Base/10000/iterations:1/repeats:3/real_time", 500.0),
            run("BM_DocumenteTranzactie_Ours/100000/iterations:1/repeats:3/real_time", 84000.0),
            run("BM_DocumenteTranzactie_Base/100000/iterations:1/repeats:3/real_time", 4500.0)]}),
        "articol_search.json": json.dumps({"benchmarks": [
            run("BM_ListSearch/0/2", 3.0), run("BM_ViewStocCurentMap", 1500, unit="us")]}),
    }
    paths = []
    for n, text in files.items():
        p = os.path.join(d, n)
        open(p, "w").write(text)
        paths.append(p)
    r = subprocess.run([sys.executable, script] + paths, capture_output=True, text=True)
    out = r.stdout
    print(out, r.stderr)
    lines = out.splitlines()
    def row(prefix):
        return [l for l in lines if l.startswith(prefix)]
    checks = [
        (r.returncode == 0, "the table is printed"),
        ("-- stock_scad: no benchmark matches the filter" in out, "the empty result is named"),
        (len(row("WalkStructure")) == 1 and "0.50" in row("WalkStructure")[0], "the walk pairs with its baseline"),
        (len(row("WalkIntoTree")) == 1 and "40.00 ms" in row("WalkIntoTree")[0], "our side alone has its row"),
        (row("WalkIntoTree") and "no baseline" in row("WalkIntoTree")[0], "our side alone is said to have no baseline"),
        (len(row("DbRead")) == 1 and "0.50" in row("DbRead")[0], "memory row against libpq"),
        (row("DbRead") and row("DbRead")[0].split()[-1] == "1.00", "the peak against what libpq keeps"),
        (len(row("BM_ListSearch/0/2")) == 1, "a benchmark outside the pattern has its row, arguments included"),
        (len(row("BM_ViewStocCurentMap")) == 1 and "1.50 ms" in row("BM_ViewStocCurentMap")[0],
         "a benchmark without arguments has its row, in ms"),
        ("99.00" not in out, "only the median of the repetitions"),
        (len(row("Discharge ")) == 1 and row("Discharge ")[0].split()[1:6] == ["-", "wall", "60.00", "ms", "40.00"]
         and "1.50" in row("Discharge ")[0], "a pair on the wall clock without rows: paired on its wall time"),
        (not any("iterations" in l for l in lines), "the run's settings are not rows"),
        (len(row("AvizScad")) == 1 and "100" in row("AvizScad")[0] and "different clocks" in row("AvizScad")[0],
         "a pair timed on two clocks is flagged"),
        (not row("WalkStructure") or " cpu " in row("WalkStructure")[0], "a CPU-timed pair stays on CPU time"),
        (any(l.startswith("Time at 100,000 rows / at 10,000 rows") and "ImportExcel 15.0x (baseline 12.0x)" in l
             for l in lines), "the growth from 10,000 to 100,000 rows, ours beside the baseline's"),
        (not any(l.startswith("Time at 1,000,000 rows") for l in lines), "no growth row without both sizes"),
        (any(l.startswith("Time at 20,000 rows / at 2,000 rows") and "FacturaCopieRosie 10.5x (baseline 9.5x)" in l
             and "ImportExcel" not in l for l in lines),
         "the growth between two other sizes ten times apart, ours beside the baseline's, on a row of its own"),
        (len(row("DocumenteTranzactie")) == 2
         and [l.split()[1:8] for l in row("DocumenteTranzactie")]
             == [["10000", "wall", "16000.00", "ms", "1000.00", "ms", "16.00"],
                 ["100000", "wall", "168000.00", "ms", "9000.00", "ms", "18.67"]]
         and any(l.startswith("Time at 100,000 rows / at 10,000 rows")
                 and "DocumenteTranzactie 10.5x (baseline 9.0x)" in l for l in lines),
         "a pair with repetitions of its own: its rows and its growth, the repetitions no row"),
        (not any("ImportExcel" in l and "CopieRosie" in l for l in lines if l.startswith("Time at")),
         "each growth row holds only the operations measured at both its sizes"),
    ]
    failed = [what for ok, what in checks if not ok]
    for what in failed:
        print("FAILED:", what)
    sys.exit(1 if failed else 0)
