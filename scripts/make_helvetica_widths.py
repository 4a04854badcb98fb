#!/usr/bin/env python3
"""Writes frontend/results/helvetica_widths.inc: the advance widths (thousandths of the em) of
Helvetica and Helvetica-Bold for the WinAnsi codes 32 to 255, taken from the AFM files of the
metric-compatible Nimbus Sans (Debian's fonts-urw-base35)."""
import sys
from fontTools import agl

AFM = "/usr/share/fonts/type1/urw-base35/NimbusSans-%s.afm"


def widths(style):
    by_name = {}
    with open(AFM % style, encoding="latin-1") as afm:
        for line in afm:
            if not line.startswith("C "):
                continue
            fields = dict(f.strip().split(" ", 1) for f in line.split(";") if f.strip())
            by_name[fields["N"]] = int(fields["WX"])
    out = []
    for code in range(32, 256):
        try:
            ch = bytes([code]).decode("cp1252")
        except UnicodeDecodeError:
            ch = None
        name = agl.UV2AGL.get(ord(ch)) if ch else None
        if ch == "\xa0":
            name = "space"
        if ch == "\xad":
            name = "hyphen"
        out.append(by_name.get(name, by_name["bullet"] if name is None else 0))
    return out


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "frontend/results/helvetica_widths.inc"
    with open(path, "w") as f:
        f.write("// Made by scripts/make_helvetica_widths.py: Helvetica and Helvetica-Bold widths of the\n")
        f.write("// WinAnsi codes 32 to 255, thousandths of the em.\n")
        for style, name in (("Regular", "kHelveticaWidths"), ("Bold", "kHelveticaBoldWidths")):
            w = widths(style)
            f.write("constexpr short %s[224] = {\n" % name)
            for i in range(0, 224, 16):
                f.write("    " + ", ".join(str(v) for v in w[i:i + 16]) + ",\n")
            f.write("};\n")


main()
