#!/usr/bin/env python3
"""The sounds the front-end plays by name come from one table, frontend/foundation/played_sounds.h,
which the install test checks entry by entry against an installed system: a ".wav" name written
anywhere else in the front-end's program code would be played without ever being looked for.
Prints each such literal and exits non-zero when there is one.

Texts that name no sound of their own (a format that makes a name, the files a layout or the user
chooses) have no ".wav" literal; the few that do and are not played are listed in NOT_PLAYED with
the reason.

    scripts/check_sound_names.py [--top folder]
"""
import argparse
import os
import re
import sys

TABLE = os.path.join("frontend", "foundation", "played_sounds.h")
NOT_PLAYED = {
    # Checked for at start-up among the install folder's required files, never played.
    "vksound.wav": "a required install file",
}
SKIPPED_FOLDERS = ("tests", "fuzz", "bench", "tools")
# Comments, character literals and string literals in the order they stand, so that a quote inside
# a comment or "//" inside a string is taken as what it is; a string's text is group 1.
TOKENS = re.compile(r'//[^\n]*|/\*.*?\*/|\'(?:[^\'\\\n]|\\.)*\'|(?:L|u8|u|U)?"((?:[^"\\\n]|\\.)*)"', re.S)


def findings(top):
    found = []
    root = os.path.join(top, "frontend")
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED_FOLDERS)
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, top)
            if relative == TABLE:
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                code = f.read()
            for m in TOKENS.finditer(code):
                text = m.group(1)
                # Formats ("%d.wav") make names, they name none.
                if text is None or not text.lower().endswith(".wav") or "%" in text or \
                        text.rsplit("\\", 1)[-1] in NOT_PLAYED:
                    continue
                line = code.count("\n", 0, m.start()) + 1
                found.append("%s:%d: the sound %s is not named from %s" % (relative, line, m.group(0), TABLE))
    return found


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--top", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = p.parse_args()
    found = findings(os.path.abspath(args.top))
    for f in found:
        print(f)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
