"""A recording whose file name is no UTF-8 (a byte 0xFF, which a name on Linux
may hold) named in every UTF-8 output as the messages name it, with the byte
as \\xFF, and each output read by a program people read it with, all of which
refuse bytes that are no UTF-8: the tidy CSV of a folder's recordings (its
recording column) in pandas and DuckDB, the statistics as CSV in pandas, as
JSON in Python's json and as text, the workbook of the folder in openpyxl, the
list of the folder, and the audit report's text (pdftotext). DuckDB comes from
its Node.js package (@duckdb/node-api) and is left out without it, the report
in a build without it.

  names_not_utf8.py KORVAN_CONVERT RECORDING NODE NODE_MODULES WORK"""

import json
import os
import shutil
import subprocess
import sys

import openpyxl
import pandas

from clients import check, fail, fresh, run

QUERY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "duckdb_query.cjs")
# The folder's recordings as the outputs name them, in the order found.
NAMES = ["plant/a.esd", "plant/b\\xFF.esd"]


def utf8(data, what):
    """The bytes as text, which they must be."""
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError as error:
        fail(f"{what}: {error}")


def check_names(found, what):
    check(sorted(set(found)) == NAMES, f"{what}: the recordings named {sorted(set(found))}")


def main():
    convert, recording, node, modules, work = sys.argv[1:6]
    convert, recording, work = (os.path.abspath(path) for path in (convert, recording, work))
    fresh(work)
    os.chdir(work)
    os.makedirs("plant")
    shutil.copy(recording, "plant/a.esd")
    shutil.copy(recording, os.path.join(b"plant", b"b\xff.esd"))

    run([convert, "export", "plant", "--all", "-q", "--format", "tidy", "-o", "all.csv"])
    tidy = pandas.read_csv("all.csv")
    check_names(tidy["recording"], "the tidy CSV in pandas")
    package = os.path.join(modules, "@duckdb", "node-api", "package.json")
    if os.access(node, os.X_OK) and os.path.exists(package):
        result = subprocess.run(
            [node, QUERY, "SELECT DISTINCT recording FROM read_csv_auto('all.csv')"],
            capture_output=True, env=dict(os.environ, NODE_PATH=modules))
        check(result.returncode == 0, f"DuckDB: {result.stderr.decode(errors='replace')}")
        check_names([row[0] for row in json.loads(result.stdout)["rows"]],
                    "the tidy CSV in DuckDB")
    else:
        print(f"no node or no @duckdb/node-api in {modules}: the tidy CSV not read in DuckDB")

    run([convert, "stats", "plant", "--all", "-q", "-o", "stats.csv"])
    # The rows of all recordings together (totals, days) name none.
    check_names(pandas.read_csv("stats.csv")["recording"].dropna(),
                "the statistics' CSV in pandas")
    stats = json.loads(utf8(run([convert, "stats", "plant", "--all", "-q", "-f", "json"]).stdout,
                            "the statistics' JSON"))
    check_names([record["recording"] for record in stats if record.get("kind") != "total"],
                "the statistics' JSON")
    text = utf8(run([convert, "stats", "plant", "--all", "-q"]).stdout, "the statistics' text")
    check_names([line.split(": record")[0] for line in text.splitlines() if ": record " in line],
                "the statistics' text")

    run([convert, "export", "plant", "--all", "-q", "--format", "xlsx", "-o", "all.xlsx"])
    book = openpyxl.load_workbook("all.xlsx")
    index = list(book["Records"].iter_rows(min_row=2, values_only=True))
    check_names([row[6] for row in index], "the workbook's Records sheet")
    statistics = list(book["Statistics"].iter_rows(min_row=2, values_only=True))
    # The records' rows, a blank row, then the summary: a row per recording.
    blank = [row[0] for row in statistics].index(None)
    check_names([row[0] for row in statistics[:blank]], "the workbook's Statistics sheet")
    summary = [row[0] for row in statistics[blank + 2:]]
    check_names(summary[:summary.index("total")], "the workbook's summary of the recordings")

    listed = utf8(run([convert, "list", "plant", "-q"]).stdout, "the list")
    check_names([line[:-1] for line in listed.splitlines() if line.endswith(".esd:")], "the list")

    built = subprocess.run([convert, "report", "--help"], capture_output=True).returncode == 0
    if built and shutil.which("pdftotext"):
        run([convert, "report", "plant", "-q", "-o", "report.pdf"])
        report = utf8(run(["pdftotext", "-enc", "UTF-8", "report.pdf", "-"]).stdout, "the report")
        for name in NAMES:
            check(name in report, f"the report does not name {name}")
    else:
        print("no report in this build, or no pdftotext: the report left out")
    print("the name no UTF-8 written as plant/b\\xFF.esd in every output")


if __name__ == "__main__":
    main()
