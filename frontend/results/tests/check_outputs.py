#!/usr/bin/env python3
"""Runs the results output's Windows test program and checks what it wrote.

    check_outputs.py [emulator...] <program> [arguments...]

Makes a folder with the test's pictures (an RGB PNG, a JPEG and a grey PNG, by ImageMagick) and
names it to the program as VELKORA_OUTPUT_DIR (a Windows path). Once the program has ended with
success, every PDF it left there must pass qpdf --check and give its texts to pdftotext (a file
"<name>.pdf.txt" beside it lists the texts each must hold, one a line), and every PostScript
file "<name>.ps" must be read by Ghostscript: its texts as "<name>.ps.txt" lists them, and a
picture of its first page at "<name>.png" whose kill mark is green (unless "<name>.ps.plain" says
its pages hold no score marks).
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile


def run(command):
    return subprocess.run(command, capture_output=True, text=True, errors="replace")


def expected_texts(path):
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f if line.strip()]


def check_pdf(pdf, faults):
    checked = run(["qpdf", "--check", pdf])
    if checked.returncode != 0 or "No syntax or stream encoding errors" not in checked.stdout:
        faults.append("%s: qpdf: %s%s" % (pdf, checked.stdout[-400:], checked.stderr[-400:]))
    text = run(["pdftotext", "-enc", "UTF-8", pdf, "-"]).stdout
    if os.path.exists(pdf + ".txt"):
        for want in expected_texts(pdf + ".txt"):
            if want not in text:
                faults.append("%s: no text %r in %r" % (pdf, want, text[:400]))
    images = os.path.splitext(pdf)[0] + ".images"
    if os.path.exists(images):
        listed = run(["pdfimages", "-list", pdf]).stdout
        for want in expected_texts(images):
            if want not in listed:
                faults.append("%s: no image %r in\n%s" % (pdf, want, listed))
    run(["pdftoppm", "-r", "60", "-png", "-f", "1", "-l", "1", "-singlefile", pdf, os.path.splitext(pdf)[0] + "-pdf"])


def check_ps(ps, faults):
    base = os.path.splitext(ps)[0]
    text = run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=txtwrite", "-sOutputFile=-", ps]).stdout
    text = text.replace("\xa0", " ")
    for want in expected_texts(ps + ".txt") if os.path.exists(ps + ".txt") else []:
        if want not in text:
            faults.append("%s: no text %r in %r" % (ps, want, text[:400]))
    png = base + ".png"
    run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=png16m", "-r60", "-dFirstPage=1", "-dLastPage=1",
         "-sOutputFile=" + png, ps])
    if not os.path.exists(png):
        faults.append("%s: Ghostscript drew no page" % ps)
        return
    if os.path.exists(ps + ".plain"):
        return
    # The kill mark's fill: green 192 with blue 24 (or near it, as the driver's colours go).
    listed = run(["convert", png, "-fuzz", "12%", "-fill", "white", "+opaque", "rgb(0,192,24)", "-format", "%[fx:mean]",
                  "info:"]).stdout
    try:
        share = 1.0 - float(listed)
    except ValueError:
        share = 0.0
    if share <= 0.0:
        faults.append("%s: no green kill mark on the page" % ps)


def main():
    keep = os.environ.get("VELKORA_KEEP_OUTPUTS")
    folder = keep or tempfile.mkdtemp(prefix="vk_results_")
    os.makedirs(folder, exist_ok=True)
    for old in glob.glob(os.path.join(folder, "*")):
        if os.path.isfile(old):
            os.remove(old)
    run(["convert", "-size", "40x20", "xc:rgb(200,30,40)", os.path.join(folder, "rgb.png")])
    run(["convert", "-size", "30x30", "gradient:blue-yellow", os.path.join(folder, "photo.jpg")])
    run(["convert", "-size", "16x16", "gradient:", "-colorspace", "Gray", "-type", "Grayscale", "-define",
         "png:color-type=0", os.path.join(folder, "grey.png")])
    env = dict(os.environ)
    env["VELKORA_OUTPUT_DIR"] = "Z:" + folder.replace("/", "\\") + "\\"
    status = subprocess.call(sys.argv[1:], env=env)
    if status != 0:
        return status
    faults = []
    pdfs = sorted(glob.glob(os.path.join(folder, "*.pdf")))
    if not pdfs:
        faults.append("no PDF was written")
    for pdf in pdfs:
        check_pdf(pdf, faults)
    for ps in sorted(glob.glob(os.path.join(folder, "*.ps"))):
        check_ps(ps, faults)
    for fault in faults:
        print("check_outputs: " + fault)
    if not keep:
        shutil.rmtree(folder, ignore_errors=True)
    else:
        print("check_outputs: the outputs are in " + folder)
    return 1 if faults else 0


sys.exit(main())
