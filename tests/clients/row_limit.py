"""A record longer than a sheet: its workbook goes on in a second sheet with
the same two title rows, and holds every event, in order, with its time.

  row_limit.py KORVAN_CONVERT LONG_RECORDING_TOOL WORK

The first sheet's million rows are counted in its XML as it streams out of the
file (openpyxl would take minutes for them); the second sheet is read by
openpyxl."""

import datetime
import os
import re
import sys
import zipfile

import openpyxl

from clients import fresh, check, run

SHEET_ROWS = 1048576
PER_SHEET = SHEET_ROWS - 2
EVENTS = PER_SHEET + 6


def scan(archive, part):
    """The row numbers and the event numbers (column A from row 3) of a sheet."""
    rows = events = 0
    last_event = 0
    row_re = re.compile(rb'<row r="(\d+)"')
    event_re = re.compile(rb'<c r="A(\d+)" s="\d+"><v>(\d+)</v>')
    tail = b""
    with archive.open(part) as f:
        while True:
            chunk = f.read(1 << 22)
            if not chunk:
                break
            data = tail + chunk
            cut = data.rfind(b"</row>") + len(b"</row>")
            whole, tail = data[:cut], data[cut:]
            for m in row_re.finditer(whole):
                rows += 1
                check(int(m.group(1)) == rows, f"{part}: row {m.group(1)} after {rows - 1}")
            for m in event_re.finditer(whole):
                number = int(m.group(2))
                check(number == last_event + 1, f"{part}: event {number} after {last_event}")
                check(int(m.group(1)) >= 3, f"{part}: an event in row {m.group(1)}")
                last_event = number
                events += 1
    return rows, events, last_event


def main():
    convert, tool, work = sys.argv[1:4]
    fresh(work)
    recording = os.path.join(work, "long.esd")
    book_path = os.path.join(work, "long.xlsx")
    run([tool, recording, str(EVENTS)])
    run([convert, "export", recording, "-q", "-o", book_path])

    with zipfile.ZipFile(book_path) as archive:
        names = re.findall(r'<sheet name="([^"]+)"', archive.read("xl/workbook.xml").decode())
        check(names == ["00001 ESD_RAW", "00001 ESD_RAW (2)"], f"sheets {names}")
        rows, events, last = scan(archive, "xl/worksheets/sheet1.xml")
        check(rows == SHEET_ROWS, f"the first sheet has {rows} rows")
        check(events == PER_SHEET and last == PER_SHEET, f"the first sheet: {events} events")
        check(not any(n.startswith("xl/charts/") for n in archive.namelist()),
              "a chart for a record of a million events")

    book = openpyxl.load_workbook(book_path, read_only=True)
    first = book["00001 ESD_RAW"]
    head = [row for _, row in zip(range(2), first.iter_rows(values_only=True))]
    second = list(book["00001 ESD_RAW (2)"].iter_rows(values_only=True))
    check(second[0] == head[0] and second[1] == head[1], "the second sheet's title rows")
    check(second[1][:4] == ("Event", "Time", "Value (V)", "Value state"), f"titles {second[1]}")
    check([row[0] for row in second[2:]] == list(range(PER_SHEET + 1, EVENTS + 1)),
          "the second sheet's events")
    start = datetime.datetime(2025, 3, 14)
    for row in second[2:]:
        # One event a second from the start day's midnight.
        check(abs((row[1] - (start + datetime.timedelta(seconds=row[0] - 1))).total_seconds())
              < 0.001, f"event {row[0]} at {row[1]}")
    print(f"{EVENTS} events on two sheets: {PER_SHEET} and {EVENTS - PER_SHEET}")


if __name__ == "__main__":
    main()
