#!/usr/bin/env python3
"""The ThreadSanitizer tree builds some test programs from a few of their files (vk_add_tsan_test):
every case that the program's filter in scripts/tsan.sh picks from the whole program must be in
those files, or a new case in another file would never run under ThreadSanitizer. Reads the cases'
names from the sources (TEST, TEST_F, TEST_P), prints each case the smaller program lacks and exits
non-zero when there is one, or when scripts/tsan.sh does not run the program.

    scripts/check_tsan_cases.py --tsan scripts/tsan.sh --program <name> --whole <file>... --only <file>...
"""
import argparse
import fnmatch
import os
import re
import shlex
import sys

CASE = re.compile(r"^\s*TEST(?:_F|_P)?\(\s*(\w+)\s*,\s*(\w+)\s*\)", re.MULTILINE)


def cases(paths):
    found = set()
    for path in paths:
        with open(path, encoding="utf-8") as source:
            found.update(f"{suite}.{name}" for suite, name in CASE.findall(source.read()))
    return found


def program_filter(tsan_script, program):
    """The --gtest_filter that scripts/tsan.sh gives the program ("*" without one), None if it
    does not run it."""
    with open(tsan_script, encoding="utf-8") as script:
        text = script.read()
    listed = re.search(r"^programs=\((.*?)^\)", text, re.MULTILINE | re.DOTALL)
    for line in listed.group(1).splitlines():
        words = shlex.split(line, comments=True)
        if not words:
            continue
        words = words[0].split()
        if words[0].split("*")[-1] != program:
            continue
        for word in words[1:]:
            if word.startswith("--gtest_filter="):
                return word[len("--gtest_filter="):]
        return "*"
    return None


def matches(name, gtest_filter):
    positive, _, negative = gtest_filter.partition("-")
    if not any(fnmatch.fnmatchcase(name, p) for p in (positive or "*").split(":")):
        return False
    return not any(fnmatch.fnmatchcase(name, p) for p in negative.split(":") if p)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tsan", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--whole", nargs="+", required=True)
    parser.add_argument("--only", nargs="+", required=True)
    args = parser.parse_args()
    gtest_filter = program_filter(args.tsan, args.program)
    if gtest_filter is None:
        print(f"{args.tsan} does not run {args.program}")
        return 1
    whole = {os.path.realpath(p) for p in args.whole}
    only = {os.path.realpath(p) for p in args.only}
    failed = 0
    for path in sorted(only - whole):
        print(f"{args.program}: {path} is not a file of the whole program")
        failed = 1
    picked = {name for name in cases(whole) if matches(name, gtest_filter)}
    if not picked:
        print(f"{args.program}: the filter {gtest_filter} picks no case of the whole program")
        failed = 1
    for name in sorted(picked - cases(only)):
        print(f"{args.program}: {name} is picked by {gtest_filter} but is not in its files")
        failed = 1
    return failed


if __name__ == "__main__":
    sys.exit(main())
