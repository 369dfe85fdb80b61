"""The tidy CSV as R reads it: read.csv told nothing and as.POSIXct told
nothing give every date-time with its time of day (R tries
"%Y-%m-%d %H:%M:%OS", a space between date and time), the values and the
days typed as numbers; a file with an empty time (no calendar date, a stamp
that is no time of day) needs read.csv's na.strings = "", since as.POSIXct
refuses an empty text. Read in the demo's file, one of records with and
without a calendar date, one of ESD records only and one of huge values.

  tidy_in_r.py KORVAN_CONVERT RECORDING TIDY_RECORDINGS RSCRIPT WORK"""

import os
import sys

from clients import check, check_fixtures, fresh, read_csv_rows, run, tidy_files, tidy_rows

READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tidy_read.R")
SKIP = 77
R_CLASSES = {"record": "integer", "mode": "character", "event": "integer",
             "time": "character", "quantity": "character", "value": "numeric",
             "unit": "character", "state": "character", "day": "integer",
             "time_of_day": "character", "bad_stamp": "character"}


def read_with_r(rscript, path, out, *na_strings):
    run([rscript, READER, path, out, *na_strings])
    with open(out, encoding="utf-8") as f:
        lines = f.read().splitlines()
    classes = dict(c.split("=") for c in lines[0].split(","))
    return classes, [line.split(",") for line in lines[1:]]


def check_file(name, path, records, rscript, work):
    expected = list(tidy_rows(records))
    texts = read_csv_rows(path)[1:]
    readings = [("na.strings", read_with_r(rscript, path, os.path.join(work, name + ".r"), ""))]
    if all(r["time"] is not None for r in expected):
        readings.append(("plain", read_with_r(rscript, path, os.path.join(work, name + ".r"))))
    for how, (classes, rows) in readings:
        where = f"{name} ({how})"
        check(len(rows) == len(expected), f"{where}: {len(rows)} rows, not {len(expected)}")
        for column in ("record", "event", "value", "time_of_day"):
            check(classes[column] == R_CLASSES[column], f"{where}: {column} is {classes[column]}")
        for want, (time, value, day), text in zip(expected, rows, texts):
            at = f"{where}: record {want['record']} event {want['event']}"
            check(time == (want["time"] or ""), f"{at}: as.POSIXct gives {time!r}")
            check(day == ("" if want["day"] is None else str(want["day"])), f"{at}: day {day}")
            check(value == "" if text[5] == "" else float(value) == float(text[5]),
                  f"{at}: value {value!r} for {text[5]!r}")
    return len(expected)


def main():
    convert, recording, generator, rscript, work = sys.argv[1:6]
    if not os.access(rscript, os.X_OK):
        print("SKIPPED: no Rscript (scripts/test installs r-base-core)")
        sys.exit(SKIP)
    fresh(work)
    files = tidy_files(convert, recording, generator, work)
    check_fixtures(files)
    for name, path, records in files:
        rows = check_file(name, path, records, rscript, work)
        print(f"{name}: {rows} rows of {len(records)} records as R reads them")


if __name__ == "__main__":
    main()
