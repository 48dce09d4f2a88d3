#!/usr/bin/python3
"""Writes two-objects.vlk and the JSON that `velkor-cli objects` prints for it, built with Python's
struct from the record layouts, independently of the C++ code.

Usage: /usr/bin/python3 make_golden_objects.py OUTPUT_FOLDER
"""
import json
import struct
import sys


def text(s):
    return s.encode("cp1251")


HEADER = struct.Struct("<16s11s101s51s101s5i4xd2B6xdi4xd8xd16x4d")
ZONE = struct.Struct("<56s5d8xd8xdi4xdi4x2d")
SECTION = struct.Struct("<i36s3di12x")
FITING = struct.Struct("<3i4xd")
assert (HEADER.size, ZONE.size, SECTION.size, FITING.size) == (408, 168, 80, 24)

header = dict(contractNo="12/3", contractDate="01.02.2023", customer="ООО «Газ»", objectName="Склад №1",
              objectAddress="г. Тула, ул. Мира, 7", agentIndex=2, moduleIndex=4, tMin=-20, t0=40,
              altitude=200, pipeVolume=0.05, massDone=1, hydraulicsDone=1, totalMass=250.5,
              moduleCount=3, pipeResidue=2.25, fillRatio=0.7, dischargeTimeNorm=30.0,
              agentReducedFlow=1500.0, networkVolume=0.0375, massConcentrationNorm=0.637)
zone = dict(name="Зона 1", length=12.0, width=6.5, height=3.0, pressureLimit=0.0, openArea=0.0, mass=150.125,
            dischargeTime=28.5, group=1, nozzleArea=0.0001, nozzleCount=1, networkCharacteristic=2.5e-06,
            pipeArea=0.00045)
nozzle = dict(fitingIndex=0, count=1, zoneIndex=0, characteristic=0.5)
tees = dict(fitingIndex=2, count=2, zoneIndex=-1, characteristic=0.0)
section1 = dict(number=1, name="Участок №1", length=4.5, diameter=20.0, heightDiff=-1.5, nozzlesBelow=1,
                fittings=[nozzle], children=[])
collector = dict(number=-1, name="Коллектор", length=1.25, diameter=32.0, heightDiff=0.0, nozzlesBelow=1,
                 fittings=[tees], children=[section1])
second = dict(header, contractNo="", contractDate="", customer="", objectName="Без расчета",
              objectAddress="", agentIndex=2, moduleIndex=0, tMin=0, t0=0, altitude=0, pipeVolume=0.0,
              massDone=0, hydraulicsDone=0, totalMass=0.0, moduleCount=0, pipeResidue=0.0, fillRatio=0.0,
              dischargeTimeNorm=0.0, agentReducedFlow=0.0, networkVolume=0.0, massConcentrationNorm=0.0)


def header_bytes(h):
    return HEADER.pack(text(h["contractNo"]), text(h["contractDate"]), text(h["customer"]),
                       text(h["objectName"]), text(h["objectAddress"]), h["agentIndex"], h["moduleIndex"],
                       h["tMin"], h["t0"], h["altitude"], h["pipeVolume"], h["massDone"], h["hydraulicsDone"],
                       h["totalMass"], h["moduleCount"], h["pipeResidue"], h["fillRatio"],
                       h["dischargeTimeNorm"], h["agentReducedFlow"], h["networkVolume"],
                       h["massConcentrationNorm"])


def sections_bytes(sections):
    out = struct.pack("<i", len(sections))
    for s in sections:
        out += SECTION.pack(s["number"], text(s["name"]), s["length"], s["diameter"], s["heightDiff"],
                            s["nozzlesBelow"])
        out += struct.pack("<i", len(s["fittings"]))
        for f in s["fittings"]:
            out += FITING.pack(f["fitingIndex"], f["count"], f["zoneIndex"], f["characteristic"])
        out += sections_bytes(s["children"])
    return out


z = zone
data = struct.pack("<i", 2)
data += header_bytes(header) + struct.pack("<i", 1)
data += ZONE.pack(text(z["name"]), z["length"], z["width"], z["height"], z["pressureLimit"], z["openArea"],
                  z["mass"], z["dischargeTime"],
                  z["group"], z["nozzleArea"], z["nozzleCount"], z["networkCharacteristic"], z["pipeArea"])
data += struct.pack("<i", 0) + struct.pack("<ii", 0, 0) + sections_bytes([collector])
data += header_bytes(second) + struct.pack("<i", 0) + struct.pack("<i", -1)

printed = {"objects": [
    {"header": header, "zones": [zone], "network": {"rukavIndex": 0, "sections": [collector]}},
    {"header": second, "zones": [], "network": None},
]}

folder = sys.argv[1]
with open(f"{folder}/two-objects.vlk", "wb") as f:
    f.write(data)
with open(f"{folder}/two-objects.json", "w", encoding="utf-8") as f:
    json.dump(printed, f, ensure_ascii=False, indent=2)
    f.write("\n")
