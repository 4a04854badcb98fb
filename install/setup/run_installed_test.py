#!/usr/bin/env python3
"""The system as a user gets it: VelkoraSetup.exe /S into the Program Files of a Wine prefix that
nothing ran in before, then VK2 started from the folder the installer made, on the emulated unit
(its driver library where a driver package puts it, in the system folder, and nothing else added),
shot by the scripted shooter, and its score card saved as a PDF for a shooter named with letters
outside Latin-1. The PDF must hold the name as text in an embedded subset of the shipped font.

Before VK2 runs, every sound the front-end plays by name (its table of them,
frontend/foundation/played_sounds.h, and the spoken numbers) is found in the installed folder as
VK2 finds it: VK2's engine binding with the installed VKGraph.dll (bin/installed_sounds.exe, which
plays the table's entries) must get the engine's answer 0 for each, without a voice set and with
each set "Sound\\voice.ini" lists, whose own files must be found in its folder.

    run_installed_test.py <source folder> <the build's bin folder>

The prefix is a copy of the prefix "fresh" (scripts/wineenv.sh keeps it when it makes the project's
prefix; made here once when missing) and has an X display of its own. VK2 starts the gun-motion
hub from its folder, on the hub's fixed ports: the whole run holds the hub ports' machine-wide
lock. Each step's time is printed.
"""
import configparser
import fcntl
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

PREFIX = "installed"
TEMPLATE = "fresh"
INSTALL = r"C:\Program Files (x86)\Velkora"
SHOOTER_NAME = "\u0141ucja \u017bak"
# What VK2 reads at its start and for this run, as the installer must have put it there.
INSTALLED = ["VK2.exe", "Textor32.dll", "VKGraph.dll", "Trajex.dll", "VKMotion.exe", "Quillset.exe",
             "Uninstall.exe", "velkora.ccc", "velkora.car", "velkora.cft", "caldefaults.txt",
             "caldefaultsnew.txt", "Messages/vkeng.cmf", "vksound.wav", "shot.wav", "Fonts/DejaVuSans.ttf",
             "Fonts/LICENSE.txt", "Layouts4/demonstration.wdf", "Layouts4/trap-starter.wdf",
             "Layouts4/testplate.wdf", "VKManual/ENG/guide.html", "Images/firmware.png"]
# Never shipped: the unit's firmware, the emulated unit's stand-ins, the repository's own files.
NOT_INSTALLED = ["QentraV4.hex", "ImagerPAS106V4.hex", "FTD2xx.DLL", "simunit", "Scenes/.gitattributes"]

faults = []
steps = []


def step(name, started):
    steps.append((name, time.monotonic() - started))


def run(command, env, cwd=None, timeout=900):
    return subprocess.run(command, env=env, cwd=cwd, timeout=timeout).returncode


