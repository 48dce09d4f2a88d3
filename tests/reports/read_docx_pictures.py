#!/usr/bin/python3
"""Prints the inline pictures of a .docx as JSON, read with python-docx: for each, its size on the page
(points), the content type and the pixel size of its image, and the text of the paragraph before it."""
import json
import struct
import sys

import docx
from docx.oxml.ns import qn


def main():
    document = docx.Document(sys.argv[1])
    pictures = []
    for shape in document.inline_shapes:
        blip = shape._inline.graphic.graphicData.pic.blipFill.blip
        part = document.part.related_parts[blip.embed]
        width, height = struct.unpack(">II", part.blob[16:24])
        paragraph = shape._inline.getparent().getparent().getparent()
        previous = paragraph.getprevious()
        heading = "".join(t.text or "" for t in previous.iter(qn("w:t"))) if previous is not None else ""
        pictures.append({
            "width": shape.width.pt,
            "height": shape.height.pt,
            "contentType": part.content_type,
            "pixels": [width, height],
            "heading": heading,
        })
    json.dump({"pictures": pictures}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
