#!/usr/bin/env python3
"""The screenshot composer's request rules: a composer takes only the requests that name it."""
import importlib.util
import os
import tempfile
import types
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("compose_views", os.path.join(HERE, "..", "compose-views.py"))
composer = importlib.util.module_from_spec(spec)
spec.loader.exec_module(composer)

# An X side with no display: a request this composer takes is answered with that problem.
NO_DISPLAY = types.SimpleNamespace(lib=types.SimpleNamespace(XOpenDisplay=lambda _name: None))


class Requests(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.shot = os.path.join(self.folder.name, "view.png")

    def tearDown(self):
        self.folder.cleanup()

    def ask(self, text):
        with open(self.shot + ".views", "w") as f:
            f.write(text)
        composer.compose(NO_DISPLAY, self.shot + ".views")

    def answer(self):
        with open(self.shot + ".composed") as f:
            return f.read()

    def test_each_request_by_whom_it_names(self):
        cases = [
            # (request, answered, what the answer begins with)
            ("composer %s\n1 2 3 4\n" % composer.COMPOSER, True, "no X display"),
            ("composer 1%s\n1 2 3 4\n" % composer.COMPOSER, False, None),
            ("1 2 3 4\n", True, "the request names no composer"),
            ("", True, "the request names no composer"),
        ]
        for request, answered, begins in cases:
            with self.subTest(request=request):
                for leftover in (self.shot + ".composed", self.shot + ".views"):
                    if os.path.exists(leftover):
                        os.unlink(leftover)
                self.ask(request)
                self.assertEqual(os.path.exists(self.shot + ".composed"), answered)
                # A request taken is gone; another composer's is left for it.
                self.assertEqual(os.path.exists(self.shot + ".views"), not answered)
                if answered:
                    self.assertTrue(self.answer().startswith(begins), self.answer())
                    self.assertTrue(self.answer().endswith("\n"))
                self.assertFalse(os.path.exists(self.shot + ".composed.part"))


if __name__ == "__main__":
    unittest.main()
