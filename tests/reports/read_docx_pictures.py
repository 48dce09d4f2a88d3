#!/usr/bin/python3
"""Prints the inline pictures of a .docx as JSON, read with python-docx: for each, its size on the page
(points), the content type, the pixel size of a PNG or the frame (points) and the texts of an EMF, and
the text of the paragraph before it."""
import json
import struct
import sys

import docx
from docx.oxml.ns import qn


def emf(blob):
    """The frame of an Enhanced Metafile in points and the texts of its EXTTEXTOUTW records, in order;
    fails on a record that runs past the end or a file without its end record."""
    assert struct.unpack_from("<I", blob, 40)[0] == 0x464D4520, "not an EMF"
    left, top, right, bottom = struct.unpack_from("<4i", blob, 24)
    texts = []
    at = 0
    ended = False
    while at < len(blob):
        kind, size = struct.unpack_from("<II", blob, at)
        assert size >= 8 and size % 4 == 0 and at + size <= len(blob), "a broken record"
        if kind == 84:  # EMR_EXTTEXTOUTW
            count, offset = struct.unpack_from("<II", blob, at + 44)
            texts.append(blob[at + offset:at + offset + 2 * count].decode("utf-16-le"))
        if kind == 14:  # EMR_EOF
            ended = True
        at += size
    assert ended, "no end record"
    point = 72 / 2540
    return [(right - left) * point, (bottom - top) * point], texts


def main():
    document = docx.Document(sys.argv[1])
    pictures = []
    for shape in document.inline_shapes:
        blip = shape._inline.graphic.graphicData.pic.blipFill.blip
        part = document.part.related_parts[blip.embed]
        paragraph = shape._inline.getparent().getparent().getparent()
        previous = paragraph.getprevious()
        heading = "".join(t.text or "" for t in previous.iter(qn("w:t"))) if previous is not None else ""
        picture = {
            "width": shape.width.pt,
            "height": shape.height.pt,
            "contentType": part.content_type,
            "heading": heading,
        }
        if part.content_type == "image/x-emf":
            picture["frame"], picture["texts"] = emf(part.blob)
        else:
            picture["pixels"] = list(struct.unpack(">II", part.blob[16:24]))
        pictures.append(picture)
    json.dump({"pictures": pictures}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
