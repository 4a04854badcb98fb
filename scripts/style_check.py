#!/usr/bin/env python3
"""Checks the tree's style in parallel: clang-format (dry run) over the tracked C and C++ files and
clang-tidy over the sources of a native build's compilation database (all but the tests').

Each file's result is kept in a cache keyed by everything that decides it: the tool's version and
configuration and the file's contents; for clang-tidy also the compile command and the contents of
every header the build's dependency record lists for the source. A file whose key is cached is not
checked again. Paths in the keys and in the kept results are relative to the tree, so clones at
other places share the results.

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
SOURCES = ["*.c", "*.cc", "*.cpp", "*.cxx", "*.h", "*.hh", "*.hpp", "*.inl"]
FAILED = "check-style: failed"


def parse_args():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--top", required=True)
    p.add_argument("--build", required=True, help="the native build folder, built beforehand")
    p.add_argument("--format", default="clang-format")
    p.add_argument("--tidy", default="clang-tidy")
    p.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    p.add_argument("--cache", help="folder of kept results (none: check every file)")
    return p.parse_args()


def under(path, folder):
    return path == folder or path.startswith(folder + os.sep)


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
        path = os.path.normpath(os.path.join(top, m.group("file")))
        if under(path, top):
            path = os.path.relpath(path, top)
        return path + line[len(m.group("file")):]

    return ["\n".join(tree_relative(line) for line in b) for b in blocks]


def file_of(finding):
    m = DIAGNOSTIC.match(finding)
    return m.group("file") if m else None


class Cache:
    """Results by key, one small file each; a missing folder keeps nothing."""

    def __init__(self, folder):
        self.folder = folder
        if folder:
            os.makedirs(folder, exist_ok=True)

    def get(self, key):
        if not self.folder or key is None:
            return None
        path = os.path.join(self.folder, key)
        try:
            with open(path) as f:
                found = json.load(f)
            os.utime(path)
            return found
        except (OSError, ValueError):
            return None

    def put(self, key, found):
        if not self.folder or key is None or any(FAILED in f for f in found):
            return
        path = os.path.join(self.folder, key)
        scratch = "%s.%d.tmp" % (path, os.getpid())
        with open(scratch, "w") as f:
            json.dump(found, f)
        os.replace(scratch, path)

    def prune(self):
        # Results not used for a month belong to files long changed.
        if not self.folder:
            return
        old = time.time() - 30 * 86400
        for name in os.listdir(self.folder):
            path = os.path.join(self.folder, name)
            try:
                if os.path.getmtime(path) < old:
                    os.remove(path)
            except OSError:
                pass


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

    def text(self, path, change):
        """The digest of a text file's contents after change(contents)."""
        try:
            with open(path) as f:
                contents = change(f.read())
        except OSError:
            contents = "missing"
        return hashlib.sha256(contents.encode()).hexdigest()


def tool_salt(tool, config):
    version = subprocess.run([tool, "--version"], capture_output=True, text=True).stdout
    with open(config, "rb") as f:
        return hashlib.sha256(version.encode() + b"\0" + f.read()).hexdigest()


