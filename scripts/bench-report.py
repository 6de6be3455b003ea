"""Turns Google Benchmark's JSON reports into one "name: value" line per figure, report after report."""
import json
import re
import sys

SKIPPED_KEYS = {
    "name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
    "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit",
    "aggregate_name", "aggregate_unit", "label", "error_occurred", "error_message",
}
UNIT_TO_NS = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}


def figure_name(text):
    return re.sub(r"[^A-Za-z0-9]+", "_", text).strip("_")


def format_value(value):
    if isinstance(value, float) and not value.is_integer():
        return f"{value:.4g}"
    return str(int(value))


def main(paths):
    benchmarks = []
    for path in paths:
        with open(path, encoding="utf-8") as report:
            benchmarks += json.load(report)["benchmarks"]
    for bench in benchmarks:
        if bench.get("error_occurred"):
            print(f"{figure_name(bench['name'])}_error: {bench.get('error_message', '')}")
            continue
        time_ns = bench["real_time"] * UNIT_TO_NS[bench.get("time_unit", "ns")]
        print(f"{figure_name(bench['name'])}_ns: {format_value(time_ns)}")
        for key, value in bench.items():
            if key not in SKIPPED_KEYS and isinstance(value, (int, float)):
                print(f"{key}: {format_value(value)}")


if __name__ == "__main__":
    main(sys.argv[1:])
