"""The workbook of every record of a recording, opened by LibreOffice headless
as a German (decimal comma) and as an American user: every number and every
date-time it reads back is the event's, and it shows each value with the fixed
CSV's decimals in the user's own notation. The fixed CSV, opened the same way,
shows the fault the workbook mends: in German, 1.500 is read as 1500. Printed
(to PDF), every sheet takes one page, a record's beside its chart.

  workbook_in_libreoffice.py KORVAN_CONVERT RECORDING WORK [--table]

--table prints, for the German user, a sample of every record's values: the
fixed CSV's text, what LibreOffice reads from the fixed CSV, and what it reads
from the workbook."""

import datetime
import os
import re
import sys

import openpyxl

from clients import (fresh, Record, check, fixed_csv_name, fixed_csvs, libreoffice, printed,
                     read_csv_rows, run)

LOCALES = {"de_DE.UTF-8": ",", "en_US.UTF-8": "."}


def shown(text, decimal):
    """The fixed CSV's text of a number as a spreadsheet of that locale shows it
    with the same decimals."""
    return text.replace(".", decimal).upper()


def check_values(lang, records, book, shown_rows):
    decimal = LOCALES[lang]
    for number, (mode, record) in records.items():
        name = "%05d %s" % (number, mode)
        ws = book[name]
        rows = list(ws.iter_rows(min_row=3, values_only=True))
        check(len(rows) == len(record.events), f"{lang} {name}: {len(rows)} rows")
        csv_rows = shown_rows[name][2:]
        for i, (row, event) in enumerate(zip(rows, record.events)):
            where = f"{lang} {name} event {i + 1}"
            check(row[0] == event["number"], f"{where}: number {row[0]}")
            stamp = row[1]
            check(isinstance(stamp, datetime.datetime), f"{where}: time {stamp!r} is no date-time")
            # The stored number holds the time to the millisecond at least.
            delta = abs((stamp - record.datetime_of(i)).total_seconds())
            check(delta < 0.001, f"{where}: {stamp} for {record.datetime_of(i)}")
            check(csv_rows[i][1] == record.datetime_of(i).strftime("%Y-%m-%d %H:%M:%S"),
                  f"{where}: shown time {csv_rows[i][1]}")
            for c, text in enumerate(event["values"]):
                value, state = row[2 + 2 * c], row[3 + 2 * c]
                shown_value = csv_rows[i][2 + 2 * c]
                if text == "Overflow":
                    check(state == "overflow" and isinstance(value, (int, float)),
                          f"{where}: overflow as {value!r} {state!r}")
                elif text in ("", "inf"):
                    check(value is None and state == ("none" if text == "" else "infinite"),
                          f"{where}: {text!r} as {value!r} {state!r}")
                else:
                    check(isinstance(value, (int, float)) and state is None,
                          f"{where}: {text} as {value!r} {state!r}")
                    check(printed(value, text).strip() == text,
                          f"{where}: read {value!r}, the CSV prints {text}")
                    check(shown_value == shown(text, decimal),
                          f"{where}: shown {shown_value!r}, the CSV prints {text}")


