#!/usr/bin/env python3
"""Writes the stand-in engine library's source and its export lists.

    make_standin.py <output folder> <vkgraph_entries.h> <engine headers...>

Every entry of VKGRAPH_ENTRIES becomes an export of the stand-in with the declaration's own
parameters (so the compiler checks it against vkgraph.h); it records its name and arguments and
answers what the test scripted (standin_log.h). Each variant's .def file lists the exports it
keeps: "full" all of them (VKSimSaveMemory by ordinal 211 only), "norenderex" all but
VKRenderEx, "nosimtarget" all but VKSimTarget, "required" only the entries the binding requires.
"""
import os
import re
import sys

out, entries_header, *headers = sys.argv[1:]

entries = []  # (name, required)
for m in re.finditer(r"X\((VK\w+),\s*\w+,\s*(\d),\s*\w\)", open(entries_header).read()):
    entries.append((m.group(1), m.group(2) == "1"))
if len(entries) != 111:
    sys.exit("make_standin.py: %d entries found, 111 expected" % len(entries))

declarations = {}
for header in headers:
    text = open(header).read()
    for m in re.finditer(r"(\w+)\s+VKAPI\s+(VK\w+)\s*\(([^;{]*?)\)\s*;", text, re.S):
        declarations[m.group(2)] = (m.group(1), " ".join(m.group(3).split()))

lines = [
    "// Written by make_standin.py: the stand-in engine library's exports.",
    '#include "standin_log.h"',
    '#include "vkgraph.h"',
    "",
]
for name, _ in entries:
    if name not in declarations:
        sys.exit("make_standin.py: %s is not declared in the engine's headers" % name)
    result, params = declarations[name]
    typed, args = [], []
    if params and params != "void":
        for i, p in enumerate(params.split(",")):
            words = p.strip().split()
            # The declaration's own name of the parameter is dropped; a lone type keeps all words.
            if len(words) > 1 and re.fullmatch(r"\w+", words[-1]):
                words = words[:-1]
            typed.append("%s p%d" % (" ".join(words), i))
            args.append("p%d" % i)
    lines.append('extern "C" %s VKAPI %s(%s) {' % (result, name, ", ".join(typed)))
    lines.append('  StandInCall call("%s");' % name)
    for a in args:
        lines.append("  call.Arg(%s);" % a)
    lines.append("  return static_cast<%s>(call.Answer());" % result)
    lines.append("}")
open(os.path.join(out, "standin_vkgraph.cpp"), "w").write("\n".join(lines) + "\n")

variants = {
    "full": lambda n, r: True,
    "norenderex": lambda n, r: n != "VKRenderEx",
    "nosimtarget": lambda n, r: n != "VKSimTarget",
    "required": lambda n, r: r,
}
for variant, keep in variants.items():
    exports = ["EXPORTS", "  StandInLog", "  StandInClear", "  StandInAnswer"]
    for name, required in entries:
        if not keep(name, required):
            continue
        exports.append("  VKSimSaveMemory @211 NONAME" if name == "VKSimSaveMemory" else "  " + name)
    open(os.path.join(out, "standin_%s.def" % variant), "w").write("\n".join(exports) + "\n")
