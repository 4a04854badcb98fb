#!/usr/bin/env python3
"""Runs the results output's Windows test program and checks what it wrote.

    check_outputs.py [emulator...] <program> [arguments...]

Makes a folder with the test's pictures (an RGB PNG, a JPEG and a grey PNG, by ImageMagick) and
names it to the program as VELKORA_OUTPUT_DIR (a Windows path). Once the program has ended with
success, every PDF it left there must pass qpdf --check and give its texts to pdftotext (a file
"<name>.pdf.txt" beside it lists the texts each must hold, one a line), and every PostScript
file "<name>.ps" must be read by Ghostscript: its texts as "<name>.ps.txt" lists them, and a
picture of its first page at "<name>.png" whose kill mark is green (unless "<name>.ps.plain" says
its pages hold no score marks). Beside either, "<name>.marks" lists places of its first page (as
fractions of the page's width and height from its top-left corner) that must hold a red mark
("red x y") or none ("clear x y"), and "<name>.ps.pages" the number of pages the PostScript file
must have (its DSC page comments counted). An expectation file whose document is not there fails
the check: the document it is about was never written.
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


def read_ppm(path):
    """(width, height, bytes) of a binary PPM file, or None."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or int(fields[3]) != 255:
        return None
    return int(fields[1]), int(fields[2]), data[at + 1:]


def check_marks(output, ppm, faults):
    """The marks file's places on the page's picture: red within 2 pixels of each "red" place,
    none within 2 pixels of a "clear" one."""
    marks = output + ".marks"
    if not os.path.exists(marks):
        return
    picture = read_ppm(ppm)
    if picture is None:
        faults.append("%s: no picture of its first page" % output)
        return
    width, height, pixels = picture

    def red_near(fx, fy):
        cx, cy = round(fx * width), round(fy * height)
        for y in range(cy - 2, cy + 3):
            for x in range(cx - 2, cx + 3):
                if 0 <= x < width and 0 <= y < height:
                    r, g, b = pixels[3 * (y * width + x):3 * (y * width + x) + 3]
                    if r > 150 and g < 60 and b < 60:
                        return True
        return False

    for line in expected_texts(marks):
        kind, fx, fy = line.split()
        if red_near(float(fx), float(fy)) != (kind == "red"):
            faults.append("%s: %s at %s, %s of the page is not so" % (output, kind, fx, fy))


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
    if os.path.exists(pdf + ".marks"):
        base = os.path.splitext(pdf)[0] + "-pdf-marks"
        run(["pdftoppm", "-r", "72", "-f", "1", "-l", "1", "-singlefile", pdf, base])
        check_marks(pdf, base + ".ppm", faults)


# The expectation files, each "<name><suffix>", and the document each is about: "<name><kind>".
EXPECTATIONS = ((".pdf.txt", ".pdf"), (".pdf.marks", ".pdf"), (".images", ".pdf"), (".ps.txt", ".ps"),
                (".ps.pages", ".ps"), (".ps.plain", ".ps"), (".ps.marks", ".ps"))


def check_expected_documents(folder, faults):
    """Every expectation file's document exists."""
    for suffix, kind in EXPECTATIONS:
        for expectation in sorted(glob.glob(os.path.join(folder, "*" + suffix))):
            document = expectation[:-len(suffix)] + kind
            if not os.path.isfile(document):
                faults.append("%s: %s was expected and not written" % (os.path.basename(expectation),
                                                                       os.path.basename(document)))


def check_folder(folder, faults):
    """What a test program left in the folder: every PDF and PostScript file, and the documents its
    expectation files name."""
    pdfs = sorted(glob.glob(os.path.join(folder, "*.pdf")))
    if not pdfs:
        faults.append("no PDF was written")
    check_expected_documents(folder, faults)
    for pdf in pdfs:
        check_pdf(pdf, faults)
    for ps in sorted(glob.glob(os.path.join(folder, "*.ps"))):
        check_ps(ps, faults)


def count_ps_pages(ps):
    with open(ps, "rb") as f:
        return sum(1 for line in f if line.startswith(b"%%Page:"))


def check_ps(ps, faults):
    base = os.path.splitext(ps)[0]
    if os.path.exists(ps + ".pages"):
        want = int(expected_texts(ps + ".pages")[0])
        pages = count_ps_pages(ps)
        if pages != want:
            faults.append("%s: %d pages, not %d" % (ps, pages, want))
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
    if os.path.exists(ps + ".marks"):
        run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=ppmraw", "-r72", "-dFirstPage=1", "-dLastPage=1",
             "-sOutputFile=" + base + "-ps-marks.ppm", ps])
        check_marks(ps, base + "-ps-marks.ppm", faults)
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
    check_folder(folder, faults)
    for fault in faults:
        print("check_outputs: " + fault)
    if not keep:
        shutil.rmtree(folder, ignore_errors=True)
    else:
        print("check_outputs: the outputs are in " + folder)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