def start_xvfb():
    """An Xvfb of this run's own (it picks a free display and says which): (process, ":n")."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    display = b""
    with os.fdopen(read, "rb") as f:
        while not display.endswith(b"\n"):
            block = f.read(1)
            if not block:
                break
            display += block
    return xvfb, ":" + display.decode().strip()


def fresh_prefix(top, env):
    """The prefix of this run: removed and copied again from the template (made when missing)."""
    base = os.path.join(top, "build", "wineprefix")
    template, target = base + "-" + TEMPLATE, base + "-" + PREFIX
    wineenv = os.path.join(top, "scripts", "wineenv.sh")
    if not os.path.exists(os.path.join(template, "system.reg")):
        started = time.monotonic()
        shutil.rmtree(template, ignore_errors=True)
        made = dict(env, VK_WINE_PREFIX=TEMPLATE)
        subprocess.run([wineenv, "init"], env=made, check=True)
        subprocess.run(["bash", "-c", '. "$1"; wineserver -w', "-", wineenv], env=made, check=True)
        step("a new prefix made (once)", started)
    started = time.monotonic()
    subprocess.run([wineenv, "stop"], env=env)
    shutil.rmtree(target, ignore_errors=True)
    # Wine's own programs and libraries (a gigabyte) are shared by hard links, as in the prefixes
    # scripts/wineenv.sh copies: nothing writes them. Every other file is the copy's own.
    subprocess.run(["cp", "-al", template, target], check=True)
    shared = [os.path.join(target, "drive_c", "windows", name) for name in ("system32", "syswow64")]
    for root, dirs, files in os.walk(target):
        if root in shared:
            dirs[:] = []
            continue
        for name in files:
            path = os.path.join(root, name)
            if not os.path.islink(path):
                shutil.copy2(path, path + ".own")
                os.replace(path + ".own", path)
    step("the prefix copied", started)
    return target


def check_installed(folder):
    for name in INSTALLED:
        if not os.path.isfile(os.path.join(folder, name)):
            faults.append("%s was not installed" % name)
    for name in NOT_INSTALLED:
        if os.path.exists(os.path.join(folder, name)):
            faults.append("%s was installed" % name)


def voice_sets(folder):
    """(name, directory) of each voice set "Sound\\voice.ini" lists."""
    ini = configparser.ConfigParser(interpolation=None, allow_no_value=True)
    ini.optionxform = str
    path = os.path.join(folder, "sound", "voice.ini")
    if not os.path.isfile(path):
        faults.append("no Sound\\voice.ini was installed")
        return []
    ini.read(path)
    sets = [(name, ini.get(name, "Directory", fallback="")) for name in ini["Voices"]] if "Voices" in ini else []
    if not sets:
        faults.append("Sound\\voice.ini lists no voice set")
    return sets


def check_sounds(bin_dir, folder, env, wine_run):
    """Each sound of VK2's table played through VK2's binding and the installed engine: the
    engine's answer 0, a sound played by name from the folder VK2 looks in (Sound\\, or the voice
    set's for a file the set holds). The same sounds, and more than none, for every voice."""
    counts = set()
    for voice, directory in [("-", "")] + voice_sets(folder):
        started = time.monotonic()
        run = subprocess.run([wine_run, os.path.join(bin_dir, "installed_sounds.exe"), INSTALL, voice],
                             env=env, capture_output=True, text=True, timeout=600)
        lines = run.stdout.splitlines()
        step("the sounds played by name found (voice %s)" % voice, started)
        if run.returncode != 0:
            faults.append("installed_sounds.exe ended with %d: %s" % (run.returncode, run.stdout + run.stderr))
            continue
        # The program's own lines (Wine may write others before them): the count, then a line a sound.
        first = next((i for i, line in enumerate(lines) if re.match(r"\d+ sounds$", line)), None)
        head = re.match(r"(\d+) sounds$", lines[first]) if first is not None else None
        answers = [line.split("\t") for line in lines[first + 1:] if "\t" in line] if head else []
        if not head or int(head.group(1)) == 0 or int(head.group(1)) != len(answers) or \
                any(len(a) != 4 for a in answers):
            faults.append("installed_sounds.exe (voice %s) did not list its sounds: %r" % (voice, run.stdout))
            continue
        counts.add(len(answers))
        own = os.path.join(folder, "sound", directory)
        in_set = 0
        for answer, place, looked, name in answers:
            if place == "name":
                held = directory and os.path.isfile(os.path.join(own, name))
                in_set += 1 if held else 0
                want = "Sound\\" + (directory + "\\" if held else "")
            else:
                want = name[:name.rfind("\\") + 1]
            if answer != "0" or looked.lower() != want.lower():
                faults.append("%s (voice %s): the engine answered %s for it in %r, not 0 in %r" %
                              (name, voice, answer, looked, want))
        print("%d sounds played by name found (voice %s), %d of them in the set's own folder" %
              (len(answers), voice, in_set))
    if len(counts) > 1:
        faults.append("the voices were given different numbers of sounds: %s" % sorted(counts))


