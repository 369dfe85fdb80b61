"""A folder of tidy CSVs read as one table, with the schema's types given as
export/formats/tidy_csv/README.md shows them, by pandas, DuckDB, R and
polars: the same types whatever files the folder holds, though one of them is a header alone (a record of no
events, whose columns a reader told nothing types as text) and one starts
with 400 rows without a value (a reader typing by its first rows sees no
number); every row of every file read as it is. DuckDB and polars come from
their Node.js packages, R from r-base-core; without one of them the test is
skipped. The polars lines are taken from export/formats/tidy_csv/README.md
and run as they are.

  tidy_folder.py KORVAN_CONVERT RECORDING TIDY_RECORDINGS RSCRIPT NODE NODE_MODULES WORK"""

import glob
import json
import math
import os
import subprocess
import sys

import pandas

from clients import check, fixed_csvs, fresh, read_csv_rows, run, tidy_rows

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))
QUERY = os.path.join(HERE, "duckdb_query.cjs")
TIDY_PAGE = os.path.join(HERE, "..", "..", "export", "formats", "tidy_csv", "README.md")

# As export/formats/tidy_csv/README.md gives them.
PANDAS = {"record": "int64", "mode": "string", "event": "int64", "time": "string",
          "quantity": "string", "value": "float64", "unit": "string", "state": "string",
          "day": "Int64", "time_of_day": "string", "bad_stamp": "string"}
DUCKDB = ("{'record': 'BIGINT', 'mode': 'VARCHAR', 'event': 'BIGINT', 'time': 'TIMESTAMP', "
          "'quantity': 'VARCHAR', 'value': 'DOUBLE', 'unit': 'VARCHAR', 'state': 'VARCHAR', "
          "'day': 'BIGINT', 'time_of_day': 'TIME', 'bad_stamp': 'VARCHAR'}")
R_READ = r"""
classes <- c(record = "integer", mode = "character", event = "integer", time = "character",
             quantity = "character", value = "numeric", unit = "character",
             state = "character", day = "integer", time_of_day = "character",
             bad_stamp = "character")
files <- sort(Sys.glob(file.path(commandArgs(TRUE)[1], "*_tidy.csv")))
df <- do.call(rbind, lapply(files, read.csv, colClasses = classes, na.strings = ""))
df$time <- as.POSIXct(df$time, tz = "UTC")
"""
R_WRITE = r"""
cat(paste(names(df), vapply(df, function(c) class(c)[1], ""), sep = "=", collapse = ","), "\n")
text <- function(x, f) ifelse(is.na(x), "", f(x))
writeLines(paste(df$record, df$event, text(df$time, function(t) format(t, "%Y-%m-%d %H:%M:%S")),
                 text(df$value, function(v) sprintf("%.17g", v)), text(df$day, as.character),
                 sep = ","))
"""


def folder(convert, recording, generator, work):
    """The folder and, per file in name order, the rows it should hold with
    the text of its values."""
    run([generator, work])
    plant = os.path.join(work, "plant")
    os.makedirs(plant)
    parts = os.path.join(work, "folder.esd")
    records = fixed_csvs(convert, parts, os.path.join(work, "folder_csv"))
    check(len(records[1][1].events) == 0, "record 1 has events")
    check(all(e["values"] == [""] for e in records[2][1].events), "record 2 has values")
    files = []
    for name, source, which in [("a_demo", recording, ["--all"]), ("b_none", parts, ["-r", "1"]),
                                ("c_empty_values", parts, ["-r", "2"]),
                                ("d_volts", parts, ["-r", "3"])]:
        path = os.path.join(plant, name + "_tidy.csv")
        run([convert, "export", source, *which, "-q", "--format", "tidy", "-o", path])
        if source == recording:
            expected = list(tidy_rows(fixed_csvs(convert, recording, os.path.join(work, "demo"))))
        else:
            number = int(which[1])
            expected = list(tidy_rows({number: records[number]}))
        files.append((expected, read_csv_rows(path)[1:]))
    check(files[1] == ([], []), "b_none holds rows")
    return plant, [row for expected, texts in files for row in zip(expected, texts)]


def check_rows(reader, rows, got):
    """got: per row (record, event, time text or None, value or None, day or None)."""
    check(len(got) == len(rows), f"{reader}: {len(got)} rows, not {len(rows)}")
    for (want, text), (record, event, time, value, day) in zip(rows, got):
        at = f"{reader}: record {want['record']} event {want['event']}"
        check((record, event, time, day) == (want["record"], want["event"], want["time"],
                                             want["day"]),
              f"{at}: {(record, event, time, day)}")
        check(value == (float(text[5]) if text[5] else None), f"{at}: value {value!r}")


def with_pandas(plant, rows):
    files = sorted(glob.glob(os.path.join(plant, "*_tidy.csv")))
    df = pandas.concat([pandas.read_csv(f, dtype=PANDAS, float_precision="round_trip")
                        for f in files], ignore_index=True)
    df["time"] = pandas.to_datetime(df["time"])
    types = {c: str(t) for c, t in df.dtypes.items()}
    check(types == dict(PANDAS, time="datetime64[ns]"), f"pandas: {types}")
    # Each file alone is typed alike, the header-only one too.
    for f in files:
        alone = pandas.read_csv(f, dtype=PANDAS)
        check({c: str(t) for c, t in alone.dtypes.items()} == PANDAS, f"pandas: {f} alone")
    got = [(int(r.record), int(r.event),
            None if pandas.isna(r.time) else r.time.strftime("%Y-%m-%d %H:%M:%S"),
            None if math.isnan(r.value) else r.value, None if pandas.isna(r.day) else int(r.day))
           for r in df.itertuples()]
    check_rows("pandas", rows, got)
    return got


