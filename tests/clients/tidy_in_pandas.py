"""The tidy CSV as pandas reads it with no options at all: typed columns, one
row per value, the values the fixed CSV prints, the states, times that
pandas turns into real date-times, and the events' order kept by their day
and time of day, with and without a calendar date. Read in the demo's file,
one of records with and without a calendar date, one of ESD records only and
one of huge values.

Each value's text is the shortest that reads back as the very double (Python's
float() reads it exactly; the workbook holds the same double to its 16
digits). pandas' own default parser is not exact beyond about 12 significant
digits; float_precision="round_trip" makes it so.

  tidy_in_pandas.py KORVAN_CONVERT RECORDING TIDY_RECORDINGS WORK"""

import math
import os
import sys

import openpyxl
import pandas

from clients import (PANDAS_TYPES, TIDY_COLUMNS, check, check_fixtures, check_tidy_value,
                     empty_columns, fresh, read_csv_rows, run, tidy_files, tidy_rows)


def missing(value):
    return value is None or (isinstance(value, float) and math.isnan(value))


def pandas_types(expected):
    """What plain read_csv types each column as in a file of these rows: an
    integer column with an empty field becomes float64, a column with no
    text at all float64 (all NaN)."""
    types = dict(PANDAS_TYPES)
    if any(r["day"] is None for r in expected):
        types["day"] = "float64"
    for column in empty_columns(expected):
        types[column] = "float64"
    return types


def check_file(name, path, records, book=None):
    df = pandas.read_csv(path)
    exact = pandas.read_csv(path, float_precision="round_trip")
    texts = read_csv_rows(path)
    expected = list(tidy_rows(records))
    check(texts[0] == TIDY_COLUMNS, f"{name}: header {texts[0]}")
    dtypes = {column: str(t) for column, t in df.dtypes.items()}
    check(dtypes == pandas_types(expected), f"{name}: dtypes {dtypes}")
    check(str(df["value"].dtype) == "float64", f"{name}: value is {df['value'].dtype}")
    check(len(df) == len(expected), f"{name}: {len(df)} rows, not {len(expected)}")

    units = {}
    for at, (want, row, exact_row, text) in enumerate(
            zip(expected, df.to_dict("records"), exact.to_dict("records"), texts[1:])):
        where = f"{name}: record {want['record']} event {want['event']} {want['quantity']}"
        for column in ("record", "mode", "event", "quantity", "state", "day", "time",
                       "time_of_day", "bad_stamp"):
            got = None if missing(row[column]) else row[column]
            check(got == want[column], f"{where}: {column} {got!r}, not {want[column]!r}")
        check(row["unit"] == units.setdefault(want["record"], row["unit"]) and row["unit"],
              f"{where}: unit {row['unit']!r}")
        value = None if missing(exact_row["value"]) else exact_row["value"]
        double = check_tidy_value(where, text[5], value, want["printed"])
        if double is None:
            continue
        # pandas' default parser drops digits beyond its own precision.
        check(abs(row["value"] - double) <= 1e-12 * abs(double),
              f"{where}: pandas read {row['value']} for {double}")
        if book is not None:
            sheet = book["%05d %s" % (want["record"], want["mode"])]
            titles = next(sheet.iter_rows(min_row=2, max_row=2, values_only=True))
            c = 0 if want["quantity"] in ("value", "peak") else 1
            check(row["unit"] == titles[2 + 2 * c].split(" (")[1][:-1], f"{where}: unit")
            event_row = 2 + want["event"]
            stored = sheet.cell(row=event_row, column=3 + 2 * c).value
            check(abs(stored - double) <= 1e-15 * abs(double),
                  f"{where}: the workbook holds {stored} for {double}")

    # Every non-empty time is a date-time, and the empty ones are NaT.
    times = pandas.to_datetime(df["time"])
    check(str(times.dtype) == "datetime64[ns]", f"{name}: to_datetime gives {times.dtype}")
    check(times.isna().tolist() == [r["time"] is None for r in expected],
          f"{name}: to_datetime made NaT of a time")
    got = [None if pandas.isna(t) else t.strftime("%Y-%m-%d %H:%M:%S") for t in times]
    check(got == [r["time"] for r in expected], f"{name}: to_datetime moved a time")
    # Sorted by day and time of day, each record's events keep their order,
    # past midnight and without a calendar date too.
    timed = df.dropna(subset=["day"]).astype({"day": "int64"})
    ordered = timed.sort_values(["record", "day", "time_of_day"], kind="stable")
    for record, events in ordered.groupby("record", sort=False)["event"]:
        check(events.is_monotonic_increasing, f"{name}: record {record} out of order")
    return len(df)


def main():
    convert, recording, generator, work = sys.argv[1:5]
    fresh(work)
    files = tidy_files(convert, recording, generator, work)
    check_fixtures(files)
    book_path = os.path.join(work, "book.xlsx")
    run([convert, "export", recording, "--all", "-q", "--format", "xlsx", "-o", book_path])
    book = openpyxl.load_workbook(book_path)
    for name, path, records in files:
        rows = check_file(name, path, records, book if name == "demo" else None)
        print(f"{name}: {rows} rows of {len(records)} records as pandas reads them")


if __name__ == "__main__":
    main()
