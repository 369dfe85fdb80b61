"""The statistics of a folder of recordings against what DuckDB makes of
their tidy CSVs, read with a glob: per record the events, and per quantity the
largest value and the events at or above each threshold, as `stats --format
csv` gives them (read by DuckDB as well), and as its JSON gives them (read by
Python's json). DuckDB comes from its Node.js package (@duckdb/node-api);
without node or the package the test is skipped.

  stats_in_duckdb.py KORVAN_CONVERT RECORDING PLANT_RECORDINGS NODE NODE_MODULES WORK"""

import json
import os
import shutil
import subprocess
import sys

from clients import check, fresh, run

SKIP = 77
QUERY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "duckdb_query.cjs")
# A threshold of every family's unit, some on the demo's values.
THRESHOLDS = [(100.0, "V"), (2.0, "V/m"), (120.0, "dB\u00b5V/m"), (1e-3, "W/m\u00b2"),
              (100.0, "W"), (0.5, "mV"), (60.0, "dB\u00b5V"), (-5.0, "dBm")]


def duckdb(node, modules, sql):
    result = subprocess.run([node, QUERY, sql], capture_output=True,
                            env=dict(os.environ, NODE_PATH=modules))
    check(result.returncode == 0, f"DuckDB: {result.stderr.decode()}\n{sql}")
    table = json.loads(result.stdout)
    return [dict(zip(table["columns"], row)) for row in table["rows"]]


def number(value):
    return None if value is None else float(value)


def sql_text(text):
    return "'" + text.replace("'", "''") + "'"


def main():
    convert, recording, generator, node, modules, work = sys.argv[1:7]
    package = os.path.join(modules, "@duckdb", "node-api", "package.json")
    if not os.access(node, os.X_OK) or not os.path.exists(package):
        print(f"SKIPPED: no node or no @duckdb/node-api in {modules} "
              "(scripts/test installs it with npm)")
        sys.exit(SKIP)
    fresh(work)
    plant = os.path.join(work, "plant")
    run([generator, plant])
    shutil.copy(recording, os.path.join(plant, "demo.esd"))

    # Each recording's tidy CSV into one folder, named after it; the statistics of all.
    tidy = os.path.join(work, "tidy")
    os.makedirs(tidy)
    run([convert, "export", plant, "-R", "--all", "-q", "--format", "tidy", "-o", tidy])
    thresholds = [f"{value:g}{unit}" for value, unit in THRESHOLDS]
    stats_csv = os.path.join(work, "stats.csv")
    options = [x for t in thresholds for x in ("-t", t)]
    run([convert, "stats", plant, "-R", "--all", "-q", "-o", stats_csv] + options)
    stats_json = run([convert, "stats", plant, "-R", "--all", "-q", "-f", "json"] +
                     options).stdout.decode()

    # From the tidy CSVs: each file is a recording's, named <stem>_tidy.csv.
    above = ", ".join(
        f"count(*) FILTER (WHERE unit = {sql_text(unit)} AND (value >= {value!r} OR "
        f"state = 'infinite')) AS above{i}" for i, (value, unit) in enumerate(THRESHOLDS))
    source = (f"read_csv('{tidy}/*_tidy.csv', filename = true, header = true, "
              "types = {'value': 'DOUBLE', 'time': 'VARCHAR'})")
    per_value = duckdb(node, modules, f"""
        SELECT regexp_extract(filename, '([^/]*)_tidy[.]csv$', 1) AS stem, record, quantity,
               count(DISTINCT event) AS events, max(value) AS largest,
               count(*) FILTER (WHERE state = 'infinite') AS infinite, {above}
        FROM {source} GROUP BY ALL ORDER BY ALL""")
    check(len(per_value) > 40, f"{len(per_value)} quantities in the tidy CSVs")
    stems = {row["stem"] for row in per_value}
    check(stems == {"bench1", "bench2", "bench3", "bench4", "bench5", "demo"},
          f"the glob's files: {sorted(stems)}")

    # From the statistics' CSV, as DuckDB reads it too.
    stats = duckdb(node, modules, f"""
        SELECT regexp_extract(recording, '([^/]*)[.]esd$', 1) AS stem, record, quantity,
               statistic, threshold, value, unit, state
        FROM read_csv_auto({sql_text(stats_csv)})
        WHERE statistic IN ('events', 'max', 'at_or_above')""")
    events = {(r["stem"], int(r["record"])): number(r["value"])
              for r in stats if r["statistic"] == "events"}
    largest = {(r["stem"], int(r["record"]), r["quantity"]): r
               for r in stats if r["statistic"] == "max"}
    at_or_above = {(r["stem"], int(r["record"]), r["quantity"], number(r["threshold"]), r["unit"]):
                   r for r in stats if r["statistic"] == "at_or_above"}

    compared = 0
    for row in per_value:
        key = (row["stem"], int(row["record"]))
        where = f"{key[0]} record {key[1]} {row['quantity']}"
        check(events.get(key) == float(row["events"]), f"{where}: events {events.get(key)} "
              f"by stats, {row['events']} in the tidy CSV")
        mine = largest[key + (row["quantity"],)]
        if mine["state"] == "infinite":
            check(int(row["infinite"]) > 0, f"{where}: an infinite largest, none in the tidy CSV")
        else:
            check(number(mine["value"]) == number(row["largest"]),
                  f"{where}: largest {mine['value']} by stats, {row['largest']} in the tidy CSV")
        for i, (value, unit) in enumerate(THRESHOLDS):
            counted = at_or_above[key + (row["quantity"], value, unit)]
            if counted["state"] == "not_applied":
                check(int(row[f"above{i}"]) == 0, f"{where}: {value} {unit} not applied")
                continue
            check(number(counted["value"]) == float(row[f"above{i}"]),
                  f"{where}: at or above {value} {unit}: {counted['value']} by stats, "
                  f"{row[f'above{i}']} in the tidy CSV")
            compared += 1

    # The JSON says the same as the CSV.
    # After the records: one summary of each recording and one of all of them,
    # whose events are the records'.
    everything = json.loads(stats_json)
    objects = [o for o in everything if "kind" not in o]
    summaries = [o for o in everything if o.get("kind") == "recording"]
    check(len(summaries) == len(set(o["recording"] for o in objects)), "a summary per recording")
    for summary in summaries:
        check(summary["events"] == sum(o["events"] for o in objects
                                       if o["recording"] == summary["recording"]),
              f"{summary['recording']}: the summary's events")
    total = [o for o in everything if o.get("kind") == "total"]
    check(len(total) == 1 and total[0]["events"] == sum(o["events"] for o in objects),
          "the total's events")
    check(len(objects) == len(events), f"{len(objects)} objects, {len(events)} records")
    for o in objects:
        stem = os.path.splitext(os.path.basename(o["recording"]))[0]
        key = (stem, o["record"])
        check(o["events"] == events[key], f"{key}: events in JSON")
        for q in o["quantities"]:
            mine = largest[key + (q["quantity"],)]
            check(q["max"]["state"] == mine["state"] and
                  number(q["max"]["value"]) == number(mine["value"]), f"{key}: max in JSON")
            for t, count in zip(o["thresholds"], q["at_or_above"]):
                check(float(count) == number(
                    at_or_above[key + (q["quantity"], float(t["value"]), t["unit"])]["value"]),
                      f"{key}: at or above {t} in JSON")
    print(f"{len(per_value)} quantities of {len(events)} records in {len(stems)} recordings: "
          f"events, largest values and {compared} threshold counts as DuckDB reads the tidy "
          "CSVs, and the JSON the same")


if __name__ == "__main__":
    main()
