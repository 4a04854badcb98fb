#!/usr/bin/env python3
"""Runs clang-tidy in parallel over the sources of a native build's compilation database.

Each source's result is kept in a cache keyed by everything that decides it: the tool's version,
.clang-tidy, the compile command and the contents of the source and of every header the build's
dependency record lists for it. A source whose key is cached is not checked again. Paths in the key
and in the kept results are relative to the tree, so worktrees at other places share the results.

Prints each finding once (a header's finding comes from every source that includes it) as
file:line:col with its notes, and exits non-zero if there is any.
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import time

DIAGNOSTIC = re.compile(r"^(?P<file>[^\s:][^:]*):(?P<line>\d+):(?P<col>\d+): (?P<kind>warning|error|note): ")


def parse_args():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--top", required=True)
    p.add_argument("--build", required=True)
    p.add_argument("--tidy", default="clang-tidy")
    p.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    p.add_argument("--cache", help="folder of kept results (none: check every source)")
    p.add_argument("files", nargs="*", help="check only these sources")
    return p.parse_args()


def under(path, folder):
    return path == folder or path.startswith(folder + os.sep)


def sources(top, build, only):
    """The compile entries of the tree's own sources, one per file (the first one built)."""
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    wanted = {os.path.realpath(x) for x in only}
    seen = {}
    for e in entries:
        path = os.path.normpath(os.path.join(e["directory"], e["file"]))
        if not under(path, top) or under(path, os.path.join(top, "build")) or path in seen:
            continue
        if wanted and path not in wanted:
            continue
        seen[path] = e
    return seen


def dependencies(build):
    """Object file (relative to the build folder) -> the files the compiler read for it."""
    out = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True).stdout
    deps, current = {}, None
    for line in out.splitlines():
        if line.startswith("    "):
            if current is not None:
                deps[current].append(os.path.normpath(os.path.join(build, line.strip())))
        elif line.strip():
            target, _, state = line.partition(": #deps")
            current = target if "(VALID)" in state else None
            if current is not None:
                deps[current] = []
    return deps


def object_of(entry):
    if "output" in entry:
        return entry["output"]
    args = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
    return args[args.index("-o") + 1] if "-o" in args else None


class Hasher:
    def __init__(self):
        self.known = {}

    def file(self, path):
        if path not in self.known:
            h = hashlib.sha256()
            try:
                with open(path, "rb") as f:
                    h.update(f.read())
            except OSError:
                h.update(b"missing")
            self.known[path] = h.hexdigest()
        return self.known[path]


def relative(text, top, build):
    return text.replace(build + os.sep, "@BUILD@/").replace(top + os.sep, "")


def cache_key(entry, deps, top, build, salt, hasher):
    h = hashlib.sha256(salt)
    command = entry.get("command") or " ".join(entry["arguments"])
    h.update(relative(command, top, build).encode())
    for d in sorted(deps):
        h.update(relative(d, top, build).encode())
        h.update(hasher.file(d).encode())
    return h.hexdigest()


def findings(output, top):
    """Blocks of one diagnostic with its notes and source lines, paths made relative to the tree."""
    blocks, block = [], None
    for line in output.splitlines():
        m = DIAGNOSTIC.match(line)
        if m and m.group("kind") != "note":
            block = [line]
            blocks.append(block)
        elif block is not None:
            block.append(line)
    def tree_relative(line):
        m = DIAGNOSTIC.match(line)
        if not m:
            return line
        path = os.path.normpath(m.group("file"))
        if os.path.isabs(path) and under(path, top):
            path = os.path.relpath(path, top)
        return path + line[len(m.group("file")):]

    return ["\n".join(tree_relative(line) for line in b) for b in blocks]


def check(tidy, entry, top):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    run = subprocess.run([tidy, "-p", entry["build"], "--quiet", "--extra-arg=-Wno-unknown-warning-option", path],
                         capture_output=True, text=True, cwd=top)
    found = findings(run.stdout, top)
    if run.returncode != 0 and not found:
        found = ["%s: clang-tidy failed (status %d)\n%s%s" % (os.path.relpath(path, top), run.returncode, run.stdout,
                                                             run.stderr)]
    return found


def main():
    a = parse_args()
    top = os.path.realpath(a.top)
    build = os.path.realpath(os.path.join(top, a.build))
    entries = sources(top, build, a.files)
    version = subprocess.run([a.tidy, "--version"], capture_output=True, text=True).stdout
    with open(os.path.join(top, ".clang-tidy"), "rb") as f:
        salt = version.encode() + f.read()
    deps = dependencies(build) if a.cache else {}
    hasher = Hasher()
    if a.cache:
        os.makedirs(a.cache, exist_ok=True)

    todo, results = [], {}
    for path, e in entries.items():
        e = dict(e, build=build)
        obj = object_of(e)
        key = None
        if a.cache and obj in deps:
            key = cache_key(e, deps[obj], top, build, salt, hasher)
            kept = os.path.join(a.cache, key)
            if os.path.exists(kept):
                with open(kept) as f:
                    results[path] = json.load(f)
                os.utime(kept)
                continue
        todo.append((path, e, key))

    started = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        running = {pool.submit(check, a.tidy, e, top): (path, key) for path, e, key in todo}
        for done in concurrent.futures.as_completed(running):
            path, key = running[done]
            results[path] = done.result()
            failed = any("clang-tidy failed" in x for x in results[path])
            if key and not failed:
                kept = os.path.join(a.cache, key)
                with open(kept + ".tmp", "w") as f:
                    json.dump(results[path], f)
                os.replace(kept + ".tmp", kept)

    if a.cache:
        # Results not used for a month belong to sources long gone.
        old = time.time() - 30 * 86400
        for name in os.listdir(a.cache):
            p = os.path.join(a.cache, name)
            if os.path.getmtime(p) < old:
                os.remove(p)

    def place(finding):
        m = DIAGNOSTIC.match(finding)
        return (m.group("file"), int(m.group("line")), int(m.group("col"))) if m else (finding, 0, 0)

    first = {}
    for found in results.values():
        for f in found:
            first.setdefault(f.split("\n", 1)[0], f)
    unique = sorted(first.values(), key=place)
    for f in unique:
        print(f)
    print("check-style: clang-tidy checked %d of %d sources in %.0f s (%d kept from earlier runs): %d finding%s" %
          (len(todo), len(entries), time.monotonic() - started, len(entries) - len(todo), len(unique),
           "" if len(unique) == 1 else "s"), file=sys.stderr)
    return 1 if unique else 0


if __name__ == "__main__":
    sys.exit(main())
