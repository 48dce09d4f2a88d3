#!/usr/bin/python3
"""Prints the content of a .docx as JSON, read with python-docx: the body's paragraphs and tables in
order, each paragraph with its alignment and runs (text and font), each table with its borders and the
paragraphs of every cell; and the page of each section (orientation, size in EMU, the tables' column
widths in twips). The report tests compare it with what the program wrote."""
import json
import sys

import docx
from docx.oxml.ns import qn
from docx.table import Table
from docx.text.paragraph import Paragraph


def alignment(p):
    a = p.alignment
    return None if a is None else str(a).split(".")[-1].split(" ")[0]


def paragraph(p):
    mark_font = None
    ppr = p._p.pPr
    if ppr is not None:
        fonts = ppr.find(qn("w:rPr") + "/" + qn("w:rFonts"))
        if fonts is not None:
            mark_font = fonts.get(qn("w:ascii"))
    return {
        "type": "p",
        "text": p.text,
        "align": alignment(p),
        "runs": [{"text": r.text, "font": r.font.name} for r in p.runs],
        "markFont": mark_font,
    }


def table(t):
    borders = {}
    found = t._tbl.tblPr.find(qn("w:tblBorders"))
    if found is not None:
        for b in found:
            borders[b.tag.split("}")[1]] = b.get(qn("w:val"))
    return {
        "type": "table",
        "rows": len(t.rows),
        "columns": len(t.columns),
        "borders": borders,
        "cells": [[[paragraph(p) for p in cell.paragraphs] for cell in row.cells] for row in t.rows],
    }


def main():
    document = docx.Document(sys.argv[1])
    body = []
    for child in document.element.body.iterchildren():
        if child.tag == qn("w:p"):
            body.append(paragraph(Paragraph(child, document)))
        elif child.tag == qn("w:tbl"):
            body.append(table(Table(child, document)))
    sections = [
        {
            "orientation": str(s.orientation).split(".")[-1].split(" ")[0],
            "pageWidth": s.page_width,
            "pageHeight": s.page_height,
            "columnWidths": [],
        }
        for s in document.sections
    ]
    for t in document.tables:
        widths = [int(c.get(qn("w:w"))) for c in t._tbl.tblGrid.iterchildren() if c.tag == qn("w:gridCol")]
        for s in sections:
            s["columnWidths"].append(widths)
    json.dump({"body": body, "sections": sections}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
