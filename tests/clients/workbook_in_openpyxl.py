"""The workbook of every record of a recording as openpyxl reads it: the
sheets' names and order, the summary line and column titles, the cells' types
and number formats, the frozen title rows, the column widths, the highlighted
overflows, the charts, the print setup, and the first sheet's links to the
records' sheets.

  workbook_in_openpyxl.py KORVAN_CONVERT RECORDING WORK"""

import datetime
import os
import sys

import openpyxl

from clients import fresh, check, fixed_csvs, run

NOTATIONS = {"e": "0.000E+00", ".": "0.000"}


def number_format(texts):
    """The format the fixed CSV's texts of a column call for."""
    for text in texts:
        for mark, fmt in NOTATIONS.items():
            if mark in text:
                return fmt
        if text.strip().lstrip("-").isdigit():
            return "0"
    return None


def main():
    convert, recording, work = sys.argv[1:4]
    fresh(work)
    records = fixed_csvs(convert, recording, os.path.join(work, "csv"))
    lines = run([convert, "list", recording]).stdout.decode().splitlines()
    path = os.path.join(work, "book.xlsx")
    run([convert, "export", recording, "--all", "-q", "--format", "xlsx", "-o", path])
    book = openpyxl.load_workbook(path)

    names = ["%05d %s" % (n, mode) for n, (mode, _) in records.items()]
    check(book.sheetnames == ["Records", "Statistics"] + names, f"sheets {book.sheetnames}")

    index = book["Records"]
    check([c.value for c in index[1]] ==
          ["Record", "Sheet", "Sheets", "Events", "Note", "Summary line"], "the index's titles")
    check(index.freeze_panes == "A2", f"the index's frozen pane {index.freeze_panes}")
    for k, name in enumerate(names):
        row = index[2 + k]
        check(row[0].value == k + 1 and row[1].value == name and row[2].value == 1,
              f"index line {k + 1}: {[c.value for c in row]}")
        check(row[3].value == len(records[k + 1][1].events), f"index line {k + 1}: events")
        check(row[4].value is None, f"index line {k + 1}: note {row[4].value!r}")
        check(row[5].value == lines[k], f"index line {k + 1}: summary {row[5].value!r}")
        for cell in (row[1], row[5]):
            check(cell.hyperlink is not None and cell.hyperlink.location == f"'{name}'!A1",
                  f"index line {k + 1}: link {cell.hyperlink}")

    for k, name in enumerate(names):
        _, record = records[k + 1]
        ws = book[name]
        check(ws["A1"].value == lines[k] and ws["A1"].data_type == "s", f"{name}: summary")
        titles = [c.value for c in ws[2]]
        expected = ["Event", "Time"]
        columns = ("Value",) if record.columns == 1 else ("Peak", "Average")
        for c, column in enumerate(columns):
            check(titles[2 + 2 * c].startswith(column + " (") and titles[2 + 2 * c].endswith(")"),
                  f"{name}: title {titles[2 + 2 * c]!r}")
            unit = titles[2 + 2 * c][len(column) + 2:-1]
            expected += [f"{column} ({unit})", f"{column} state"]
        expected += ["Time state", "Note"]
        check(titles == expected, f"{name}: titles {titles}")
        check(ws.freeze_panes == "A3", f"{name}: frozen pane {ws.freeze_panes}")
        check(ws.page_setup.orientation == "landscape" and ws.sheet_properties.pageSetUpPr.fitToPage
              and ws.page_setup.fitToWidth in (None, 1) and ws.page_setup.fitToHeight == 0,
              f"{name}: printed {ws.page_setup.orientation}, "
              f"{ws.page_setup.fitToWidth} by {ws.page_setup.fitToHeight} pages")
        check(ws.print_title_rows in ("1:2", "$1:$2"), f"{name}: title rows {ws.print_title_rows}")
        for letter in "ABCD":
            check(ws.column_dimensions[letter].width > 10, f"{name}: width of {letter}")
        check(len(ws._charts) == 1, f"{name}: {len(ws._charts)} charts")

        formats = [number_format([e["values"][c] for e in record.events])
                   for c in range(record.columns)]
        for i, row in enumerate(ws.iter_rows(min_row=3)):
            where = f"{name} event {i + 1}"
            extra = [c.value for c in row[2 + 2 * record.columns:]]
            check(extra == [None, None], f"{where}: time state and note {extra}")
            check(row[0].data_type == "n" and row[0].number_format == "0", f"{where}: number")
            check(row[1].is_date and isinstance(row[1].value, datetime.datetime) and
                  row[1].number_format == "yyyy-mm-dd hh:mm:ss", f"{where}: time")
            for c in range(record.columns):
                value, state = row[2 + 2 * c], row[3 + 2 * c]
                text = record.events[i]["values"][c]
                overflow = text == "Overflow"
                if text in ("", "inf"):
                    check(value.value is None, f"{where}: {text!r} has a number")
                    continue
                check(value.data_type == "n" and value.number_format == formats[c],
                      f"{where}: {value.data_type} {value.number_format}")
                filled = value.fill.fill_type == "solid"
                check(filled == overflow and state.fill.fill_type == value.fill.fill_type,
                      f"{where}: highlighted {filled}")
    # The statistics after the index: a row per record, linked to its sheet, with its
    # events and the least and largest of the numbers on it (an overflow's
    # limit among them; no number for a value beyond a double).
    statistics = book["Statistics"]
    titles = [c.value for c in statistics[1]]
    column = {title: i for i, title in enumerate(titles)}
    check(titles[:5] == ["Record", "Sheet", "Mode", "Unit", "Events"], f"statistics: {titles}")
    for k, name in enumerate(names):
        mode, record = records[k + 1]
        row = statistics[2 + k]
        where = f"statistics of {name}"
        check(row[0].value == k + 1 and row[1].value == name and row[2].value == mode, where)
        check(row[1].hyperlink is not None and row[1].hyperlink.location == f"'{name}'!A1",
              f"{where}: link {row[1].hyperlink}")
        check(row[column["Events"]].value == len(record.events), f"{where}: events")
        ws = book[name]
        for c, group in enumerate(("Value/peak ", "Average ")[:record.columns]):
            cells = [r[2 + 2 * c] for r in ws.iter_rows(min_row=3)]
            numbers = [cell.value for cell in cells if cell.value is not None]
            if not numbers or any(e["values"][c] == "inf" for e in record.events):
                continue
            least, largest = row[column[group + "least"]], row[column[group + "largest"]]
            check(least.value == min(numbers) and largest.value == max(numbers),
                  f"{where}: {group}{least.value} to {largest.value}, not {min(numbers)} to "
                  f"{max(numbers)}")
    print(f"{len(names)} record sheets, the index and the statistics as openpyxl reads them")


if __name__ == "__main__":
    main()
