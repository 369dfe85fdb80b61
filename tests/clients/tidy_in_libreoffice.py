"""The tidy CSV opened in LibreOffice Calc as its text import offers it (UTF-8,
comma, the language English (USA) for the numbers' point, special numbers
detected), as a German and as an American user: every time a date-time cell
with its time of day, every value the number. Read in the demo's file and one
of records with and without a calendar date.

  tidy_in_libreoffice.py KORVAN_CONVERT RECORDING TIDY_RECORDINGS WORK"""

import datetime
import os
import sys

import openpyxl

from clients import check, fresh, libreoffice, read_csv_rows, tidy_files, tidy_rows

# Separator 44 (comma), text delimiter 34 ("), character set 76 (UTF-8), from
# line 1, no column formats, language 1033, quoted fields not forced to text,
# special numbers (dates and times) detected.
TEXT_IMPORT = "CSV:44,34,76,1,,1033,false,true,true"


def main():
    convert, recording, generator, work = sys.argv[1:5]
    fresh(work)
    files = [f for f in tidy_files(convert, recording, generator, work)
             if f[0] in ("demo", "mixed")]
    for lang in ("de_DE.UTF-8", "en_US.UTF-8"):
        outdir = os.path.join(work, lang)
        libreoffice([path for _, path, _ in files], "xlsx", outdir, lang, TEXT_IMPORT)
        for name, path, records in files:
            sheet = openpyxl.load_workbook(os.path.join(outdir, name + "_tidy.xlsx")).active
            cells = list(sheet.iter_rows(min_row=2, values_only=True))
            expected = list(tidy_rows(records))
            texts = read_csv_rows(path)[1:]
            check(len(cells) == len(expected), f"{lang} {name}: {len(cells)} rows")
            for want, cell, text in zip(expected, cells, texts):
                at = f"{lang} {name}: record {want['record']} event {want['event']}"
                if want["time"] is None:
                    check(cell[3] is None, f"{at}: time {cell[3]!r}")
                else:
                    check(isinstance(cell[3], datetime.datetime)
                          and cell[3].strftime("%Y-%m-%d %H:%M:%S") == want["time"],
                          f"{at}: time {cell[3]!r}, not {want['time']}")
                # Calc keeps 15 significant digits of a number it reads.
                if text[5]:
                    check(isinstance(cell[5], (int, float)) and
                          abs(cell[5] - float(text[5])) <= 1e-14 * abs(float(text[5])),
                          f"{at}: value {cell[5]!r} for {text[5]}")
            print(f"{lang} {name}: {len(cells)} rows as LibreOffice opens them")


if __name__ == "__main__":
    main()
