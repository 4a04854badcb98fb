#!/usr/bin/env python3
"""Runs a test program that writes training plans into a folder of ours, then reads them as
another program would: UTF-8 with a byte-order mark, CR LF line ends, the keys in their order.

    check_written_plans.py <program> [arguments...]

The program learns the folder (a Windows path under Wine) from VELKORA_PLAN_DIR, takes it as the
shared application-data folder and writes into its "Velkora" data folder.
"""
import os
import subprocess
import sys
import tempfile

PLAN_KEYS = ["Name", "PlanType", "LayoutFile", "TrapLayoutType", "Yardage", "NumStands", "StandAngle"]
EXERCISE_KEYS = ["Name", "ExerciseType", "LayoutFile", "Stand", "TargetSpeed", "MinReleaseDelay",
                 "MaxReleaseDelay", "WindDirectionMin", "WindDirectionMax", "WindSpeedMin", "WindSpeedMax",
                 "CentreLine", "TrapAngle", "IntermediateHeight", "MinimumHeight", "MaximumHeight",
                 "EnablePointingAccuracy", "PointingAccuracy", "MinHitDistance", "MaxHitDistance", "FixedAngles",
                 "FixedAnglesSelected", "NumTargets", "BarrelLength", "Gauge"]


def check(path, email):
    data = open(path, "rb").read()
    assert data.startswith(b"\xef\xbb\xbf"), f"{path}: no byte-order mark"
    text = data[3:].decode("utf-8")
    assert "\n" not in text.replace("\r\n", ""), f"{path}: a line end that is not CR LF"
    lines = text.split("\r\n")
    assert lines[0] == "" and lines[-1] == "", f"{path}: the first line or the end"
    keys = [line.split(":", 1)[0] for line in lines[1:8]]
    assert keys == PLAN_KEYS, f"{path}: plan keys {keys}"
    assert lines[1] == "Name: Trap \u00e9cole" or lines[1] == "Name: Trap \u00e9cole (1)", lines[1]
    rest = lines[8:]
    if email:
        assert rest[:4] == ["Email: coach@example.org", "-- Guidance", "Two drills.", "-- Exercise"], rest[:4]
        rest = rest[3:]
    blocks = "\r\n".join(rest).split("-- Exercise\r\n")[1:]
    assert len(blocks) == 2, f"{path}: {len(blocks)} exercises"
    for block in blocks:
        keys = [line.split(":", 1)[0] for line in block.split("\r\n")[1:26]]
        assert keys == EXERCISE_KEYS, f"{path}: exercise keys {keys}"
        assert "\r\nCentreLine: -8.5000\r\n" in block or "\r\nCentreLine: 8.5000\r\n" in block


def main():
    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ)
        env["VELKORA_PLAN_DIR"] = "Z:" + folder.replace("/", "\\")
        result = subprocess.run(sys.argv[1:], env=env)
        if result.returncode != 0:
            return result.returncode
        folder = os.path.join(folder, "Velkora")  # the program's data folder below it
        check(os.path.join(folder, "Trap \u00e9cole.vkx"), email=False)
        check(os.path.join(folder, "exported.vkx"), email=True)
        check(os.path.join(folder, "IMP532024-1.vkx"), email=True)
        print("check_written_plans: the three plans read as UTF-8 with a byte-order mark, CR LF lines, keys in order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
