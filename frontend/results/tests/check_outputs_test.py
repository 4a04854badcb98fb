#!/usr/bin/env python3
"""The Windows tests' output checker (check_outputs.py) fails where a test program left an
expectation without its document, and reads the PostScript files that are there."""
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, "check_outputs.py")
spec = importlib.util.spec_from_file_location("check_outputs", CHECKER)
checker = importlib.util.module_from_spec(spec)
spec.loader.exec_module(checker)

# One page that says "Page 1 of 1", with its DSC page comment.
ONE_PAGE = (b"%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\n"
            b"/Helvetica findfont 14 scalefont setfont 72 700 moveto (Page 1 of 1) show showpage\n%%EOF\n")

# A stand-in for a Windows test program: writes the files named on its command line into the folder
# the checker names (a Windows path on drive Z:), each "name=text".
WRITER = r"""
import os, sys
folder = os.environ["VELKORA_OUTPUT_DIR"][2:].replace("\\", "/")
for item in sys.argv[1:]:
    name, text = item.split("=", 1)
    with open(os.path.join(folder, name), "w") as f:
        f.write(text)
"""


class Outputs(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()

    def write(self, name, data):
        with open(os.path.join(self.folder.name, name), "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode())

    def missing(self):
        faults = []
        checker.check_expected_documents(self.folder.name, faults)
        return faults

    def test_an_expectation_without_its_document_fails(self):
        cases = [
            # (expectation file, the document it names)
            ("page2.ps.pages", "page2.ps"),
            ("card.ps.txt", "card.ps"),
            ("card.ps.plain", "card.ps"),
            ("card.ps.marks", "card.ps"),
            ("stats.pdf.txt", "stats.pdf"),
            ("stats.pdf.marks", "stats.pdf"),
            ("stats.images", "stats.pdf"),
        ]
        for expectation, document in cases:
            with self.subTest(expectation):
                self.write(expectation, "1\n")
                faults = self.missing()
                self.assertEqual(len(faults), 1, faults)
                self.assertIn(document + " was expected and not written", faults[0])
                self.write(document, b"")
                self.assertEqual(self.missing(), [])
                os.remove(os.path.join(self.folder.name, expectation))
                os.remove(os.path.join(self.folder.name, document))

    def test_a_postscript_file_is_read_for_its_pages_and_texts(self):
        self.write("page2.ps", ONE_PAGE)
        self.write("page2.ps.plain", "no score marks\n")
        cases = [
            # (pages expected, text expected, faults)
            ("1\n", "Page 1 of 1\n", 0),
            ("2\n", "Page 1 of 1\n", 1),
            ("1\n", "Page 2 of 2\n", 1),
        ]
        for pages, text, count in cases:
            with self.subTest(pages=pages, text=text):
                self.write("page2.ps.pages", pages)
                self.write("page2.ps.txt", text)
                faults = []
                checker.check_ps(os.path.join(self.folder.name, "page2.ps"), faults)
                self.assertEqual(len(faults), count, faults)

    def test_the_runner_fails_a_program_that_printed_nothing(self):
        # The program ends with success, having written only what it expected to print.
        run = subprocess.run([sys.executable, "-B", CHECKER, sys.executable, "-c", WRITER, "page2.ps.pages=1\n",
                              "page2.ps.txt=Page 1 of 1\n"], capture_output=True, text=True)
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertIn("page2.ps.pages: page2.ps was expected and not written", run.stdout)
        self.assertIn("page2.ps.txt: page2.ps was expected and not written", run.stdout)


if __name__ == "__main__":
    unittest.main()
