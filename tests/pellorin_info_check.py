"""Checks what pellorin-info prints for the samples, as a script would read it."""
import json
import os
import subprocess
import sys
import tempfile

info, samples = sys.argv[1], sys.argv[2]
plan = f"{samples}/floor_plan_r2000.dxf"

lines = subprocess.run([info, "--json", plan, f"{samples}/mechanical_part_r12.dxf"], check=True,
                       capture_output=True, text=True).stdout.splitlines()
assert len(lines) == 2, lines
drawing = json.loads(lines[0])
assert drawing["file"] == plan
assert drawing["version"] == "AC1015"
assert [layer["name"] for layer in drawing["layers"]] == ["0", "WALLS", "DOORS", "TEXT", "DIMENSIONS"]
assert drawing["layers"][2]["values"] == ["CONTINUOUS", 1]
assert {key: drawing["layers"][2][key] for key in ("off", "frozen", "locked", "plot")} == \
    {"off": False, "frozen": False, "locked": False, "plot": True}, drawing["layers"][2]
assert {block["name"] for block in drawing["blocks"]} == {"DOOR", "WINDOW", "*D1", "*D2"}
kinds = [entity["kind"] for entity in drawing["entities"]]
assert kinds.count("INSERT") == 7 and kinds.count("TEXT") == 5, kinds
text = next(e for e in drawing["entities"] if e["kind"] == "TEXT" and "Ground" in e["values"][4])
assert text["values"][4] == "Ground floor \u00d8 1:50" and text["color"] == 1, text
assert set(drawing["entities"][0]) == {"kind", "color", "layer", "width", "style", "values"}
assert drawing["problems"] == []
assert drawing["skipped"] == {}, drawing["skipped"]
assert json.loads(lines[1])["version"] == "AC1009"

summary = subprocess.run([info, plan], check=True, capture_output=True, text=True).stdout
assert "layers:   5 (0, WALLS, DOORS, TEXT, DIMENSIONS)" in summary, summary
assert "INSERT     7" in summary and "problems: 0" in summary, summary

# Kinds that are not read, top-level and in a block, counted by keyword.
with tempfile.TemporaryDirectory() as folder:
    unread = f"{folder}/unread.dxf"
    with open(unread, "w") as file:
        file.write("\n".join(["0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "B", "0", "REGION", "0", "ENDBLK",
                               "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0", "region", "0", "3DSOLID", "0", "LINE",
                               "0", "REGION", "0", "ENDSEC", "0", "EOF", ""]))
    described = json.loads(subprocess.run([info, "--json", unread], check=True, capture_output=True,
                                          text=True).stdout)
    assert described["skipped"] == {"REGION": 3, "3DSOLID": 1}, described["skipped"]
    summary = subprocess.run([info, unread], check=True, capture_output=True, text=True).stdout
    assert "not drawn: REGION \u00d73, 3DSOLID \u00d71" in summary, summary

# A LWPOLYLINE: its fixed values, then its vertex groups with their codes.
with tempfile.TemporaryDirectory() as folder:
    polyline = f"{folder}/lwpolyline.dxf"
    with open(polyline, "w") as file:
        file.write("\n".join(["0", "SECTION", "2", "ENTITIES", "0", "LWPOLYLINE", "90", "2", "70", "1", "43", "0.5",
                               "10", "1", "20", "2", "42", "1", "10", "3", "20", "4", "0", "ENDSEC", "0", "EOF", ""]))
    entity = json.loads(subprocess.run([info, "--json", polyline], check=True, capture_output=True,
                                       text=True).stdout)["entities"][0]
    assert entity["kind"] == "LWPOLYLINE" and entity["values"] == [1, 0.5, 0, 0, 0, 1], entity
    assert entity["groups"] == [[10, 1], [20, 2], [42, 1], [10, 3], [20, 4]], entity

# A layout sheet's entities are listed with their flag; the layers with their states.
with tempfile.TemporaryDirectory() as folder:
    states = f"{folder}/states.dxf"
    with open(states, "w") as file:
        file.write("\n".join(["0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER",
                               "0", "LAYER", "2", "OFF", "62", "-3", "0", "LAYER", "2", "FROZEN", "70", "5", "290", "0",
                               "0", "ENDTAB", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES",
                               "0", "LINE", "67", "1", "11", "5", "0", "LINE", "67", "0", "11", "5",
                               "0", "VIEWPORT", "67", "1", "0", "ENDSEC", "0", "EOF", ""]))
    described = json.loads(subprocess.run([info, "--json", states], check=True, capture_output=True,
                                          text=True).stdout)
    assert [e.get("paper", False) for e in described["entities"]] == [True, False, True], described["entities"]
    assert described["entities"][2]["kind"] == "VIEWPORT", described["entities"]
    off, frozen = described["layers"]
    assert (off["off"], off["frozen"], off["values"][1]) == (True, False, -3), off
    assert (frozen["off"], frozen["frozen"], frozen["locked"], frozen["plot"]) == (False, True, True, False), frozen
    assert described["skipped"] == {}, described["skipped"]

