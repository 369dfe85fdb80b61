"""What the client tests share: korvan-convert and LibreOffice run as a user
runs them, and the events each record should hold, read from the fixed CSV that
korvan-convert writes (the exact text every other output must agree with)."""

import csv
import datetime
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile


def fail(message):
    print("FAILED: " + message, file=sys.stderr)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def fresh(folder):
    """The work folder, emptied."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


def run(args, env=None):
    result = subprocess.run(args, env=env, capture_output=True)
    check(result.returncode == 0,
          f"{' '.join(args)}: status {result.returncode}: {result.stderr.decode(errors='replace')}")
    return result


def libreoffice(sources, target, outdir, lang, infilter=None):
    """Converts the files with LibreOffice headless under the locale `lang`, with
    a profile of its own (a user's first start), into outdir; infilter: the
    import filter and its options, as the text import dialog would set them."""
    if isinstance(sources, str):
        sources = [sources]
    profile = tempfile.mkdtemp(prefix="korvan-lo-")
    env = dict(os.environ, LANG=lang, LC_ALL=lang, LANGUAGE="")
    options = [] if infilter is None else ["--infilter=" + infilter]
    try:
        run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", *options,
             "--convert-to", target, "--outdir", outdir] + sources, env)
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def stamp_seconds(text):
    """The seconds from midnight of a time stamp as the fixed CSV prints it, or
    None where it is no time of day: a nibble beyond 9 (printed as two
    digits), minutes or seconds beyond 59, an hour beyond 23, or outside 1 to
    12 in the 12-hour form. A lone hour nibble of 10 to 15 prints as the hours
    10 to 15: the text cannot tell those."""
    m = re.fullmatch(r"(\d{1,2}):(\d\d):(\d\d)( AM| PM)?", text)
    if not m:
        return None
    h, mi, s = int(m.group(1)), int(m.group(2)), int(m.group(3))
    if mi > 59 or s > 59:
        return None
    if m.group(4):
        if not 1 <= h <= 12:
            return None
        h = h % 12 + (12 if m.group(4) == " PM" else 0)
    elif h > 23:
        return None
    return 3600 * h + 60 * mi + s


class Record:
    """A record as its fixed CSV gives it: the summary line, the column
    titles, and per event its number, time text and value texts. no_time: the
    numbers of events whose stamps are no time of day though their text looks
    like one."""

    def __init__(self, path, no_time=()):
        with open(path, newline="", encoding="latin-1") as f:
            lines = f.read().split("\r\n")
        self.summary = lines[0]
        self.events = []
        for line in lines[2:]:
            if not line:
                continue
            fields = line.split(",")[:-1]  # every field ends with a comma
            self.events.append({"number": int(fields[0]), "time": fields[1],
                                "values": [v.strip() for v in fields[2:]]})
        self.columns = len(self.events[0]["values"]) if self.events else 0
        self.date = self._date()
        self.times = self._times(set(no_time))

    def _date(self):
        """The start date as the summary line shows it: month first when the
        start time is in 12-hour form; years 80 to 99 are 1980 to 1999."""
        m = re.search(r"Date :(\d\d)/(\d\d)/(\d\d)\s+Start Record Time\s+(\S+)", self.summary)
        if not m:
            return None
        a, b, yy = int(m.group(1)), int(m.group(2)), int(m.group(3))
        twelve = m.group(4)[-2:] in ("am", "pm")
        day, month = (b, a) if twelve else (a, b)
        year = 1900 + yy if yy >= 80 else 2000 + yy
        try:
            return datetime.date(year, month, day)
        except ValueError:
            return None

    def _times(self, no_time):
        """Each event's seconds from the start day's midnight: 12-hour times made
        24-hour, a day more whenever a time is earlier than the last one that
        was a time; None for a stamp that is no time of day."""
        times, day, previous = [], 0, -1
        for e in self.events:
            t = None if e["number"] in no_time else stamp_seconds(e["time"])
            if t is not None:
                if t < previous:
                    day += 1
                previous = t
                t += 86400 * day
            times.append(t)
        return times

    def datetime_of(self, i):
        """The event's date-time, or None without a calendar date or a time."""
        if self.date is None or self.times[i] is None:
            return None
        return datetime.datetime.combine(self.date, datetime.time()) + \
            datetime.timedelta(seconds=self.times[i])

    def day_of(self, i):
        return None if self.times[i] is None else self.times[i] // 86400

    def time_of_day(self, i):
        """HH:MM:SS, or None."""
        t = self.times[i]
        if t is None:
            return None
        return "%02d:%02d:%02d" % (t % 86400 // 3600, t // 60 % 60, t % 60)


def printed(value, text):
    """The value printed as the fixed CSV prints the column whose text is `text`."""
    if "e" in text:
        return "%.3e" % value
    if "." in text:
        return "%.3f" % value
    return "%3d" % int(value)


def fixed_csv_name(recording, number, mode):
    """The name export --all gives a record's fixed CSV, without its ending:
    after the recording, its list number and mode (demo_00001_RF)."""
    return "%s_%05d_%s" % (os.path.splitext(os.path.basename(recording))[0], number, mode)


def fixed_csvs(convert, recording, folder, no_time=None):
    """The fixed CSV of every record, as Record, by list number. no_time: by
    list number, the events whose stamps only look like times of day."""
    run([convert, "export", recording, "--all", "-q", "-o", folder])
    records = {}
    # Each named after the recording: demo_00001_RF.csv.
    stem = os.path.splitext(os.path.basename(recording))[0] + "_"
    for name in sorted(os.listdir(folder)):
        check(name.startswith(stem), f"{name}: not named after {recording}")
        rest = name[len(stem):]
        number = int(rest[:5])
        records[number] = (rest[6:-4], Record(os.path.join(folder, name),
                                              (no_time or {}).get(number, ())))
    return records


# The tidy CSV's columns and how each reader types them where a column holds
# text in some row of the file: DuckDB's read_csv_auto so, and plain
# pandas.read_csv so where an integer column has no empty field. A column
# empty in every row (time in a file of records without a calendar date)
# gives neither anything to go by: DuckDB makes it VARCHAR, pandas float64.
TIDY_COLUMNS = ["record", "mode", "event", "time", "quantity", "value", "unit", "state",
                "day", "time_of_day", "bad_stamp"]
DUCKDB_TYPES = {"record": "BIGINT", "mode": "VARCHAR", "event": "BIGINT", "time": "TIMESTAMP",
                "quantity": "VARCHAR", "value": "DOUBLE", "unit": "VARCHAR", "state": "VARCHAR",
                "day": "BIGINT", "time_of_day": "TIME", "bad_stamp": "VARCHAR"}
PANDAS_TYPES = {"record": "int64", "mode": "object", "event": "int64", "time": "object",
                "quantity": "object", "value": "float64", "unit": "object", "state": "object",
                "day": "int64", "time_of_day": "object", "bad_stamp": "object"}
STATES = {"Overflow": "overflow", "inf": "infinite", "": "none"}


def empty_columns(expected):
    """The time columns that are empty in every one of these rows."""
    return {column for column in ("time", "day", "time_of_day", "bad_stamp")
            if all(r[column] is None for r in expected)}


def no_time_events(path):
    """The "RECORD EVENT" lines of a .lookalikes file, by record."""
    events = {}
    with open(path) as f:
        for line in f:
            record, event = map(int, line.split())
            events.setdefault(record, set()).add(event)
    return events


def tidy_rows(records):
    """The rows the tidy CSV of every record should hold, in order, each with
    the fixed CSV's text of its value as "printed" (the value's own text is
    checked against it)."""
    for number, (mode, record) in records.items():
        quantities = ["value"] if record.columns == 1 else ["peak", "average"]
        for i, event in enumerate(record.events):
            when = record.datetime_of(i)
            bad = record.times[i] is None
            for c, quantity in enumerate(quantities):
                text = event["values"][c]
                yield {"record": number, "mode": mode, "event": event["number"],
                       "time": when.strftime("%Y-%m-%d %H:%M:%S") if when else None,
                       "quantity": quantity, "printed": text, "state": STATES.get(text, "ok"),
                       "day": record.day_of(i), "time_of_day": record.time_of_day(i),
                       "bad_stamp": "[" + event["time"] + "]" if bad else None}


def check_tidy_value(where, text, value, printed_text):
    """A tidy value's text against the fixed CSV's: empty for no number, else
    never an integer's text, the double `value` a reader made of it the one
    the text reads back as, and that double printed as the fixed CSV prints
    it. Returns the double, or None."""
    if printed_text in ("", "inf"):
        check(text == "" and (value is None or math.isnan(value)), f"{where}: {text} {value}")
        return None
    check("." in text or "e" in text, f"{where}: {text} looks like an integer")
    double = float(text)
    check(value == double, f"{where}: read {value!r} for {text}")
    if printed_text != "Overflow":
        check(printed(double, printed_text).strip() == printed_text,
              f"{where}: {double!r} printed is not {printed_text}")
    return double


def read_csv_rows(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.reader(f))


def tidy_files(convert, demo, generator, work):
    """The tidy files both readers are tried on, as (name, path, records):
    every record of the demo; every record of a generated recording mixing
    records with and without a calendar date, stamps that are no time of day
    and raw volts up to 6.6e19; every record of one of ESD records (whole
    volts) only; the generated raw volts alone; a record alone whose only
    stamps that are no time of day look like times; and the record without a
    calendar date alone, whose time column is empty throughout."""
    run([generator, work])
    mixed = os.path.join(work, "mixed.esd")
    no_time = no_time_events(os.path.join(work, "mixed.lookalikes"))
    demo_records = fixed_csvs(convert, demo, os.path.join(work, "demo_csv"))
    mixed_records = fixed_csvs(convert, mixed, os.path.join(work, "mixed_csv"), no_time)
    esd_records = fixed_csvs(convert, os.path.join(work, "esd_only.esd"),
                             os.path.join(work, "esd_csv"))
    by_mode = {mode: number for number, (mode, _) in mixed_records.items()}
    files = []
    for name, recording, records, which in [
            ("demo", demo, demo_records, None),
            ("mixed", mixed, mixed_records, None),
            ("esd_only", os.path.join(work, "esd_only.esd"), esd_records, None),
            ("huge", mixed, mixed_records, by_mode["ESD_RAW"]),
            ("lookalikes", mixed, mixed_records, by_mode["ESD_HBM"]),
            ("undated", mixed, mixed_records, by_mode["EMI_EF"])]:
        path = os.path.join(work, name + "_tidy.csv")
        records_read = ["--all"] if which is None else ["-r", str(which)]
        run([convert, "export", recording, *records_read, "-q", "--format", "tidy", "-o", path])
        files.append((name, path, records if which is None else {which: records[which]}))
    return files


def check_fixtures(files):
    """That the generated files hold what they are made for: a record
    without a calendar date past midnight, values of 16 digits and more, and
    stamps that are no time of day but look like one."""
    rows = {name: list(tidy_rows(records)) for name, _, records in files}
    check(any(r["time"] is None and (r["day"] or 0) >= 1 for r in rows["mixed"]),
          "no undated record past midnight")
    check(any(r["state"] == "ok" and float(r["printed"]) >= 1e16 for r in rows["huge"]),
          "no huge value")
    stamps = [r["bad_stamp"] for r in rows["lookalikes"] if r["bad_stamp"]]
    check(stamps == ["[10:00:00]", "[24:00:00]", "[11:30:00]"], f"stamps {stamps}")