def check_pdf(pdf):
    """The name as text (pdftotext), set in an embedded subset of DejaVu Sans with its Unicode map
    (pdffonts), in a file qpdf finds sound."""
    if not os.path.isfile(pdf):
        faults.append("no PDF was saved")
        return
    checked = subprocess.run(["qpdf", "--check", pdf], capture_output=True, text=True)
    if checked.returncode != 0:
        faults.append("qpdf --check: " + checked.stdout + checked.stderr)
    text = subprocess.run(["pdftotext", "-enc", "UTF-8", pdf, "-"], capture_output=True).stdout.decode("utf-8",
                                                                                                   "replace")
    print("pdftotext: " + " | ".join(line for line in text.splitlines() if line.strip()))
    for wanted in (SHOOTER_NAME, "Score card"):
        if wanted not in text:
            faults.append("the PDF's text lacks %r" % wanted)
    fonts = subprocess.run(["pdffonts", pdf], capture_output=True, text=True).stdout
    print("pdffonts:\n" + fonts)
    subset = [line.split() for line in fonts.splitlines() if "-DejaVuSans" in line]
    # name type... encoding emb sub uni object-number generation
    if not any(f[1] == "TrueType" and f[-5] == "yes" and f[-3] == "yes" for f in subset):
        faults.append("no embedded DejaVu Sans subset with its Unicode map among the PDF's fonts")


def main():
    top, bin_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    wine_run = os.path.join(top, "scripts", "wine-run.sh")
    lock = open(os.path.join(tempfile.gettempdir(), "velkora-vkmotion-discovery.lock"), "a")
    fcntl.flock(lock, fcntl.LOCK_EX)
    xvfb, display = start_xvfb()
    env = dict(os.environ, VK_WINE_PREFIX=PREFIX, DISPLAY=display)
    env["VK_DISPLAY_" + PREFIX] = display
    wineenv = os.path.join(top, "scripts", "wineenv.sh")
    prefix = None
    try:
        prefix = fresh_prefix(top, env)
        started = time.monotonic()
        subprocess.run([wineenv, "server"], env=env, check=True)
        step("its Wine server started", started)

        started = time.monotonic()
        code = run([wine_run, os.path.join(bin_dir, "install", "VelkoraSetup.exe"), "/S"], env)
        step("VelkoraSetup.exe /S", started)
        folder = os.path.join(prefix, "drive_c", "Program Files (x86)", "Velkora")
        if code != 0:
            faults.append("VelkoraSetup.exe /S ended with %d" % code)
        check_installed(folder)
        if faults:
            return 1
        check_sounds(bin_dir, folder, env, wine_run)
        # The emulated unit's driver library where the unit's driver package puts it.
        shutil.copy(os.path.join(bin_dir, "simunit", "FTD2xx.DLL"),
                    os.path.join(prefix, "drive_c", "windows", "syswow64", "FTD2xx.DLL"))

        shots = os.path.join(bin_dir, "vk2test")
        pdf = os.path.join(shots, "installed-score-card.pdf")
        if os.path.exists(pdf):
            os.remove(pdf)
        started = time.monotonic()
        code = run([sys.executable, os.path.join(top, "scripts", "compose-views.py"), shots, wine_run,
                    os.path.join(shots, "vk2_shooter.exe"), "--installed", INSTALL, "Z:" + pdf.replace("/", "\\")],
                   env, cwd=shots)
        step("VK2 installed: started, the layout shot, the card saved, ended", started)
        if code != 0:
            faults.append("the scripted shooter saw something wrong (exit %d)" % code)
        check_pdf(pdf)
    finally:
        started = time.monotonic()
        subprocess.run([wineenv, "stop"], env=env)
        xvfb.terminate()
        xvfb.wait()
        if prefix and not faults:
            shutil.rmtree(prefix, ignore_errors=True)
        step("stopped and removed", started)
        for name, seconds in steps:
            print("  %-64s %6.1f s" % (name, seconds))
        for fault in faults:
            print("install test: " + fault)
        lock.close()
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