# Appended to the doc's lines: the frame's types and rows as JSON (its
# integers are BigInt, which JSON.stringify refuses).
POLARS_WRITE = r"""
const types = Object.fromEntries(Object.entries(df.schema).map(([c, t]) => [c, String(t)]));
const rows = df.select(pl.col("record"), pl.col("event"),
                       pl.col("time").dt.strftime("%Y-%m-%d %H:%M:%S"),
                       pl.col("value"), pl.col("day")).rows();
console.log(JSON.stringify({ types, rows },
                           (k, v) => (typeof v === "bigint" ? Number(v) : v)));
"""


def polars_lines():
    """The doc's polars block, the one ```js block of the tidy CSV's page."""
    text = open(TIDY_PAGE, encoding="utf-8").read()
    blocks = text.split("```js\n")
    check(len(blocks) == 2, "export/formats/tidy_csv/README.md: not one js block")
    return "\n".join(line.strip() for line in blocks[1].split("```")[0].splitlines())


def with_polars(node, modules, work, rows, by_pandas):
    script = os.path.join(work, "polars_read.cjs")
    with open(script, "w", encoding="utf-8") as out:
        out.write(polars_lines() + POLARS_WRITE)
    # The doc reads "plant/" from where it runs.
    result = subprocess.run([node, script], capture_output=True, cwd=work,
                            env=dict(os.environ, NODE_PATH=modules))
    check(result.returncode == 0, f"polars: {result.stderr.decode()}")
    table = json.loads(result.stdout)
    want = {"record": "Int64", "mode": "String", "event": "Int64", "time": "Datetime(ms,)",
            "quantity": "String", "value": "Float64", "unit": "String", "state": "String",
            "day": "Int64", "time_of_day": "Time", "bad_stamp": "String"}
    types = {c: t.removeprefix("DataType(").removesuffix(")") for c, t in table["types"].items()}
    check(types == want, f"polars: {types}")
    got = [tuple(r) for r in table["rows"]]
    check_rows("polars", rows, got)
    check(got == by_pandas, "polars: not what pandas reads")


def duckdb(node, modules, sql):
    result = subprocess.run([node, QUERY, sql], capture_output=True,
                            env=dict(os.environ, NODE_PATH=modules))
    check(result.returncode == 0, f"DuckDB: {result.stderr.decode()}\n{sql}")
    table = json.loads(result.stdout)
    return [dict(zip(table["columns"], row)) for row in table["rows"]]


def with_duckdb(node, modules, plant, rows):
    source = f"read_csv('{plant}/*_tidy.csv', header = true, filename = true, columns = {DUCKDB})"
    described = duckdb(node, modules, f"DESCRIBE SELECT * EXCLUDE (filename) FROM {source}")
    types = {r["column_name"]: r["column_type"] for r in described}
    want = {c: t for c, t in (p.split(": ") for p in DUCKDB.strip("{}").replace("'", "")
                                                        .split(", "))}
    check(types == want, f"DuckDB: {types}")
    # DuckDB reads a glob's files in name order and keeps each file's rows in
    # order.
    table = duckdb(node, modules, f"""
        SELECT record, event, strftime(time, '%Y-%m-%d %H:%M:%S') AS time, value, day
        FROM {source}""")

    def number(v):
        return None if v is None else float(v)
    got = [(int(r["record"]), int(r["event"]), r["time"], number(r["value"]),
            None if r["day"] is None else int(r["day"])) for r in table]
    check_rows("DuckDB", rows, got)


def with_r(rscript, plant, rows):
    out = run([rscript, "-e", R_READ + R_WRITE, plant]).stdout.decode().splitlines()
    types = dict(c.split("=") for c in out[0].strip().split(","))
    want = {"record": "integer", "mode": "character", "event": "integer", "time": "POSIXct",
            "quantity": "character", "value": "numeric", "unit": "character",
            "state": "character", "day": "integer", "time_of_day": "character",
            "bad_stamp": "character"}
    check(types == want, f"R: {types}")
    got = []
    for line in out[1:]:
        record, event, time, value, day = line.split(",")
        got.append((int(record), int(event), time or None, float(value) if value else None,
                    int(day) if day else None))
    check_rows("R", rows, got)


def main():
    convert, recording, generator, rscript, node, modules, work = sys.argv[1:8]
    fresh(work)
    plant, rows = folder(convert, recording, generator, work)
    by_pandas = with_pandas(plant, rows)
    print(f"pandas: {len(rows)} rows of 4 files")
    skipped = []
    if os.access(node, os.X_OK) and os.path.exists(
            os.path.join(modules, "@duckdb", "node-api", "package.json")):
        with_duckdb(node, modules, plant, rows)
        print(f"DuckDB: {len(rows)} rows of 4 files")
    else:
        skipped.append("DuckDB (no node or no @duckdb/node-api)")
    if os.access(node, os.X_OK) and os.path.exists(
            os.path.join(modules, "nodejs-polars", "package.json")):
        with_polars(node, modules, os.path.dirname(plant), rows, by_pandas)
        print(f"polars: {len(rows)} rows of 4 files")
    else:
        skipped.append("polars (no node or no nodejs-polars)")
    if os.access(rscript, os.X_OK):
        with_r(rscript, plant, rows)
        print(f"R: {len(rows)} rows of 4 files")
    else:
        skipped.append("R (no Rscript)")
    if skipped:
        print("SKIPPED: " + ", ".join(skipped))
        sys.exit(SKIP)


if __name__ == "__main__":
    main()
