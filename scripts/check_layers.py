#!/usr/bin/env python3
"""Checks the front-end's layers: a file under frontend/ includes only from its own layer and the
layers below it, and nothing outside frontend/ includes a file of the front-end.

The order is the list VK_FRONTEND_LAYERS in frontend/CMakeLists.txt, lowest first; folders that
share a layer are joined by ":". A file's layer is the folder below frontend/ it lies in. An
include is looked up beside the including file, then below frontend/ (the front-end's include
root); in a front-end file, a bare name found nowhere there is looked up by its name in the
front-end's folders (the tests' include folders), and counts as from a higher layer only if every
file of that name is.

Inside the main frame (frontend/app) the same holds for its own floors, lowest first: its parts
(the folder's own files), the composer FrameCore (frame_core.h and frame_core.cpp), then the window
build (win/) and the tests. A part reaches the frame only through the interfaces FrameCore hands
it; the parts still implemented as FrameCore's members are listed in FRAME_CORE_MEMBERS below,
a list that only shrinks (a listed file that no longer includes frame_core.h is reported too).

Prints each include from a higher layer as file:line and exits non-zero if there is any.

    scripts/check_layers.py [--top folder]
"""
import argparse
import os
import re
import subprocess
import sys

SOURCES = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".inl", ".rc")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
LAYERS = re.compile(r"^\s*set\(\s*VK_FRONTEND_LAYERS\s+([^)]*)\)", re.MULTILINE)


def layer_order(top):
    """Folder -> rank, from frontend/CMakeLists.txt."""
    with open(os.path.join(top, "frontend", "CMakeLists.txt"), encoding="utf-8") as f:
        m = LAYERS.search(f.read())
    if not m:
        sys.exit("check-layers: no set(VK_FRONTEND_LAYERS ...) in frontend/CMakeLists.txt")
    ranks = {}
    for rank, layer in enumerate(m.group(1).split()):
        for folder in layer.split(":"):
            ranks[folder] = rank
    return ranks, m.group(1).split()


FRAME = "frontend/app/"
FRAME_COMPOSER = ("frontend/app/frame_core.h", "frontend/app/frame_core.cpp")
# Files of the frame that still define FrameCore's members rather than a part of their own.
FRAME_CORE_MEMBERS = (
)


def frame_floor(path):
    """The frame's floor of a tree path (0 a part, 1 the composer, 2 the window build or a test),
    or None outside the frame."""
    if not path.startswith(FRAME):
        return None
    if path in FRAME_COMPOSER:
        return 1
    if path.startswith((FRAME + "win/", FRAME + "tests/")):
        return 2
    return 0


def tree_files(top):
    out = subprocess.run(["git", "-C", top, "ls-files", "-co", "--exclude-standard"], check=True,
                         capture_output=True, text=True).stdout
    return [p for p in out.splitlines() if p.endswith(SOURCES) and os.path.isfile(os.path.join(top, p))]


def layer_of(path, ranks):
    """The front-end folder of a tree path, or None outside the front-end's layers."""
    parts = path.split("/")
    if len(parts) > 2 and parts[0] == "frontend" and parts[1] in ranks:
        return parts[1]
    return None


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--top", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    top = os.path.abspath(p.parse_args().top)
    ranks, layers = layer_order(top)
    files = tree_files(top)
    by_name = {}
    for path in files:
        if layer_of(path, ranks):
            by_name.setdefault(os.path.basename(path), []).append(path)

    def resolved(path, name):
        """The front-end files the include can stand for (empty: not a front-end file)."""
        for base in (os.path.dirname(path), "frontend"):
            candidate = os.path.normpath(os.path.join(base, name)).replace(os.sep, "/")
            if os.path.isfile(os.path.join(top, candidate)):
                return [candidate] if layer_of(candidate, ranks) else []
        if "/" not in name and layer_of(path, ranks):
            return by_name.get(name, [])
        return []

    def included(path, name):
        """The front-end layers the include can stand for (empty: not a front-end file)."""
        return [layer_of(c, ranks) for c in resolved(path, name)]

    faults = []
    members_seen = set()
    for path in files:
        own = layer_of(path, ranks)
        # Outside the front-end, every front-end layer is higher.
        own_rank = ranks[own] if own else -1
        try:
            with open(os.path.join(top, path), encoding="utf-8", errors="replace") as f:
                lines = f.readlines()
        except OSError:
            continue
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            targets = included(path, m.group(1))
            if targets and all(ranks[t] > own_rank for t in targets):
                where = f"layer {own}" if own else "outside the front-end"
                faults.append(f'{path}:{number}: includes "{m.group(1)}" of layer {targets[0]} from {where}')
            floor = frame_floor(path)
            if floor is None:
                continue
            files_in = [c for c in resolved(path, m.group(1)) if frame_floor(c) is not None]
            if not files_in or not all(frame_floor(c) > floor for c in files_in):
                continue
            if floor == 0 and files_in == [FRAME_COMPOSER[0]] and path in FRAME_CORE_MEMBERS:
                members_seen.add(path)
                continue
            faults.append(f'{path}:{number}: includes "{m.group(1)}" of a higher floor of the frame (lowest first: '
                          f'its parts, FrameCore, win/ and the tests)')
    for path in FRAME_CORE_MEMBERS:
        if path not in members_seen:
            faults.append(f"{path}: listed in FRAME_CORE_MEMBERS (scripts/check_layers.py) but includes no "
                          f"frame_core.h: take it off the list")
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-layers: {len(faults)} include(s) from a higher layer or floor (the order, lowest first: "
              f"{' < '.join(l.replace(':', ', ') for l in layers)}; frontend/CMakeLists.txt)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
