"""Reads an .xls with independent readers and prints what it holds as JSON.

The compound file is opened with olefile, the Workbook stream's BIFF records are walked by
hand (the longest record's data length is reported), and the cells, widths and formats are
read with xlrd.
"""
import json
import struct
import sys

import olefile
import xlrd


def walk_records(data):
    pos = 0
    longest = 0
    count = 0
    eofs = 0
    while eofs < 2:
        if pos + 4 > len(data):
            raise ValueError("stream ends inside a record header at %d" % pos)
        rtype, rlen = struct.unpack_from("<HH", data, pos)
        if pos + 4 + rlen > len(data):
            raise ValueError("record 0x%04X at %d runs past the stream" % (rtype, pos))
        longest = max(longest, rlen)
        count += 1
        if rtype == 0x000A:
            eofs += 1
        pos += 4 + rlen
    if any(data[pos:]):
        raise ValueError("bytes after the last EOF record are not padding")
    return longest, count


def main(path):
    if not olefile.isOleFile(path):
        raise ValueError("not a compound file")
    ole = olefile.OleFileIO(path)
    streams = ["/".join(s) for s in ole.listdir()]
    longest, count = walk_records(ole.openstream("Workbook").read())
    ole.close()

    book = xlrd.open_workbook(path, formatting_info=True)
    sheets = []
    for sh in book.sheets():
        cells = []
        formats = []
        for r in range(sh.nrows):
            row = []
            frow = []
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_NUMBER:
                    row.append(cell.value)
                elif cell.ctype == xlrd.XL_CELL_TEXT:
                    row.append({"text": cell.value})
                else:
                    row.append(None)
                if r < 3:
                    xf = book.xf_list[sh.cell_xf_index(r, c)]
                    frow.append({
                        "bold": book.font_list[xf.font_index].bold == 1,
                        "align": xf.alignment.hor_align,
                        "wrap": xf.alignment.text_wrapped == 1,
                    })
            cells.append(row)
            if frow:
                formats.append(frow)
        widths = {str(c): info.width for c, info in sh.colinfo_map.items()}
        sheets.append({"name": sh.name, "nrows": sh.nrows, "ncols": sh.ncols, "cells": cells,
                       "formats": formats, "widths": widths})
    json.dump({"streams": streams, "longestRecord": longest, "records": count, "sheets": sheets},
              sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1])
