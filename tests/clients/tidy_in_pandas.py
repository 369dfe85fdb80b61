"""The tidy CSV of every record of a recording as pandas reads it with no
options at all: typed columns, one row per value, the values the fixed CSV
prints, the states, and times that pandas turns into real date-times.

Each value's text is the shortest that reads back as the very double (Python's
float() reads it exactly; the workbook holds the same double to its 16
digits). pandas' own default parser is not exact beyond about 12 significant
digits; float_precision="round_trip" makes it so.

  tidy_in_pandas.py KORVAN_CONVERT RECORDING WORK"""

import math
import os
import sys

import openpyxl
import pandas

from clients import fresh, check, fixed_csvs, printed, read_csv_rows, run

STATES = {"Overflow": "overflow", "inf": "infinite", "": "none"}


def main():
    convert, recording, work = sys.argv[1:4]
    fresh(work)
    records = fixed_csvs(convert, recording, os.path.join(work, "csv"))
    path = os.path.join(work, "all.csv")
    run([convert, "export", recording, "--all", "-q", "--format", "tidy", "-o", path])
    book_path = os.path.join(work, "book.xlsx")
    run([convert, "export", recording, "--all", "-q", "--format", "xlsx", "-o", book_path])
    book = openpyxl.load_workbook(book_path)

    df = pandas.read_csv(path)
    texts = read_csv_rows(path)[1:]
    exact = pandas.read_csv(path, float_precision="round_trip")
    dtypes = {name: str(t) for name, t in df.dtypes.items()}
    check(dtypes == {"record": "int64", "mode": "object", "event": "int64", "time": "object",
                     "quantity": "object", "value": "float64", "unit": "object",
                     "state": "object"}, f"dtypes {dtypes}")
    check(len(df) == sum(len(r.events) * r.columns for _, r in records.values()),
          f"{len(df)} rows")

    at = 0
    for number, (mode, record) in records.items():
        sheet = list(book["%05d %s" % (number, mode)].iter_rows(min_row=2, values_only=True))
        titles, cells = sheet[0], sheet[1:]
        quantities = ["value"] if record.columns == 1 else ["peak", "average"]
        for i, event in enumerate(record.events):
            for c, quantity in enumerate(quantities):
                row = df.iloc[at]
                at += 1
                where = f"record {number} event {i + 1} {quantity}"
                check(row["record"] == number and row["mode"] == mode and
                      row["event"] == event["number"] and row["quantity"] == quantity,
                      f"{where}: {row.to_dict()}")
                check(row["unit"] == titles[2 + 2 * c].split(" (")[1][:-1], f"{where}: unit")
                expected_time = record.datetime_of(i).strftime("%Y-%m-%dT%H:%M:%S")
                check(row["time"] == expected_time, f"{where}: time {row['time']}")
                text = event["values"][c]
                check(row["state"] == STATES.get(text, "ok"), f"{where}: state {row['state']}")
                value = row["value"]
                if text in ("", "inf"):
                    check(math.isnan(value) and texts[at - 1][5] == "", f"{where}: {value}")
                    continue
                double = float(texts[at - 1][5])
                check(exact.iloc[at - 1]["value"] == double, f"{where}: round_trip")
                # pandas' default parser drops digits beyond its own precision.
                check(abs(value - double) <= 1e-12 * abs(double),
                      f"{where}: pandas read {value} for {double}")
                stored = cells[i][2 + 2 * c]
                check(abs(stored - double) <= 1e-15 * abs(double),
                      f"{where}: the workbook holds {stored} for {double}")
                if text != "Overflow":
                    check(printed(value, text).strip() == text, f"{where}: {value} for {text}")

    times = pandas.to_datetime(df["time"])
    check(str(times.dtype) == "datetime64[ns]", f"to_datetime gives {times.dtype}")
    print(f"{len(df)} rows of {len(records)} records as pandas reads them")


if __name__ == "__main__":
    main()
