#!/usr/bin/python3
"""Prints the content of a .docx as JSON, read with python-docx: the body's paragraphs and tables in
order, each paragraph with its alignment, style and runs (text and font), each table with its borders,
its rows (repeated as header, kept whole) and the paragraphs of every cell; the page of each section
(orientation, size and margins in EMU, the tables' column widths in twips, whether the first page has
its own header and footer, and the text, tables and shapes of each header and footer); and the
paragraph styles (id, name, outline level, keep with next). The report tests compare it with what the
program wrote."""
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
        "style": p.style.name if p.style is not None else None,
        "styleId": p.style.style_id if p.style is not None else None,
        "fields": [t.text.strip() for t in p._p.iter(qn("w:instrText"))],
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
        "rowFlags": [
            {
                "header": row._tr.trPr is not None and row._tr.trPr.find(qn("w:tblHeader")) is not None,
                "cantSplit": row._tr.trPr is not None and row._tr.trPr.find(qn("w:cantSplit")) is not None,
            }
            for row in t.rows
        ],
    }


def header_footer(part):
    """The paragraphs' texts, the tables and the number of shapes drawn on the page of a header or
    footer; None when the section takes it from the one before."""
    if part.is_linked_to_previous:
        return None
    element = part._element
    return {
        "paragraphs": [p.text for p in part.paragraphs],
        "tables": [table(t) for t in part.tables],
        "shapes": len(element.findall(".//" + qn("wp:anchor"))),
    }


def style(s):
    ppr = s.element.pPr
    outline = None if ppr is None else ppr.find(qn("w:outlineLvl"))
    return {
        "id": s.style_id,
        "name": s.name,
        "outlineLevel": None if outline is None else int(outline.get(qn("w:val"))),
        "keepWithNext": s.paragraph_format.keep_with_next,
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
            "margins": [s.top_margin, s.right_margin, s.bottom_margin, s.left_margin],
            "differentFirstPage": s.different_first_page_header_footer,
            "header": header_footer(s.header),
            "footer": header_footer(s.footer),
            "firstHeader": header_footer(s.first_page_header),
            "firstFooter": header_footer(s.first_page_footer),
        }
        for s in document.sections
    ]
    styles = [style(s) for s in document.styles if s.type == 1]
    for t in document.tables:
        widths = [int(c.get(qn("w:w"))) for c in t._tbl.tblGrid.iterchildren() if c.tag == qn("w:gridCol")]
        for s in sections:
            s["columnWidths"].append(widths)
    json.dump({"body": body, "sections": sections, "styles": styles}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
