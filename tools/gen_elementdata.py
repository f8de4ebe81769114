#!/usr/bin/env python3
"""Writes qel/chem/Qel_CData/tables.cpp: the element tables of the chemistry library (symbols,
names, nominal, exact and average masses, van der Waals radii, outer electrons, short electron
configurations, periodic-table layout, EDX lines, name fragments).

The values are read from the element data document, the markdown text that describes them (its
section headed "Element data and CAS numbers": bullet lists and one table of masses and X-ray
lines). Its spellings and values are this library's own, even where a modern table differs
("flourine", the older average weights). The periodic-table layout is described in words there;
it is built below from the same rows and columns.

The script checks what it reads (103 symbols, names, masses, configurations; 89 EDX records with
147 lines above 0; 128 fragments, longest first) and refuses to write otherwise.

Usage: tools/gen_elementdata.py <element data document (markdown)> [output path]
       (default output: qel/chem/Qel_CData/tables.cpp next to tools/)
"""

import pathlib
import re
import sys

NUM_ELEMENTS = 103


def fail(msg):
    sys.exit("gen_elementdata: " + msg)


def section(text):
    m = re.search(r"^# [^\n]*Element data and CAS numbers\n(.*?)(?=^# )", text, re.S | re.M)
    if not m:
        fail("no section 'Element data and CAS numbers'")
    return m.group(1)


def bullet(sec, start):
    """The text of the bullet line that begins with start."""
    for line in sec.splitlines():
        if line.startswith("- " + start):
            return line
    fail("no bullet '%s'" % start)


def after_colon(line):
    return line.split(":", 1)[1].strip()


def parse_symbols(sec):
    items = [s.strip() for s in after_colon(bullet(sec, "Symbols")).rstrip(".").split(",")]
    if len(items) != NUM_ELEMENTS or not all(re.fullmatch(r"[A-Z][a-z]{0,2}", s) for s in items):
        fail("symbols")
    return items


def parse_names(sec):
    body = after_colon(bullet(sec, "Names"))
    body = body.split(" (", 1)[0]
    items = [s.strip() for s in body.split(",")]
    if len(items) != NUM_ELEMENTS or not all(re.fullmatch(r"[a-z]{1,12}", s) for s in items):
        fail("names")
    return items


def parse_pairs(body, symbols):
    """'H 1, He 4, ...' into a dict Z -> number text."""
    out = {}
    for m in re.finditer(r"\b([A-Z][a-z]{0,2}) (\d+)", body):
        z = symbols.index(m.group(1)) + 1
        if z in out:
            fail("symbol %s twice" % m.group(1))
        out[z] = int(m.group(2))
    return out


def parse_nominal(sec, symbols):
    out = parse_pairs(after_colon(bullet(sec, "Nominal masses")), symbols)
    if sorted(out) != list(range(1, NUM_ELEMENTS + 1)):
        fail("nominal masses")
    return [out[z] for z in range(1, NUM_ELEMENTS + 1)]


def parse_vdw(sec, symbols):
    body = after_colon(bullet(sec, "Van der Waals radii")).split(";")[0]
    out = parse_pairs(body, symbols)
    if max(out) > 53:
        fail("van der Waals radius beyond iodine")
    return [out.get(z, 0) for z in range(1, 54)]


def z_range(words, symbols):
    """'Z = 57..77', 'Pt and Au', 'Hg..Rn', 'Fr' into a list of Z."""
    words = words.strip()
    m = re.fullmatch(r"Z = (\d+)\.\.(\d+)", words)
    if m:
        return list(range(int(m.group(1)), int(m.group(2)) + 1))
    m = re.fullmatch(r"(\w+)\.\.(\w+)", words)
    if m:
        return list(range(symbols.index(m.group(1)) + 1, symbols.index(m.group(2)) + 2))
    return [symbols.index(w) + 1 for w in words.split(" and ")]