# An insertion's attributes are listed under it, not among the entities, nor counted with them.
with tempfile.TemporaryDirectory() as folder:
    attributes = f"{folder}/attributes.dxf"
    with open(attributes, "w") as file:
        file.write("\n".join(["0", "SECTION", "2", "ENTITIES", "0", "INSERT", "66", "1", "2", "B",
                               "0", "ATTRIB", "1", "first", "2", "ONE", "0", "ATTRIB", "1", "second", "2", "TWO",
                               "0", "SEQEND", "0", "LINE", "0", "ENDSEC", "0", "EOF", ""]))
    described = json.loads(subprocess.run([info, "--json", attributes], check=True, capture_output=True,
                                          text=True).stdout)
    assert [e["kind"] for e in described["entities"]] == ["INSERT", "LINE"], described["entities"]
    owned = described["entities"][0]["attributes"]
    assert [(a["kind"], a["values"][12], a["values"][13]) for a in owned] == \
        [("ATTRIB", "first", "ONE"), ("ATTRIB", "second", "TWO")], owned
    assert "attributes" not in described["entities"][1], described["entities"][1]
    summary = subprocess.run([info, attributes], check=True, capture_output=True, text=True).stdout
    assert "entities: 2" in summary and "ATTRIB" not in summary, summary

# A hostile file, under a name that is not UTF-8: a kind whose keyword sets a terminal's title, a
# layer whose name clears the screen, a Latin-1 é and a byte that Windows-1252 leaves a C1 control.
# The summary shows each control character escaped; the JSON is UTF-8 and gives the name's bytes.
with tempfile.TemporaryDirectory() as folder:
    hostile = os.fsencode(folder) + b"/plan\xe9.dxf"
    with open(hostile, "wb") as file:
        file.write(b"\n".join([b"0", b"SECTION", b"2", b"TABLES", b"0", b"TABLE", b"2", b"LAYER",
                                b"0", b"LAYER", b"2", b"\x1b[2Jgone\x81", b"0", b"ENDTAB", b"0", b"ENDSEC",
                                b"0", b"SECTION", b"2", b"ENTITIES", b"0", b"\x1b]0;owned\x07",
                                b"0", b"TEXT", b"8", b"\x1b[2Jgone\x81", b"1", b"caf\xe9", b"0", b"ENDSEC",
                                b"0", b"EOF", b""]))
    summary = subprocess.run([info, hostile], check=True, capture_output=True).stdout
    assert not any(byte < 0x20 and byte != 0x0A or byte == 0x7F for byte in summary), summary
    summary = summary.decode("utf-8")
    assert summary.startswith(f"{folder}/plan\\xe9.dxf\n"), summary
    assert "layers:   1 (\\x1b[2JGONE\\u0081)" in summary, summary
    assert "not drawn: \\x1b]0;OWNED\\x07 \u00d71" in summary, summary
    assert not any(0x80 <= ord(c) < 0xA0 for c in summary), summary
    missing = subprocess.run([info, b"/nonexistent\x1b[2J.dxf"], capture_output=True)
    assert missing.returncode == 1 and b"/nonexistent\\x1b[2J.dxf" in missing.stderr, missing

    raw = subprocess.run([info, "--json", hostile], check=True, capture_output=True).stdout
    assert not any(byte < 0x20 and byte != 0x0A or byte == 0x7F for byte in raw), raw
    described = json.loads(raw.decode("utf-8"))
    assert described["file"] == f"{folder}/plan\ufffd.dxf", described["file"]
    assert bytes.fromhex(described["file_bytes"]) == hostile, described["file_bytes"]
    assert [layer["name"] for layer in described["layers"]] == ["\x1b[2JGONE\u0081"], described["layers"]
    assert described["skipped"] == {"\x1b]0;OWNED\x07": 1}, described["skipped"]
    text = described["entities"][0]
    assert text["layer"] == "\x1b[2JGONE\u0081" and text["values"][4] == "caf\u00e9", text
    assert "layer_bytes" not in text and "version_bytes" not in described, described
    assert "\\u0081" in raw.decode("utf-8"), raw