def main():
    convert, recording, work = sys.argv[1:4]
    fresh(work)
    table = "--table" in sys.argv
    records = fixed_csvs(convert, recording, os.path.join(work, "csv"))
    book_path = os.path.join(work, "book.xlsx")
    run([convert, "export", recording, "--all", "-q", "--format", "xlsx", "-o", book_path])

    misread = {}
    for lang in LOCALES:
        out = os.path.join(work, lang)
        libreoffice(book_path, "xlsx", out, lang)
        libreoffice(book_path, "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,"
                    "false,false,-1", out, lang)
        shown_rows = {}
        for number, (mode, _) in records.items():
            name = "%05d %s" % (number, mode)
            shown_rows[name] = read_csv_rows(os.path.join(out, f"book-{name}.csv"))
        book = openpyxl.load_workbook(os.path.join(out, "book.xlsx"), data_only=True)
        check_values(lang, records, book, shown_rows)

        # The fixed CSVs the same way: what the workbook mends.
        fixed = os.path.join(out, "fixed")
        libreoffice([os.path.join(work, "csv", fixed_csv_name(recording, number, mode) + ".csv")
                     for number, (mode, _) in records.items()], "xlsx", fixed, lang)
        misread[lang] = count_misread(recording, records, fixed)
        print(f"{lang}: the workbook reads back every number and date-time; the fixed CSV "
              f"misreads {misread[lang][0]} of {misread[lang][1]} values")
    check(misread["de_DE.UTF-8"][0] > 0, "the fixed CSV was not misread in German: no control")
    check(misread["en_US.UTF-8"][0] == 0, "the fixed CSV was misread in English")

    # Printed, each sheet takes one page: landscape, one page wide, a record
    # beside its chart; the index first, the statistics last.
    printed_to = os.path.join(work, "pdf")
    libreoffice(book_path, "pdf", printed_to, "en_US.UTF-8")
    pages = pdf_pages(os.path.join(printed_to, "book.pdf"))
    sheets = 2 + len(records)
    check(pages == sheets, f"{sheets} sheets printed on {pages} pages")
    print(f"printed: {pages} pages, one a sheet")
    if table:
        print_table(recording, records, work)


def pdf_pages(path):
    """The pages of a PDF: the largest /Count of its page tree's nodes."""
    with open(path, "rb") as f:
        objects = f.read().split(b"endobj")
    counts = [int(m.group(1)) for o in objects if re.search(rb"/Type\s*/Pages\b", o)
              for m in [re.search(rb"/Count\s+(\d+)", o)] if m]
    return max(counts, default=0)


def fixed_read(recording, records, folder):
    """What LibreOffice read from each fixed CSV: its value cells, by record."""
    read = {}
    for number, (mode, record) in records.items():
        name = fixed_csv_name(recording, number, mode) + ".xlsx"
        ws = openpyxl.load_workbook(os.path.join(folder, name)).active
        read[number] = [row[2:2 + record.columns] for row in ws.iter_rows(min_row=3,
                                                                         values_only=True)]
    return read


def count_misread(recording, records, folder):
    wrong = total = 0
    read = fixed_read(recording, records, folder)
    for number, (_, record) in records.items():
        for event, cells in zip(record.events, read[number]):
            for text, cell in zip(event["values"], cells):
                if text in ("", "inf", "Overflow"):
                    continue
                total += 1
                if not isinstance(cell, (int, float)) or printed(cell, text).strip() != text:
                    wrong += 1
    return wrong, total


def print_table(recording, records, work):
    lang = "de_DE.UTF-8"
    book = openpyxl.load_workbook(os.path.join(work, lang, "book.xlsx"), data_only=True)
    fixed = fixed_read(recording, records, os.path.join(work, lang, "fixed"))
    print("| record | event | column | fixed CSV | fixed CSV in de-DE LibreOffice | "
          "workbook in de-DE LibreOffice (shown) |")
    print("|---|---|---|---|---|---|")
    for number, (mode, record) in records.items():
        name = "%05d %s" % (number, mode)
        shown_rows = read_csv_rows(os.path.join(work, lang, f"book-{name}.csv"))[2:]
        rows = list(book[name].iter_rows(min_row=3, values_only=True))
        for i in sorted({0, len(record.events) // 2, len(record.events) - 1}):
            for c in range(record.columns):
                column = "value" if record.columns == 1 else ("peak", "average")[c]
                value = rows[i][2 + 2 * c]
                state = rows[i][3 + 2 * c]
                got = repr(value) if state is None else f"{value!r} {state}"
                shown_text = shown_rows[i][2 + 2 * c] or state
                print(f"| {name} | {i + 1} | {column} | {record.events[i]['values'][c] or '(empty)'}"
                      f" | {fixed[number][i][c]!r} | {got} ({shown_text}) |")


if __name__ == "__main__":
    main()