def parse_outer(sec, symbols):
    body = after_colon(bullet(sec, "Outer electrons"))
    body = body.split(" (", 1)[0]
    head, rest = body.split(", then ", 1)
    values = [int(v) for v in head.split()]
    # "2 for Z = 57..77, 1 1 for Pt and Au, 2 3 4 5 6 7 8 for Hg..Rn, 1 for Fr and 2 for Z = 88..103"
    clauses = re.findall(r"((?:\d+ )+)for (.+?)(?=, \d| and \d+ for|$)", rest)
    for nums, where in clauses:
        nums = [int(v) for v in nums.split()]
        zs = z_range(where, symbols)
        if len(nums) == 1:
            nums = nums * len(zs)
        if len(nums) != len(zs) or zs[0] != len(values) + 1:
            fail("outer electrons near '%s'" % where)
        values += nums
    if len(values) != NUM_ELEMENTS:
        fail("outer electrons: %d values" % len(values))
    return values


def parse_configs(sec):
    body = after_colon(bullet(sec, "Short electron configurations"))
    out = {int(z): c for z, c in re.findall(r'(\d+) "([^"]*)"', body)}
    if sorted(out) != list(range(1, NUM_ELEMENTS + 1)) or max(len(c) for c in out.values()) > 22:
        fail("configurations")
    return [out[z] for z in range(1, NUM_ELEMENTS + 1)]


def parse_cores(sec):
    body = after_colon(bullet(sec, "Core expansions"))
    pairs = re.findall(r'"(\[[A-Z][a-z]\])" \S+ "([^"]*)"', body)
    if [p[0] for p in pairs] != ["[He]", "[Ne]", "[Ar]", "[Kr]", "[Xe]", "[Rn]"]:
        fail("core expansions")
    return pairs


def parse_fragments(sec):
    body = bullet(sec, "Name fragments").split("In order:", 1)[1].strip().rstrip(".")
    items = [s.strip() for s in body.split(",")]
    if len(items) != 128 or any(len(a) < len(b) for a, b in zip(items, items[1:])) or max(map(len, items)) > 7:
        fail("name fragments")
    return items


def parse_mass_table(sec, symbols):
    rows = {}
    for line in sec.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 7 or not cells[0].isdigit():
            continue
        z = int(cells[0])
        if symbols[z - 1] != cells[1]:
            fail("table row %d names %s" % (z, cells[1]))
        lines = None if cells[4] == "" else tuple(cells[4:7])
        rows[z] = (cells[2], cells[3], lines)
    if sorted(rows) != list(range(1, NUM_ELEMENTS + 1)):
        fail("mass table rows")
    return rows


def periodic_layout():
    """9 rows of 18 cells, 0 = empty: (row, first column, first Z, last Z) for each run."""
    runs = [(0, 0, 1, 1), (0, 17, 2, 2),
            (1, 0, 3, 4), (1, 12, 5, 10), (2, 0, 11, 12), (2, 12, 13, 18),
            (3, 0, 19, 36), (4, 0, 37, 54),
            (5, 0, 55, 57), (5, 3, 72, 86), (6, 0, 87, 89),
            (7, 4, 58, 71), (8, 4, 90, 103)]
    cells = [0] * (9 * 18)
    for row, col, z0, z1 in runs:
        for k, z in enumerate(range(z0, z1 + 1)):
            if col + k >= 18 or cells[row * 18 + col + k]:
                fail("layout")
            cells[row * 18 + col + k] = z
    if sorted(c for c in cells if c) != list(range(1, NUM_ELEMENTS + 1)):
        fail("layout does not place every element once")
    return cells


