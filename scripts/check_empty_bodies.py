#!/usr/bin/env python3
"""A port of the front-end (a class that declares a pure virtual function) gives no body to any of
its virtual functions: a default body would let an implementation that forgets the function do
nothing, where a pure one makes the compiler refuse it. The do-nothing implementations the native
tests use live beside the tests. Prints each such body and exits non-zero when there is one.

Classes with real behaviour whose hooks have a meaningful default are not ports; they are listed in
NOT_PORTS with the reason.

    scripts/check_empty_bodies.py [--top folder]
"""
import argparse
import os
import re
import sys

NOT_PORTS = {
    # The designer's world objects: each kind refines the drawing and mouse hooks it needs.
    "WorldObject": "a base of world object kinds",
    # A layout's items: the target modes' kinds answer their own kind, a plain item none.
    "GameRule": "a layout item",
    "GameFlightItem": "a layout item",
    "HitZoneItem": "a layout item",
    # The squadding results dialog: a squad's print range counts members, a plain session's pages.
    "CSquaddingSessionResultsDlg": "a dialog",
}

SKIPPED_FOLDERS = ("tests", "fuzz", "bench", "tools")
CLASS_HEAD = re.compile(r"(?:^|[\s;{}])(?:class|struct)\s+(\w+)\b[^;(){}]*$")
ENUM_HEAD = re.compile(r"\benum\b")


def strip_comments_and_strings(text):
    """The text with comments, string and character literals blanked (newlines kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(" ")
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def port_bodies(text):
    """(line, class, statement) of each virtual function with a body in a class that also declares
    a pure virtual function."""
    code = strip_comments_and_strings(text)
    stack = []  # per open brace: [kind, name, pure, bodies]
    statement_start = 0
    found = []
    for i, c in enumerate(code):
        if c == "{":
            head = code[statement_start:i]
            m = CLASS_HEAD.search(head)
            if m and not ENUM_HEAD.search(head):
                stack.append(["class", m.group(1), False, []])
            else:
                if stack and stack[-1][0] == "class" and re.search(r"\bvirtual\b", head) and "~" not in head:
                    line = code.count("\n", 0, i) + 1
                    stack[-1][3].append((line, " ".join(head.split())))
                stack.append(["block", "", False, []])
            statement_start = i + 1
        elif c == "}":
            if stack:
                kind, name, pure, bodies = stack.pop()
                if kind == "class" and pure and bodies and name not in NOT_PORTS:
                    found.extend((line, name, head) for line, head in bodies)
            statement_start = i + 1
        elif c == ";":
            if stack and stack[-1][0] == "class" and re.search(r"=\s*0\s*$", code[statement_start:i]):
                stack[-1][2] = True
            statement_start = i + 1
        elif c == ":" and stack and stack[-1][0] == "class":
            # "public:" and friends end a statement of the class.
            if re.search(r"\b(?:public|protected|private)\s*$", code[statement_start:i]):
                statement_start = i + 1
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--top", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    root = os.path.join(args.top, "frontend")
    problems = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED_FOLDERS)
        for name in sorted(files):
            if not name.endswith(".h"):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            rel = os.path.relpath(path, args.top)
            for line, owner, head in port_bodies(text):
                problems.append(f"{rel}:{line}: {owner}: {head}")
    for problem in problems:
        print(f"{problem}  <- a port's function with a default body")
    if problems:
        print(f"{len(problems)} default bodies in ports: make them pure, the tests' do-nothing "
              "implementations live beside the tests", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
