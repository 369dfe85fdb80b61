"""The tidy CSV as DuckDB's read_csv_auto reads it, told nothing: every column
of its documented type in every file (value DOUBLE, time TIMESTAMP, day
BIGINT, time_of_day TIME, bad_stamp VARCHAR though a stamp's text looks like
a time), one row per value, the very doubles the fixed CSV prints, the times
on their days and the events' order kept by day and time of day. Read in the
demo's file, one of records with and without a calendar date, one of ESD
records only and one of huge values. DuckDB comes from its Node.js package
(@duckdb/node-api); without node or the package the test is skipped.

  tidy_in_duckdb.py KORVAN_CONVERT RECORDING TIDY_RECORDINGS NODE NODE_MODULES WORK"""

import json
import os
import subprocess
import sys

from clients import (DUCKDB_TYPES, TIDY_COLUMNS, check, check_fixtures, check_tidy_value,
                     empty_columns, fresh, read_csv_rows, tidy_files, tidy_rows)

SKIP = 77
READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "duckdb_read.cjs")


def read_with_duckdb(node, modules, path):
    result = subprocess.run([node, READER, path], capture_output=True,
                            env=dict(os.environ, NODE_PATH=modules))
    check(result.returncode == 0, f"DuckDB cannot read {path}: {result.stderr.decode()}")
    return json.loads(result.stdout)


def check_file(name, table, path, records):
    expected = list(tidy_rows(records))
    texts = read_csv_rows(path)[1:]
    types = dict(zip(table["columns"], table["types"]))
    check(table["columns"] == TIDY_COLUMNS, f"{name}: columns {table['columns']}")
    documented = dict(DUCKDB_TYPES, **{column: "VARCHAR" for column in empty_columns(expected)})
    check(types == documented, f"{name}: types {types}")
    check(len(table["rows"]) == len(expected), f"{name}: {len(table['rows'])} rows")
    order = {}
    for want, values, text in zip(expected, table["rows"], texts):
        row = dict(zip(TIDY_COLUMNS, values))
        where = f"{name}: record {want['record']} event {want['event']} {want['quantity']}"
        for column in ("record", "event", "day"):
            got = None if row[column] is None else int(row[column])
            check(got == want[column], f"{where}: {column} {row[column]!r}")
        for column in ("mode", "quantity", "state", "time_of_day", "bad_stamp"):
            check(row[column] == want[column], f"{where}: {column} {row[column]!r}")
        check(row["time"] == want["time"], f"{where}: time {row['time']!r}")
        # JSON gives a double of 1e16 to 1e21 in integer digits.
        value = None if row["value"] is None else float(row["value"])
        check_tidy_value(where, text[5], value, want["printed"])
        if row["day"] is not None:
            key = (int(row["day"]), row["time_of_day"])
            check(key >= order.get(row["record"], key), f"{where}: before the event it follows")
            order[row["record"]] = key
    return len(table["rows"])


def main():
    convert, recording, generator, node, modules, work = sys.argv[1:7]
    package = os.path.join(modules, "@duckdb", "node-api", "package.json")
    if not os.access(node, os.X_OK) or not os.path.exists(package):
        print(f"SKIPPED: no node or no @duckdb/node-api in {modules} "
              "(scripts/test installs it with npm)")
        sys.exit(SKIP)
    fresh(work)
    files = tidy_files(convert, recording, generator, work)
    check_fixtures(files)
    for name, path, records in files:
        rows = check_file(name, read_with_duckdb(node, modules, path), path, records)
        print(f"{name}: {rows} rows of {len(records)} records as DuckDB reads them")


if __name__ == "__main__":
    main()