def cstr(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def real(s):
    """A number of the document as a C++ double literal, digits kept as written."""
    float(s)
    return s if ("." in s or "e" in s) else s + ".0"


def write(out_path, symbols, names, nominal, rows, vdw, outer, configs, cores, layout, fragments):
    edx = [(z, rows[z][2]) for z in range(4, 93)]
    if any(lines is None for _, lines in edx) or any(rows[z][2] for z in range(1, 104) if z < 4 or z > 92):
        fail("EDX records must cover Z = 4..92 exactly")
    positive = sum(1 for _, lines in edx for v in lines if float(v) > 0)
    if positive != 147:
        fail("%d EDX lines above 0, expected 147" % positive)

    o = []
    o.append("// Generated by tools/gen_elementdata.py from the element data document; edit the script or")
    o.append("// the document, not this file.")
    o.append("// clang-format off")
    o.append('#include "qel/chem/Qel_CData/internal/tables.h"')
    o.append("")
    o.append("namespace qel::CData_internal {")
    o.append("")
    o.append("// Z = 1..103 at [Z - 1]: symbol, name, nominal mass, exact mass, average weight, outer")
    o.append("// electrons, short configuration.")
    o.append("const TElementRow ElementRows[kNumElements] = {")
    for z in range(1, NUM_ELEMENTS + 1):
        exact, avg, _ = rows[z]
        o.append("    {%s, %s, %d, %s, %s, %d, %s},  // %d" % (
            cstr(symbols[z - 1]), cstr(names[z - 1]), nominal[z - 1], real(exact), real(avg),
            outer[z - 1], cstr(configs[z - 1]), z))
    o.append("};")
    o.append("")
    o.append("// Z = 1..53 at [Z - 1], in hundredths of an Angstrom.")
    o.append("const int32_t VDWRadii[kNumVDWRadii] = {")
    for i in range(0, 53, 10):
        o.append("    " + ", ".join(str(v) for v in vdw[i:i + 10]) + ",")
    o.append("};")
    o.append("")
    o.append("const TCoreExpansion CoreExpansions[kNumCores] = {")
    for core, full in cores:
        o.append("    {%s, %s}," % (cstr(core), cstr(full)))
    o.append("};")
    o.append("")
    o.append("// 9 rows of 18 cells, row by row; 0 = empty.")
    o.append("const uint8_t PeriodicLayout[kLayoutRows * kLayoutCols] = {")
    for r in range(9):
        o.append("    " + ", ".join("%3d" % v for v in layout[r * 18:(r + 1) * 18]) + ",")
    o.append("};")
    o.append("")
    o.append("// Z = 4..92: K alpha, L alpha, M alpha in keV (0 = no line).")
    o.append("const TEDXRecord EDXLines[kNumEDXRecords] = {")
    for z, lines in edx:
        o.append("    {%d, %s, %s, %s}," % (z, real(lines[0]), real(lines[1]), real(lines[2])))
    o.append("};")
    o.append("")
    o.append("// Longest first; fragment i (1-based) is coded as the character 127 + i.")
    o.append("const std::string_view NameFragments[kNumFragments] = {")
    for i in range(0, 128, 8):
        o.append("    " + ", ".join(cstr(f) for f in fragments[i:i + 8]) + ",")
    o.append("};")
    o.append("")
    o.append("}  // namespace qel::CData_internal")
    out_path.write_text("\n".join(o) + "\n")


def main():
    if len(sys.argv) < 2:
        fail("usage: gen_elementdata.py <element data document> [output path]")
    text = pathlib.Path(sys.argv[1]).read_text(encoding="utf-8")
    out_path = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else (
        pathlib.Path(__file__).resolve().parent.parent / "qel/chem/Qel_CData/tables.cpp")
    sec = section(text)
    symbols = parse_symbols(sec)
    names = parse_names(sec)
    nominal = parse_nominal(sec, symbols)
    rows = parse_mass_table(sec, symbols)
    vdw = parse_vdw(sec, symbols)
    outer = parse_outer(sec, symbols)
    configs = parse_configs(sec)
    cores = parse_cores(sec)
    fragments = parse_fragments(sec)
    write(out_path, symbols, names, nominal, rows, vdw, outer, configs, cores, periodic_layout(), fragments)


if __name__ == "__main__":
    main()
