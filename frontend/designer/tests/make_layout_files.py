#!/usr/bin/env python3
"""Writes the layout packages and stored layout indexes the designer's tests read, as another
program would write them: little-endian records packed with struct.

    make_layout_files.py <folder>
"""
import os
import struct
import sys

LAYOUT = b"#Version 4\r\nStand 0,0,0\r\nTrap 5,5,0\r\n#Target \"One\",1,1,0,0,0,90.00\r\n"
COMPETITION = struct.pack("<II", 4711, 3) + b"31/12/2026\0\0"


def record(kind, payload, spare=b"\0" * 8):
    return struct.pack("<II", kind, len(payload)) + spare + payload


def package(*records, second=0):
    return b"WRC0" + struct.pack("<I", second) + b"\xAA" * 8 + b"".join(records)


def text(kind, name):
    return record(kind, name.encode("latin-1") + b"\0")


PACKAGES = {
    # A competition record before its layout: the layout is written as "<name>.comp".
    "competition.wrc": package(record(5, COMPETITION), text(1, "club-round.wdf"), record(2, LAYOUT),
                               text(3, "sky.bmp"), record(4, b"BM" + b"\1" * 40)),
    "second-word.wrc": package(text(1, "x.wdf"), record(2, LAYOUT), second=1),
    # The second layout record has no name of its own: skipped.
    "two-layouts.wrc": package(text(1, "first.wdf"), record(2, LAYOUT), record(2, b"#Version 4\r\nsecond\r\n")),
    "pictures.wrc": package(text(3, "pics\\sub\\back.bmp"), record(4, b"BM1"), text(3, "pics/front.bmp"),
                            record(4, b"BM2"), text(1, "views.wdf"), record(2, LAYOUT)),
    "short-competition.wrc": package(record(5, b"\1\2\3\4\5\6\7\x08"), text(1, "s.wdf"), record(2, LAYOUT)),
    "long-competition.wrc": package(record(5, bytes(range(11, 41))), text(1, "l.wdf"), record(2, LAYOUT)),
    # A record type this reader does not know, whose payload looks like a header.
    # A record type this reader does not know, whose payload holds a layout name: skipped whole,
    # the layout record after it has no name.
    "unknown-type.wrc": package(record(9, text(1, "inner.wdf")), record(2, LAYOUT), text(1, "u.wdf"),
                                record(2, LAYOUT)),
    "evil.wrc": package(text(1, "..\\..\\evil.wdf"), record(2, b"bad"), text(1, "C:\\x.wdf"), record(2, b"bad"),
                        record(1, b"n" * 100000), record(2, b"bad"), text(3, "..\\up.bmp"), record(4, b"bad"),
                        text(1, "good.wdf"), record(2, LAYOUT)),
    "cut-short.wrc": package(text(1, "cut.wdf"), struct.pack("<II", 2, 1000) + b"\0" * 8 + LAYOUT),
    "plain.wrc": package(text(1, "plain-layout.wdf"), record(2, LAYOUT)),
}


def index_text(field, value):
    units = value.encode("utf-16-le")
    return struct.pack("<I", (field << 16) | (len(units) // 2)) + units


def entry(kind, options, written, options2, name, path, description):
    return (struct.pack("<iI", -1, kind) + struct.pack("<iI", -2, options) + struct.pack("<iQ", -3, written) +
            struct.pack("<iI", -4, options2) + index_text(2, name) + index_text(1, path) +
            index_text(3, description))


def indexes(install, data):
    shipped = install + "Layouts4\\"
    gone = entry(1, 0x8000, 0x01D0000000000001, 4, "Gone", data + "CDLayouts\\gone.wdf", "went away")
    kept = entry(2, 0x80000, 0x01D1020304050607, 0, "Mine", data + "CDLayouts\\mine.wdf", "my own\r\n\r\nlayout")
    return {
        "records.idx": kept + gone,
        # A -3 tag before any entry eats 4 bytes only; an unknown tag, an unknown field, a text
        # with a zero unit inside.
        "early-time.idx": struct.pack("<iI", -3, 7) + struct.pack("<iI", -9, 1) + kept +
                          struct.pack("<I", (7 << 16) | 2) + "zz".encode("utf-16-le") +
                          struct.pack("<I", (3 << 16) | 3) + "a\0b".encode("utf-16-le"),
        "truncated.idx": kept + gone[:-7],
        "shipped.idx": entry(1, 0, 0, 0, "Stored name", shipped + "trap-starter.wdf", "stored"),
    }


def main():
    folder = sys.argv[1]
    install = sys.argv[2] if len(sys.argv) > 2 else "C:\\Program Files\\Velkora\\"
    data = sys.argv[3] if len(sys.argv) > 3 else "C:\\ProgramData\\Velkora\\"
    os.makedirs(folder, exist_ok=True)
    for name, data_bytes in list(PACKAGES.items()) + list(indexes(install, data).items()):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data_bytes)


if __name__ == "__main__":
    main()
