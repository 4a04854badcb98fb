"""Checks a subset of DejaVu Sans against its source with fontTools: check_subset.py SOURCE SUBSET
CHARS (the characters as hexadecimal code points joined by commas). Prints "ok" or the fault."""
import struct
import sys

from fontTools.ttLib import TTFont


def main():
    source = TTFont(sys.argv[1])
    subset_path = sys.argv[2]
    chars = [int(c, 16) for c in sys.argv[3].split(",") if c]
    data = open(subset_path, "rb").read()
    total = 0
    padded = data + b"\0" * (-len(data) % 4)
    for i in range(0, len(padded), 4):
        total = (total + struct.unpack(">I", padded[i:i + 4])[0]) & 0xFFFFFFFF
    assert total == 0xB1B0AFBA, "file sum %08x" % total
    count = struct.unpack(">H", data[4:6])[0]
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        assert offset % 4 == 0, tag
        body = data[offset:offset + length] + b"\0" * (-length % 4)
        assert data[offset + length:offset + len(body)] == b"\0" * (-length % 4), tag
        if tag in (b"cvt ", b"fpgm", b"OS/2"):
            assert length == source.reader.tables[tag.decode()].length, tag
    subset = TTFont(subset_path)
    order = subset.getGlyphOrder()
    src_cmap = source.getBestCmap()
    sub_cmap = subset["cmap"].getcmap(1, 0).cmap
    src_glyf = source["glyf"]
    sub_glyf = subset["glyf"]
    src_order = source.getGlyphOrder()
    for k, c in enumerate(chars):
        assert sub_cmap.get(32 + k) == order[k + 1], "code %d" % (32 + k)
        name = src_cmap.get(c, ".notdef")
        want = src_glyf[name]
        got = sub_glyf[order[k + 1]]
        assert source["hmtx"][name] == subset["hmtx"][order[k + 1]], "metric of %x" % c
        if want.isComposite():
            assert got.isComposite(), "%x" % c
            for a, b in zip(want.components, got.components):
                assert src_glyf[a.glyphName].getCoordinates(src_glyf)[0] == sub_glyf[b.glyphName].getCoordinates(sub_glyf)[0]
        else:
            assert want.getCoordinates(src_glyf)[0] == got.getCoordinates(sub_glyf)[0], "outline of %x" % c
    print("ok glyphs=%d first=%s" % (len(order), order[1] if len(order) > 1 else ""))


main()
