#!/usr/bin/env python3
"""Lists every body of VK2's main window (frontend/app, tests aside) that does nothing: an empty
body, or one that only answers 0, false, null, -1 or an empty value. Each must say, in a comment on
its line or in the comment right above it, which feature of the program will fill it (one of
FEATURES below) or why doing nothing is its whole job ("nothing to do:"). Prints the bodies by
feature and exits non-zero when any names neither.

Not listed: constructors and destructors, and the classes that stand for a missing window on
purpose (their names start with No, Null, Quiet or Cancelled: a frame before its window, tests).

    scripts/check_empty_bodies.py [--top folder] [--quiet]
"""
import argparse
import collections
import os
import re
import sys

# The features that the do-nothing bodies wait for, in the system's own words.
FEATURES = (
    "the projector",
    "the rifle panel",
    "the rifle simulation",
    "the course designer",
    "the gun-motion client",
    "the gun-motion view",
    "the coaching script",
    "the layout chooser",
    "the firmware upgrade dialog",
    "the exercise plans",
    "the exercise form",
    "the multi-shooter training",
    "results output",
    "the user dialogs",
    "the password dialog",
    "the squad editor",
    "the squad shooters window",
    "the sound-level meter",
    "the room layout window",
    "the target tools panel",
    "the arcade game",
    "the online score card",
    "the fixed camera",
    "the world resource import",
    "the layout changes",
    "the muzzle dialog",
    "the clay positions",
)
DELIBERATE = "nothing to do:"

SOURCES = (".cpp", ".h")
EMPTY_VALUE = r"(?:0|0u|false|nullptr|-1|IDCANCEL|\{\}|CString\(\)|\w+\{\})"
# A body on one line: "...) {}", "...) override {}", "...) const { return false; }".
BODY = re.compile(r"\)\s*(?:const\s*)?(?:override\s*)?(?:noexcept\s*)?\{\s*(?:return\s+" + EMPTY_VALUE + r"\s*;\s*)?\}")
CLASS = re.compile(r"^(?:class|struct)\s+(\w+)")
METHOD_OF = re.compile(r"(\w+)::~?(\w+)\s*\(")
NAME = re.compile(r"(~?\w+)\s*\([^()]*(?:\([^()]*\)[^()]*)*\)\s*(?:const\s*)?(?:override\s*)?(?:noexcept\s*)?\{")
INITIALISER_END = re.compile(r"^\w+(?:\([^()]*\)|\{[^{}]*\})\s*\{\}$")
STAND_INS = re.compile(r"^(No|Null|Quiet|Cancelled)[A-Z]")


def comment_above(lines, i):
    """The line's own comment and the comment block above it, or above the run of do-nothing
    bodies it ends (one comment may stand for a few such lines in a row)."""
    own = lines[i].split("//", 1)[1] if "//" in lines[i] else ""
    block = []
    j = i - 1
    while j >= 0 and not lines[j].strip().startswith("//") and BODY.search(lines[j].split("//", 1)[0]):
        j -= 1
    while j >= 0 and lines[j].strip().startswith("//"):
        block.insert(0, lines[j].strip()[2:])
        j -= 1
    return " ".join(block) + " " + own


def bodies(path, rel):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    current_class = None
    for i, line in enumerate(lines):
        m = CLASS.match(line)
        if m and not line.rstrip().endswith(";"):
            current_class = m.group(1)
        elif line.startswith("};"):
            current_class = None
        code = line.split("//", 1)[0]
        if not BODY.search(code):
            continue
        owner = current_class
        m = METHOD_OF.search(code)
        if m:
            owner, name = m.group(1), m.group(2)
            if name == owner:
                continue  # a constructor or destructor
        else:
            n = NAME.search(code)
            name = n.group(1) if n else ""
            if name.lstrip("~") == (owner or ""):
                continue
        if re.search(r"\)\s*:\s*\w", code) or code.strip().startswith(":") or "~" in code:
            continue  # constructors with initialisers, destructors
        if INITIALISER_END.match(code.strip()) and i > 0 and lines[i - 1].split("//", 1)[0].rstrip().endswith(","):
            continue  # the last line of a constructor's initialiser list
        if owner and STAND_INS.match(owner):
            continue
        yield i + 1, owner or "", code.strip(), comment_above(lines, i)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--top", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--quiet", action="store_true")
    args = parser.parse_args()
    root = os.path.join(args.top, "frontend", "app")
    by_feature = collections.defaultdict(list)
    unnamed = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in ("tests", "fuzz"))
        for name in sorted(files):
            if not name.endswith(SOURCES):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, args.top)
            for line, owner, code, comment in bodies(path, rel):
                text = comment.lower()
                where = f"{rel}:{line}: {code}"
                feature = next((f for f in FEATURES if f in text), None)
                if DELIBERATE in text:
                    by_feature["(nothing to do)"].append(where)
                elif feature:
                    by_feature[feature].append(where)
                else:
                    unnamed.append(where)
    if not args.quiet:
        for feature in sorted(by_feature):
            print(f"{feature}: {len(by_feature[feature])}")
            for where in by_feature[feature]:
                print(f"  {where}")
    for where in unnamed:
        print(f"{where}  <- does nothing and names no feature")
    if unnamed:
        print(f"{len(unnamed)} do-nothing bodies name no feature", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
