#!/usr/bin/env python3
"""Checks the front-end's layers: a file under frontend/ includes only from its own layer and the
layers below it, and nothing outside frontend/ includes a file of the front-end.

The order is the list VK_FRONTEND_LAYERS in frontend/CMakeLists.txt, lowest first; folders that
share a layer are joined by ":". A file's layer is the folder below frontend/ it lies in. An
include is looked up beside the including file, then below frontend/ (the front-end's include
root); in a front-end file, a bare name found nowhere there is looked up by its name in the
front-end's folders (the tests' include folders), and counts as from a higher layer only if every
file of that name is.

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

    def included(path, name):
        """The front-end layers the include can stand for (empty: not a front-end file)."""
        for base in (os.path.dirname(path), "frontend"):
            candidate = os.path.normpath(os.path.join(base, name)).replace(os.sep, "/")
            if os.path.isfile(os.path.join(top, candidate)):
                layer = layer_of(candidate, ranks)
                return [layer] if layer else []
        if "/" not in name and layer_of(path, ranks):
            return [layer_of(c, ranks) for c in by_name.get(name, [])]
        return []

    faults = []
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
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-layers: {len(faults)} include(s) from a higher layer (the order, lowest first: "
              f"{' < '.join(l.replace(':', ', ') for l in layers)}; frontend/CMakeLists.txt)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
