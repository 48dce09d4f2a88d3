#!/usr/bin/env python3
# Writes an object file of N objects shaped like the objects benchmark's (one zone; a collector with
# sections 1 to 19 below it, section k continuing into 2k and 2k + 1), for measuring velkor-cli on a
# large file:  bench/large_object_file.py large.vlk 100000
#              /usr/bin/time -v velkor-cli objects large.vlk > /dev/null
import struct
import sys


def text(s, size):
    b = s.encode("cp1251")
    return b + b"\0" * (size - len(b))


def fiting(index, count, zone):
    return struct.pack("<iii4sd", index, count, zone, b"\0" * 4, 0.0)


def section(number, name, length, diameter, fitings, children):
    out = struct.pack("<i", number) + text(name, 36) + struct.pack("<dddi", length, diameter, 0.0, 0)
    out += b"\0" * 12  # the three list slots
    out += struct.pack("<i", len(fitings)) + b"".join(fitings)
    return out + struct.pack("<i", len(children)) + b"".join(children)


def tree(number):
    children = [tree(c) for c in (2 * number, 2 * number + 1) if c < 20]
    fitings = [fiting(1, 2, -1), fiting(2, 1, -1)] if children else [fiting(1, 1, -1), fiting(0, 1, 0)]
    return section(number, "Участок №%d" % number, 2.5 + number, 20, fitings, children)


header = bytearray(408)
header[128:179] = text("Объект", 51)
struct.pack_into("<d", header, 320, 100.0)  # totalMass
struct.pack_into("<i", header, 328, 3)  # moduleCount
zone = bytearray(168)
zone[0:56] = text("Зона 1", 56)
struct.pack_into("<d", zone, 56, 10.0)  # length
struct.pack_into("<i", zone, 144, 10)  # nozzleCount
network = struct.pack("<ii", -1, 0) + struct.pack("<i", 1)
network += section(-1, "Коллектор", 0, 0, [fiting(2, 3, -1)], [tree(1)])
entry = bytes(header) + struct.pack("<i", 1) + bytes(zone) + struct.pack("<i", 0) + network

count = int(sys.argv[2])
with open(sys.argv[1], "wb") as f:
    f.write(struct.pack("<i", count))
    for _ in range(count):
        f.write(entry)
