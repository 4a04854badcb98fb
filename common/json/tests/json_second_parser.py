#!/usr/bin/env python3
"""Reads the documents that the JSON writer test left in a folder with Python's json module and
compares them with the values they must hold. Each document comes as <name>.json (compact, with
its line feed) and <name>.pretty.json (indented). Exit status 0 only when every file is plain
ASCII, strict JSON, and holds exactly the expected value (types, key order and all)."""
import json
import os
import sys


def nested(depth):
    value = "deep"
    for level in range(depth):
        value = [value] if level % 2 == 0 else {"l%d" % level: value}
    return value


EXPECTED = {
    "escapes": {
        'quote"back\\slash': "tab\tline\ncr\rbs\bff\f/ctl\x01\x1f\x7fend",
        "": "empty name",
        "slash/": "\\/",
    },
    "unicode": {
        "caf\u00e9": "\U0001F600\u20ac\U0010FFFF\u00e9",
        "zero\u0000": "a\u0000b",
        "lone": "\ufffdx",
        "list": ["\u00ff", "\U00010000", "\uffff"],
    },
    "numbers": {
        "min": -2147483648,
        "umax": 4294967295,
        "tenth": 0.1,
        "big": 1e21,
        "small": -2.5e-07,
        "nan": None,
        "list": [-5000000000.0, 123456789012345678901234567890, None, 7, -0.0, 1.5],
        "yes": True,
        "no": False,
    },
    "containers": {
        "emptyArray": [],
        "emptyObject": {},
        "mixed": [[], {}, [{}], {"a": [1, [2, {"b": None}]]}],
        "deep": nested(19),
    },
    "parsed": {
        "t": True,
        "f": False,
        "n": None,
        "s": "\U0001F600 caf\u00e9 \"q\"",
        "a": [1.5, 0, 0.002, {"k": []}],
        "k\u0000": "\u0000",
    },
}


def fail_constant(name):
    raise ValueError("not JSON: " + name)


def same(got, want, path="$"):
    """Strict equality: types (bool is not int), key order and duplicate names count."""
    if isinstance(want, dict) != isinstance(got, Pairs) or (not isinstance(want, dict) and type(got) is not type(want)):
        return "%s: %r is a %s, expected %r" % (path, got, type(got).__name__, want)
    if isinstance(want, list):
        if len(got) != len(want):
            return "%s: %d elements, expected %d" % (path, len(got), len(want))
        for i, (g, w) in enumerate(zip(got, want)):
            err = same(g, w, "%s[%d]" % (path, i))
            if err:
                return err
        return None
    if isinstance(want, dict):
        got_pairs, want_pairs = got["__pairs__"], list(want.items())
        if [k for k, _ in got_pairs] != [k for k, _ in want_pairs]:
            return "%s: keys %r, expected %r" % (path, [k for k, _ in got_pairs], [k for k, _ in want_pairs])
        for (k, g), (_, w) in zip(got_pairs, want_pairs):
            err = same(g, w, "%s.%r" % (path, k))
            if err:
                return err
        return None
    if isinstance(want, float) and want == 0.0 and str(got) != str(want):
        return "%s: %r, expected %r" % (path, got, want)
    return None if got == want else "%s: %r, expected %r" % (path, got, want)


class Pairs(dict):
    """An object read with its members in order, duplicates kept."""


def pairs_hook(pairs):
    return Pairs(__pairs__=pairs)


def check(path, want):
    with open(path, "rb") as f:
        data = f.read()
    try:
        text = data.decode("ascii")
    except UnicodeDecodeError as e:
        return "not plain ASCII: %s" % e
    try:
        got = json.loads(text, object_pairs_hook=pairs_hook, parse_constant=fail_constant)
    except ValueError as e:
        return "rejected: %s" % e
    return same(got, want)


def main():
    folder = sys.argv[1]
    passed = failed = 0
    for name, want in EXPECTED.items():
        for suffix in (".json", ".pretty.json"):
            path = os.path.join(folder, name + suffix)
            if not os.path.exists(path):
                err = "missing (the writer test did not write it)"
            else:
                err = check(path, want)
            if err:
                failed += 1
                print("FAIL %s%s: %s" % (name, suffix, err))
            else:
                passed += 1
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