def run_all(jobs, work, check):
    """Runs check(item) for every (key, item) of work in parallel; yields (key, item, findings)."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        running = {pool.submit(check, item): (key, item) for key, item in work}
        for done in concurrent.futures.as_completed(running):
            key, item = running[done]
            yield key, item, done.result()


# ---- clang-format ----


def format_files(top, jobs, tool, cache, hasher):
    files = subprocess.run(["git", "ls-files", "-z", "--"] + SOURCES, capture_output=True, text=True, cwd=top,
                           check=True).stdout.split("\0")
    files = [f for f in files if f]
    salt = tool_salt(tool, os.path.join(top, ".clang-format"))
    results, todo = {}, []
    for f in files:
        key = "format-" + hashlib.sha256((salt + f + hasher.file(os.path.join(top, f))).encode()).hexdigest()
        kept = cache.get(key)
        if kept is None:
            todo.append((key, f))
        else:
            results[f] = kept

    def check(batch):
        run = subprocess.run([tool, "--dry-run", "--Werror"] + batch, capture_output=True, text=True, cwd=top)
        found = findings(run.stderr, top)
        if run.returncode != 0 and not found:
            found = ["%s: %s (%s, status %d)\n%s" % (batch[0], FAILED, tool, run.returncode, run.stderr)]
        return found

    # A batch per call, so as not to start the tool once per file; the results are kept per file.
    batches = [todo[i:i + 20] for i in range(0, len(todo), 20)]
    for n, _, found in run_all(jobs, [(n, [f for _, f in b]) for n, b in enumerate(batches)], check):
        for key, f in batches[n]:
            results[f] = [x for x in found if file_of(x) == f]
            cache.put(key, results[f])
        results[batches[n][0][1]] += [x for x in found if FAILED in x]
    return results, len(todo), len(files)


# ---- clang-tidy ----


UNITY_FILE = re.compile(r"/Unity/unity_\d+_(c|cxx)\.(c|cxx)$")
UNITY_INCLUDE = re.compile(r'^#include "(?P<path>[^"]+)"', re.M)


def tidy_sources(top, build):
    """The compile entries of the tree's own sources (the first one built of each), by the file
    clang-tidy is given, with the sources it holds: a source compiled alone, or a unity batch of
    several (clang-tidy then reads their shared headers once). Test programs are left to the
    compiler's warnings: checking them took two thirds of clang-tidy's time, for findings in code
    that does not ship."""
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)

    def own(path):
        return under(path, top) and not under(path, os.path.join(top, "build")) and "/tests/" not in path

    units, seen = {}, set()
    for e in entries:
        path = os.path.normpath(os.path.join(e["directory"], e["file"]))
        if UNITY_FILE.search(path):
            try:
                with open(path) as f:
                    held = [os.path.normpath(m.group("path")) for m in UNITY_INCLUDE.finditer(f.read())]
            except OSError:
                held = []
            held = [h for h in held if own(h) and h not in seen]
        else:
            held = [path] if own(path) and path not in seen else []
        if held:
            seen.update(held)
            units[path] = (e, held)
    return units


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


def tree_free(text, top, build):
    return text.replace(build + os.sep, "@BUILD@/").replace(top + os.sep, "")


def tidy_files(top, build, jobs, tool, cache, hasher):
    units = tidy_sources(top, build)
    salt = tool_salt(tool, os.path.join(top, ".clang-tidy"))
    deps = dependencies(build)
    results, todo = {}, []
    for path, (e, _) in units.items():
        key = None
        obj = object_of(e)
        if obj in deps:
            h = hashlib.sha256(salt.encode())
            h.update(tree_free(e.get("command") or " ".join(e["arguments"]), top, build).encode())
            for d in sorted(deps[obj]):
                # A batch names its sources by their paths: the key takes its text without the tree's.
                digest = hasher.text(d, lambda t: tree_free(t, top, build)) if UNITY_FILE.search(d) else hasher.file(d)
                h.update(tree_free(d, top, build).encode() + b"\0" + digest.encode())
            key = "tidy-" + h.hexdigest()
        kept = cache.get(key)
        if kept is None:
            todo.append((key, path))
        else:
            results[path] = kept

    def check(path):
        run = subprocess.run([tool, "-p", build, "--quiet", "--extra-arg=-Wno-unknown-warning-option", path],
                             capture_output=True, text=True, cwd=top)
        # A batch's own lines (its includes of the sources) are the build's, not the tree's.
        found = [x for x in findings(run.stdout, top) if not under(os.path.join(top, file_of(x) or ""), build)]
        if run.returncode != 0 and not found:
            found = ["%s: %s (%s, status %d)\n%s%s" % (os.path.relpath(path, top), FAILED, tool, run.returncode,
                                                       run.stdout, run.stderr)]
        return found

    for key, path, found in run_all(jobs, todo, check):
        results[path] = found
        cache.put(key, found)
    checked = sum(len(units[path][1]) for _, path in todo)
    return results, checked, sum(len(held) for _, held in units.values())


def main():
    a = parse_args()
    top = os.path.realpath(a.top)
    build = os.path.realpath(os.path.join(top, a.build))
    cache = Cache(a.cache)
    hasher = Hasher()

    started = time.monotonic()
    formatted, format_checked, format_all = format_files(top, a.jobs, a.format, cache, hasher)
    format_time = time.monotonic() - started
    tidied, tidy_checked, tidy_all = tidy_files(top, build, a.jobs, a.tidy, cache, hasher)
    tidy_time = time.monotonic() - started - format_time
    cache.prune()

    def place(finding):
        m = DIAGNOSTIC.match(finding)
        return (m.group("file"), int(m.group("line")), int(m.group("col"))) if m else (finding, 0, 0)

    def unique(results):
        first = {}
        for found in results.values():
            for f in found:
                first.setdefault(f.split("\n", 1)[0], f)
        return sorted(first.values(), key=place)

    format_found, tidy_found = unique(formatted), unique(tidied)
    for f in format_found + tidy_found:
        print(f)
    for name, found, checked, total, seconds in (("clang-format", format_found, format_checked, format_all,
                                                  format_time), ("clang-tidy", tidy_found, tidy_checked, tidy_all,
                                                                 tidy_time)):
        print("check-style: %s checked %d of %d files in %.0f s (the rest kept from earlier runs): %d finding%s" %
              (name, checked, total, seconds, len(found), "" if len(found) == 1 else "s"), file=sys.stderr)
    if format_found:
        print("check-style: run %s -i on the files above to format them" % a.format, file=sys.stderr)
    return 1 if format_found or tidy_found else 0


if __name__ == "__main__":
    sys.exit(main())
