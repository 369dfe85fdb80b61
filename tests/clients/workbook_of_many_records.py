"""A workbook of 25,000 records, made as a user with the common limit of 1,024
open files makes it: korvan-convert writes it with nothing left in the
temporary folder, and openpyxl reads every record's events from its long sheet
as the fixed CSV has them, each record's index line linked to its first row.
Then the same export into a temporary folder that fills up, and one stopped by
SIGINT while the workbook is being made: each says why it ended in the tool's
own words (none of the library's lines), and leaves the temporary folder
empty; the stopped one writes nothing and leaves the earlier workbook in place.

  workbook_of_many_records.py KORVAN_CONVERT MANY_RECORDS_TOOL WORK

Prints the time, the peak resident set and the most files open of the first
run."""

import datetime
import os
import resource
import signal
import subprocess
import sys
import time

import openpyxl

from clients import check, fixed_csvs, fresh, printed, run

RECORDS = 25000
OPEN_FILES = 1024
STOPPED = "stopped before the output was made; the previous file is kept"
EPOCH = datetime.datetime(1899, 12, 31)  # openpyxl's day 1, for the days it reads back


def limited(files=OPEN_FILES, size=None):
    """What a child process runs first: the open-file limit, and a file size
    limit where given (writes past it fail; SIGXFSZ ignored)."""
    def setup():
        resource.setrlimit(resource.RLIMIT_NOFILE, (files, files))
        if size is not None:
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
    return setup


def library_lines(text):
    return [line for line in text.splitlines() if "[ERROR]" in line or "[WARNING]" in line]


def notices_only(stderr):
    """The messages a run of dated and undated records gives: the notes of the
    records without a calendar date, nothing else."""
    return [line for line in stderr.decode(errors="replace").splitlines()
            if not line.endswith("its date is no calendar date: the times are times of day alone")]


def seconds_of(value):
    """The seconds since the first midnight of a time without a calendar date,
    as openpyxl reads it back: a time on the first day, a date-time from
    1900-01-01 on for the days after."""
    if isinstance(value, datetime.time):
        return 3600 * value.hour + 60 * value.minute + value.second
    delta = value - EPOCH
    return round(delta.total_seconds())


