#!/usr/bin/env python3
"""The public-members check: which declarations it names, and which records it leaves open."""
import importlib.util
import os
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("check_public_members", os.path.join(HERE, "..", "check_public_members.py"))
check = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check)


def named(code):
    return [what for _line, what in check.scan("case.h", code)]


class Declarations(unittest.TestCase):
    CASES = [
        ("a class's public field", "class Part {\n public:\n  void Run();\n  int count = 0;\n};\n", ["Part::count"]),
        ("a class's private field", "class Part {\n public:\n  void Run();\n private:\n  int count = 0;\n};\n", []),
        ("a class's fields are private by default", "class Part {\n  int count = 0;\n public:\n  void Run();\n};\n", []),
        ("a struct with a changing function", "struct Part {\n  void Run();\n  bool on = false;\n};\n", ["Part::on"]),
        ("a plain record", "struct Box {\n  int left = 0, top = 0;\n};\n", []),
        ("a record with const functions and operators",
         "struct Box {\n  int left = 0;\n  int Width() const { return left; }\n"
         "  bool operator==(const Box& o) const { return left == o.left; }\n};\n", []),
        ("a bundle of ports", "struct Ports {\n  Window& window;\n  Clock& clock;\n};\n", []),
        ("a struct that cannot be copied is state",
         "struct State {\n  State();\n  State(const State&) = delete;\n  State& operator=(const State&) = delete;\n"
         "  int mode = 0;\n};\n", ["State::mode"]),
        ("a public reference of a class", "class Frame {\n public:\n  void Run();\n  Run& run = m_run;\n};\n",
         ["Frame::run"]),
        ("a brace-initialised field", "class Part {\n public:\n  void Run();\n  Helper helper{1, 2};\n};\n",
         ["Part::helper"]),
        ("a field after a nested record", "class Part {\n public:\n  void Run();\n  struct Gate {\n"
         "    int a = 0;\n  } gate;\n};\n", ["Part::gate"]),
        ("static members and types", "class Part {\n public:\n  void Run();\n  static int made;\n"
         "  using Id = int;\n  enum Kind { kOne, kTwo };\n  static constexpr int kMost = 3;\n};\n", []),
        ("a function pointer field", "class Part {\n public:\n  void Run();\n  void (*done)(int);\n};\n",
         ["Part::done"]),
        ("a function taking a function pointer",
         "class Part {\n public:\n  int Status(std::string (*text)(const CString&));\n};\n", []),
        ("a std::function field", "class Part {\n public:\n  void Run();\n  std::function<int(int)> hook;\n};\n",
         ["Part::hook"]),
        ("an inline body with a brace initialiser",
         "class Part {\n public:\n  Part() : a{1}, b(2) { Start(); }\n  void Run() { int x{0}; (void)x; }\n"
         " private:\n  int a, b;\n};\n", []),
        ("comments and strings do not count",
         "class Part {\n public:\n  // int hidden = 0;\n  void Run() { auto s = \"int x = 0;\"; }\n};\n", []),
    ]

    def test_cases(self):
        for name, code, expected in self.CASES:
            with self.subTest(name):
                self.assertEqual(named(code), expected)


if __name__ == "__main__":
    unittest.main()