# Each block with its entities and insertions, counted in the model space and in blocks; the
# anonymous ones apart. An external reference is read from the file beside and named as such.
plan_blocks = {block["name"]: block for block in drawing["blocks"]}
assert (plan_blocks["DOOR"]["entity_count"], plan_blocks["DOOR"]["insertions"]) == (2, 4), plan_blocks["DOOR"]
assert plan_blocks["*D1"]["anonymous"] and not plan_blocks["DOOR"]["anonymous"], plan_blocks
assert [e["kind"] for e in plan_blocks["DOOR"]["entities"]] == ["LINE", "ARC"], plan_blocks["DOOR"]
with tempfile.TemporaryDirectory() as folder:
    with open(f"{folder}/part.dxf", "w") as file:
        file.write("\n".join(["0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", "EDGE", "0", "LINE",
                               "0", "ENDSEC", "0", "EOF", ""]))
    library = f"{folder}/library.dxf"
    with open(library, "w") as file:
        file.write("\n".join(["0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "BOLT", "0", "CIRCLE", "0", "ENDBLK",
                               "0", "BLOCK", "2", "PAIR", "0", "INSERT", "2", "BOLT", "0", "INSERT", "2", "BOLT",
                               "0", "ENDBLK", "0", "BLOCK", "2", "PART", "70", "4", "1", "part.dwg", "0", "ENDBLK",
                               "0", "BLOCK", "2", "*U1", "0", "INSERT", "2", "PAIR", "0", "ENDBLK",
                               "0", "ENDSEC", "0", "EOF", ""]))
    described = json.loads(subprocess.run([info, "--json", library], check=True, capture_output=True,
                                          text=True).stdout)
    counts = [(b["name"], b["entity_count"], b["insertions"], b["external"]) for b in described["blocks"]]
    assert counts == [("BOLT", 1, 2, False), ("PAIR", 2, 1, False), ("PART", 2, 0, True), ("*U1", 1, 0, False)], counts
    assert [e["layer"] for e in described["blocks"][2]["entities"]] == ["PART|EDGE", "0"], described["blocks"][2]
    assert described["blocks"][2]["path"] == "part.dwg", described["blocks"][2]
    summary = subprocess.run([info, library], check=True, capture_output=True, text=True).stdout
    assert "    BOLT                     1 entities, inserted 2 times\n" in summary, summary
    assert "    PART                     2 entities, inserted 0 times, external reference part.dwg\n" in summary, summary
    assert "*U1" not in summary, summary

# --find: each place a text is shown, in drawing order, a block's text once per insertion, where it is drawn.
with tempfile.TemporaryDirectory() as folder:
    found = f"{folder}/find.dxf"
    with open(found, "w") as file:
        file.write("\n".join(["0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "TAG", "10", "0", "20", "0",
                               "0", "TEXT", "5", "B1", "8", "0", "10", "1", "20", "2", "40", "1", "1", "Valve V-20",
                               "0", "ENDBLK", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES",
                               "0", "MTEXT", "5", "A1", "8", "NOTES", "10", "5", "20", "6", "40", "1",
                               "1", "{\\C1;see} v-20\\Pbelow",
                               "0", "INSERT", "5", "A2", "8", "PIPES", "2", "TAG", "10", "100", "20", "0", "41", "2",
                               "42", "2", "0", "TEXT", "5", "A3", "10", "0", "20", "0", "40", "1", "1", "other",
                               "0", "ENDSEC", "0", "EOF", ""]))
    described = json.loads(subprocess.run([info, "--json", "--find", "V-20", found], check=True,
                                          capture_output=True, text=True).stdout)
    assert described == {"file": found, "total": 2, "matches": [
        {"kind": "MTEXT", "handle": "A1", "layer": "NOTES", "x": 5, "y": 6, "text": "see v-20\nbelow"},
        {"kind": "TEXT", "handle": "B1", "layer": "PIPES", "x": 102, "y": 4, "text": "Valve V-20"}]}, described
    lines = subprocess.run([info, "--find", "valve", found], check=True, capture_output=True,
                           text=True).stdout.splitlines()
    assert lines == [found, "  TEXT B1 PIPES 102 4 Valve V-20"], lines
    none = json.loads(subprocess.run([info, "--json", "--find", "", found], check=True, capture_output=True,
                                     text=True).stdout)
    assert none["matches"] == [] and none["total"] == 0, none

# The header's facts, each null where the file does not give it; dates that are none are null too.
with tempfile.TemporaryDirectory() as folder:
    dated = f"{folder}/dated.dxf"
    with open(dated, "w") as file:
        file.write("\n".join(["999", "made by hand", "0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1032",
                               "9", "$INSUNITS", "70", "6", "9", "$TDCREATE", "40", "2451545.0", "9", "$TDUPDATE",
                               "40", "-5", "9", "$EXTMAX", "10", "3", "20", "4", "0", "ENDSEC", "0", "EOF", ""]))
    header = json.loads(subprocess.run([info, "--json", dated], check=True, capture_output=True,
                                       text=True).stdout)["header"]
    assert header == {"version": "AC1032", "release": "R2018", "maintenance": None, "writer": "made by hand",
                      "units": 6, "units_name": "metres", "measurement": None, "code_page": None,
                      "created": "2000-01-01 12:00:00", "updated": None, "extmin": None, "extmax": [3, 4]}, header
    summary = subprocess.run([info, dated], check=True, capture_output=True, text=True).stdout
    assert "release:  R2018" in summary and "units:    6 (metres)" in summary, summary
    assert "created:  2000-01-01 12:00:00 UTC" in summary and "updated:  (not a date)" in summary, summary

missing = subprocess.run([info, "/nonexistent.dxf"], capture_output=True, text=True)
assert missing.returncode == 1 and "/nonexistent.dxf" in missing.stderr, missing
print("pellorin-info: 1 passed, 0 failed")