def high_water(pid, program):
    """The peak resident set of a running program so far, in KiB (0 once it is
    gone, and before the process has become the program)."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            if not f.read().startswith(program.encode() + b"\0"):
                return 0
        with open(f"/proc/{pid}/status", encoding="ascii") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def made(convert, recording, book, tmpdir, errors):
    """The export under the open-file limit, watched: its status, its time, its
    most open files, its peak resident set and that of its child making the
    file (in MiB; sampled, since a child of this process inherits its peak).
    Its standard error goes into the file `errors`."""
    env = dict(os.environ, TMPDIR=tmpdir)
    start = time.monotonic()
    with open(errors, "wb") as err:
        process = subprocess.Popen([convert, "export", recording, "--all", "-q", "--format",
                                    "xlsx", "-o", book], env=env, preexec_fn=limited(),
                                   stdout=subprocess.DEVNULL, stderr=err)
    most = peak = child_peak = 0
    while process.poll() is None:
        try:
            most = max(most, len(os.listdir(f"/proc/{process.pid}/fd")))
            peak = max(peak, high_water(process.pid, convert))
            with open(f"/proc/{process.pid}/task/{process.pid}/children", encoding="ascii") as f:
                for child in f.read().split():
                    child_peak = max(child_peak, high_water(child, convert))
        except OSError:
            pass
        time.sleep(0.002)
    return process.returncode, time.monotonic() - start, most, peak / 1024, child_peak / 1024


def read(path):
    with open(path, "rb") as f:
        return f.read()


def check_book(path, records, lines):
    book = openpyxl.load_workbook(path, read_only=True)
    check(book.sheetnames == ["Records", "Statistics", "Events"], f"sheets {book.sheetnames}")
    index = list(book["Records"].iter_rows(values_only=True))
    check(index[0] == ("Record", "Sheet", "First row", "Events", "Note", "Summary line"),
          f"the index's titles {index[0]}")
    check(len(index) == 1 + RECORDS, f"{len(index) - 1} index lines")
    rows = book["Events"].iter_rows(values_only=True)
    next(rows)
    titles = next(rows)
    check(titles == ("Record", "Mode", "Event", "Time", "Value or peak", "Value or peak state",
                     "Average", "Average state", "Unit", "Time state", "Note"),
          f"the long sheet's titles {titles}")
    row_number = 2
    row = None
    for number in range(1, RECORDS + 1):
        mode, record = records[number]
        line = index[number]
        where = f"record {number}"
        check(line[0] == number and line[1] == "Events" and line[3] == len(record.events) and
              line[4] is None and line[5] == lines[number - 1], f"{where}: index {line}")
        check(line[2] == row_number + 1, f"{where}: first row {line[2]} for {row_number + 1}")
        day_seconds = -1
        for i, event in enumerate(record.events):
            row = next(rows)
            row_number += 1
            at = f"{where} event {i + 1}"
            check(row[0] == number and row[1] == mode and row[2] == event["number"],
                  f"{at}: {row[:3]}")
            if record.times[i] is None:
                check(row[3] is None and row[9] == "no time of day: " + event["time"],
                      f"{at}: a stamp that is no time of day as {row[3]!r}, {row[9]!r}")
            elif record.date is not None:
                check(abs((row[3] - record.datetime_of(i)).total_seconds()) < 0.001,
                      f"{at}: {row[3]} for {record.datetime_of(i)}")
            else:
                seconds = seconds_of(row[3])
                check(seconds == record.times[i] and seconds > day_seconds,
                      f"{at}: {row[3]!r} for {record.times[i]} s, after {day_seconds}")
                day_seconds = seconds
            for c, text in enumerate(event["values"]):
                value, state = row[4 + 2 * c], row[5 + 2 * c]
                if text == "Overflow":
                    check(state == "overflow", f"{at}: {text} as {value!r} {state!r}")
                elif text in ("", "inf"):
                    check(value is None, f"{at}: {text!r} as {value!r}")
                else:
                    check(state is None and printed(value, text).strip() == text,
                          f"{at}: {text} as {value!r}")
            check(row[10] is None, f"{at}: note {row[10]!r}")
    check(next(rows, None) is None, "rows after the last record's")


def main():
    convert, tool, work = sys.argv[1:4]
    fresh(work)
    recording = os.path.join(work, "many.esd")
    run([tool, recording, str(RECORDS)])
    records = fixed_csvs(convert, recording, os.path.join(work, "csv"))
    lines = run([convert, "list", recording]).stdout.decode().splitlines()
    tmpdir = fresh(os.path.join(work, "tmp"))

    book = os.path.join(work, "many.xlsx")
    status, seconds, most, peak, child_peak = made(convert, recording, book, tmpdir,
                                                   os.path.join(work, "many.err"))
    stderr = read(os.path.join(work, "many.err"))
    check(status == 0, f"status {status}: {notices_only(stderr)[:5]}")
    check(notices_only(stderr) == [], f"messages {notices_only(stderr)[:5]}")
    check(os.listdir(tmpdir) == [], f"left in TMPDIR: {os.listdir(tmpdir)}")
    print(f"{RECORDS} records: {seconds:.1f} s, peak resident set {peak:.0f} MiB "
          f"(the child making the file {child_peak:.0f} MiB, mostly shared), "
          f"at most {most} files open")
    check_book(book, records, lines)

    # A temporary folder that fills up: a tiny file system of its own where a
    # user namespace allows mounting one, else a limit on the size of a file.
    full = os.path.join(work, "full.xlsx")
    tiny = fresh(os.path.join(work, "tiny"))
    full_errors = os.path.join(work, "full.err")
    mounted = subprocess.run(
        ["unshare", "--user", "--map-root-user", "--mount", "sh", "-c",
         'mount -t tmpfs -o size=1m tmpfs "$1" || exit 99; TMPDIR="$1" "$2" export "$3" --all -q '
         '--format xlsx -o "$4" 2>"$5"; status=$?; ls -A "$1"; exit $status',
         "sh", tiny, convert, recording, full, full_errors],
        capture_output=True)
    if os.path.exists(full_errors):
        status, left = mounted.returncode, mounted.stdout.decode()
        errors = read(full_errors).decode(errors="replace")
        reason = os.strerror(28)  # ENOSPC
    else:
        print("no file system of its own (unshare refused): a limit of 1 MiB a file instead")
        with open(full_errors, "wb") as err:
            result = subprocess.run([convert, "export", recording, "--all", "-q", "--format",
                                     "xlsx", "-o", full], env=dict(os.environ, TMPDIR=tiny),
                                    preexec_fn=limited(size=1 << 20), stderr=err)
        status, left = result.returncode, "".join(os.listdir(tiny))
        errors = read(full_errors).decode(errors="replace")
        reason = os.strerror(27)  # EFBIG
    said = notices_only(errors.encode())
    check(status == 6, f"a full temporary folder: status {status}: {said}")
    check(said == [f"korvan-convert: {full}: Error File Write (temporary folder (TMPDIR) {tiny}: "
                   f"{reason})"], f"a full temporary folder: {said}")
    check(library_lines(errors) == [], "the library's lines shown")
    check(left == "", f"left in the full temporary folder: {left!r}")

    # SIGINT once the child process making the workbook has begun.
    stopped = os.path.join(work, "stopped.xlsx")
    with open(stopped, "w", encoding="utf-8") as f:
        f.write("the workbook before")
    stopped_errors = os.path.join(work, "stopped.err")
    with open(stopped_errors, "wb") as err:
        process = subprocess.Popen([convert, "export", recording, "--all", "-q", "--format",
                                    "xlsx", "-o", stopped], env=dict(os.environ, TMPDIR=tmpdir),
                                   preexec_fn=limited(), stderr=err)
    making = False
    while process.poll() is None and not making:
        try:
            with open(f"/proc/{process.pid}/task/{process.pid}/children", encoding="ascii") as f:
                making = f.read().strip() != ""
        except OSError:
            pass
        if not making:
            time.sleep(0.002)
    check(making, "the workbook was made before it could be stopped")
    process.send_signal(signal.SIGINT)
    status = process.wait()
    errors = read(stopped_errors).decode(errors="replace")
    check(status == 8, f"stopped: status {status}: {notices_only(errors.encode())}")
    # Nothing was replaced, so nothing is said of a backup.
    check(notices_only(errors.encode()) == [f"korvan-convert: {stopped}: {STOPPED}"],
          f"stopped: {notices_only(errors.encode())}")
    check(library_lines(errors) == [], "the library's lines shown")
    # The name holds what it held: nothing was put in place, nothing renamed.
    with open(stopped, encoding="utf-8") as f:
        check(f.read() == "the workbook before", "the earlier workbook not kept")
    check(not os.path.exists(stopped + ".BAK"), "a backup made of a workbook never written")
    check(os.listdir(tmpdir) == [], f"left in TMPDIR after the stop: {os.listdir(tmpdir)}")
    print("a full temporary folder and a stop while the workbook is made leave it empty")


if __name__ == "__main__":
    main()
