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
    found = []
    for _line, what in check.scan("case.h", code):
        found.append(what[: -len(" is a public data member")] if what.endswith(" is a public data member") else what)
    return found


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
        ("a struct holding a lock is state",
         "struct State {\n  int count = 0;\n  mutable std::mutex lock;\n};\n", ["State::count", "State::lock"]),
        ("a struct holding a member of a class that cannot be copied is state",
         "class Flag {\n public:\n  Flag(const Flag&) = delete;\n  Flag& operator=(const Flag&) = delete;\n"
         " private:\n  bool on = false;\n};\nstruct State {\n  Flag running;\n  int mode = 0;\n};\n",
         ["State::running", "State::mode"]),
        ("a struct holding such a struct is state too",
         "struct Inner {\n  std::atomic<int> n{0};\n};\nstruct Outer {\n  Inner inner;\n  int mode = 0;\n};\n",
         ["Inner::n", "Outer::inner", "Outer::mode"]),
        ("a record pointing at what cannot be copied stays a record",
         "struct Ports {\n  std::mutex* lock = nullptr;\n  Window& window;\n};\n", []),
        ("an accessor handing out a part's state by reference",
         "struct RunState {\n  bool pending = false;\n};\nclass Frame {\n public:\n  virtual RunState& Run() = 0;\n"
         "  const RunState& Read() const { return m_run; }\n private:\n  RunState& Mine() { return m_run; }\n"
         "  RunState m_run;\n};\n", ["Frame::Run() hands out RunState", "Frame::Mine() hands out RunState"]),
        ("an accessor handing out state by pointer",
         "struct Shot {\n  int trap = 0;\n};\nclass Part {\n public:\n  Shot* Kept(int view);\n};\n",
         ["Part::Kept() hands out Shot"]),
        ("an accessor handing out a part, whose data is private",
         "class Walk {\n public:\n  void Stop();\n private:\n  bool running = false;\n};\nclass Frame {\n public:\n"
         "  Walk& WalkPart() { return m_walk; }\n  Frame& operator=(const Frame&) = delete;\n private:\n  Walk m_walk;\n};\n",
         []),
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
