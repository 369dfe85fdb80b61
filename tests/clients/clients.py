"""What the client tests share: korvan-convert and LibreOffice run as a user
runs them, and the events each record should hold, read from the fixed CSV that
korvan-convert writes (the exact text every other output must agree with)."""

import csv
import datetime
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


def libreoffice(sources, target, outdir, lang):
    """Converts the files with LibreOffice headless under the locale `lang`, with
    a profile of its own (a user's first start), into outdir."""
    if isinstance(sources, str):
        sources = [sources]
    profile = tempfile.mkdtemp(prefix="korvan-lo-")
    env = dict(os.environ, LANG=lang, LC_ALL=lang, LANGUAGE="")
    try:
        run(["soffice", "-env:UserInstallation=file://" + profile, "--headless",
             "--convert-to", target, "--outdir", outdir] + sources, env)
    finally:
        shutil.rmtree(profile, ignore_errors=True)


class Record:
    """A record as its fixed CSV gives it: the summary line, the column
    titles, and per event its number, time text and value texts."""

    def __init__(self, path):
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
        self.times = self._times()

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

    def _times(self):
        """Each event's seconds from the start day's midnight: 12-hour times made
        24-hour, a day more whenever a time is earlier than the one before."""
        times, day, previous = [], 0, -1
        for e in self.events:
            m = re.fullmatch(r"(\d+):(\d\d):(\d\d)( AM| PM)?", e["time"])
            h, mi, s = int(m.group(1)), int(m.group(2)), int(m.group(3))
            if m.group(4):
                h = h % 12 + (12 if m.group(4) == " PM" else 0)
            t = 3600 * h + 60 * mi + s
            if t < previous:
                day += 1
            previous = t
            times.append(86400 * day + t)
        return times

    def datetime_of(self, i):
        return datetime.datetime.combine(self.date, datetime.time()) + \
            datetime.timedelta(seconds=self.times[i])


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


def fixed_csvs(convert, recording, folder):
    """The fixed CSV of every record, as Record, by list number."""
    run([convert, "export", recording, "--all", "-q", "-o", folder])
    records = {}
    # Each named after the recording: demo_00001_RF.csv.
    stem = os.path.splitext(os.path.basename(recording))[0] + "_"
    for name in sorted(os.listdir(folder)):
        check(name.startswith(stem), f"{name}: not named after {recording}")
        rest = name[len(stem):]
        records[int(rest[:5])] = (rest[6:-4], Record(os.path.join(folder, name)))
    return records


def read_csv_rows(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.reader(f))
