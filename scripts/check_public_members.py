#!/usr/bin/env python3
"""Checks that the main frame's parts keep their state: no class of frontend/app (outside win/ and
tests/) declares a public non-static data member. A part's data is changed by its own operations;
a public field lets a test put the frame into a state the program never reaches.

Plain value records stay open: a struct whose member functions, if any, cannot change it (const
functions, constructors, operators) is a record handed around by value, such as a form's texts, a
shot's fields or a bundle of ports given to a constructor. A struct that cannot be copied is not
handed around by value, so it keeps its data private too: one that deletes its copy, or one that
holds a lock or a member that cannot be copied (a mutex, a thread, an atomic, a unique_ptr, or a
class of these files that deletes its copy). Anything else, a class or a struct with behaviour,
keeps its data private.

Nor does a part hand its state out: a member function that returns a mutable reference (or
pointer) to a type of these files with public data lets its caller write that data behind the
owner's back. Parts themselves (classes whose data is private) are handed out; their state is not.

Prints each public data member as file:line: Class::member, each such accessor as
file:line: Class::Function() hands out Type, and exits non-zero if there is any.

    scripts/check_public_members.py [--top folder] [file...]
"""
import argparse
import os
import re
import subprocess
import sys

FOLDER = "frontend/app/"
SKIP = (FOLDER + "win/", FOLDER + "tests/")


def strip_code(text):
    """Comments, string and character literals and preprocessor lines blanked, newlines kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(" " * (min(j, n - 1) - i + 1))
            i = j + 1
        elif c == "#" and (i == 0 or text[i - 1] == "\n" or text[:i].rstrip(" \t").endswith("\n")):
            j = i
            while True:
                k = text.find("\n", j)
                if k < 0:
                    k = n
                    break
                if text[k - 1] != "\\":
                    break
                j = k + 1
            out.append(re.sub(r"[^\n]", " ", text[i:k]))
            i = k
        else:
            out.append(c)
            i += 1
    return "".join(out)


class Scope:
    def __init__(self, kind, name, line):
        self.kind = kind  # "class", "struct", "union"
        self.name = name
        self.line = line
        self.access = "private" if kind == "class" else "public"
        self.functions = False  # a member function that may change the object
        self.const_functions = False
        self.no_copy = False  # copying deleted: not a value handed around
        self.references = False
        self.holds_uncopyable = False  # a lock or a member that cannot be copied
        self.public_data = []  # (line, member)
        self.member_types = []  # the type text of each data member
        self.handed_out = []  # (line, function, type): a mutable reference or pointer returned


KEYWORDS = re.compile(r"\b(class|struct|union|enum)\b")
ACCESS = re.compile(r"^\s*(public|private|protected)\s*:")
SKIPPED = re.compile(r"^\s*(using|typedef|friend|static|template|static_assert|enum|class|struct|union|"
                     r"constexpr\s+static|inline\s+static)\b")


def top_level(text, ch):
    """Index of ch outside <>, () and [] in text, or -1."""
    depth = 0
    for i, c in enumerate(text):
        if c in "<([":
            depth += 1
        elif c in ">)]":
            depth = max(0, depth - 1)
        elif c == ch and depth == 0:
            return i
    return -1


def paren_outside_angles(text):
    """True when text has a "(" outside template arguments <...>."""
    depth = 0
    for c in text:
        if c == "<":
            depth += 1
        elif c == ">":
            depth = max(0, depth - 1)
        elif c == "(" and depth == 0:
            return True
    return False


def mutating(head, class_name):
    """False for a function that cannot change its object: a const member function, a constructor
    or destructor of a value."""
    if re.search(r"\)\s*const\b[^()]*$", head):
        return False
    if class_name and re.match(r"^\s*(?:(?:explicit|constexpr|inline)\s+)*~?" + re.escape(class_name) + r"\s*\(", head):
        return False
    return True


# Standard types that cannot be copied: a struct holding one is not a value.
UNCOPYABLE = re.compile(r"\bstd::(mutex|recursive_mutex|timed_mutex|recursive_timed_mutex|shared_mutex|"
                        r"shared_timed_mutex|condition_variable|condition_variable_any|thread|jthread|atomic|"
                        r"atomic_flag|unique_ptr|unique_lock|lock_guard|promise|packaged_task)\b|"
                        r"\b(CRITICAL_SECTION|SRWLOCK)\b")

# A member function's head that returns a mutable reference or pointer: its type and name.
HANDS_OUT = re.compile(r"^\s*(?:(?:virtual|static|inline|constexpr|explicit|friend)\s+)*"
                       r"(?P<type>(?:\w+\s*::\s*)*\w+)\s*(?P<kind>[&*])\s*(?P<name>\w+)\s*\(")


def returned_state(head):
    """(function, type) when the function head returns a non-const reference or pointer to a named
    type, else None."""
    m = HANDS_OUT.match(head)
    if not m or re.search(r"\boperator\b", head):
        return None
    type_name = re.sub(r"\s", "", m.group("type")).split("::")[-1]
    if type_name in ("const", "void", "char", "wchar_t", "int", "unsigned", "bool", "float", "double", "auto"):
        return None
    return (m.group("name"), type_name)


def member_type(statement):
    """The type text of a data member's declaration (what comes before its name)."""
    s = statement.strip()
    eq = top_level(s, "=")
    head = (s if eq < 0 else s[:eq]).strip()
    head = re.sub(r"\{\s*\}\s*$", "", head).strip()
    head = re.sub(r"\[[^\]]*\]", "", head).strip()
    head = head.split(",")[0]
    m = re.search(r"(\w+)\s*$", head)
    return head[: m.start()] if m else head


def member_of(statement, class_name=""):
    """(name, is_reference) when the statement declares a data member, else None; 'function' for a
    member function."""
    s = statement.strip()
    while True:
        m = ACCESS.match(s)
        if not m:
            break
        s = s[m.end():].strip()
    if not s or SKIPPED.match(s):
        return None
    if re.search(r"\boperator\s*=\s*\(", s) and re.search(r"=\s*delete\s*$", s):
        return "no copy"
    if re.search(r"\boperator\b", s):
        return "const function"
    s = re.sub(r"\{\s*\}\s*$", "", s).strip()  # a brace initialiser
    eq = top_level(s, "=")
    head = s if eq < 0 else s[:eq]
    if paren_outside_angles(head):
        if not mutating(head, class_name):
            return "const function"
        # a function pointer member "void (*name)(int)" is data: its first parenthesis names it
        first = re.match(r"[^(]*?\(\s*\*\s*(\w+)\s*\)\s*\(", head)
        if first and "<" not in head[: head.index("(")]:
            return (first.group(1), False)
        return "function"
    head = re.sub(r"\[[^\]]*\]", "", head).strip()
    m = re.search(r"(\w+)\s*$", head)
    if not m or not re.search(r"\S\s*[\s*&>]\s*\w+\s*$", head):
        return None
    # several declarators: "int a = 0, b = 0;" -> the first names the line
    return (m.group(1), "&" in head[: m.start()].split(",")[0])


def parse(text):
    """The classes, structs and unions of the text, closed, innermost first."""
    code = strip_code(text)
    line_of = []
    line = 1
    for c in code:
        line_of.append(line)
        if c == "\n":
            line += 1
    scopes = []  # Scope or None (a namespace, a function body, an enum, an initializer)
    done = []
    statement = ""
    start = 0
    i, n = 0, len(code)
    pending_function = False

    def skip_block(j):
        depth = 0
        while j < n:
            if code[j] == "{":
                depth += 1
            elif code[j] == "}":
                depth -= 1
                if depth == 0:
                    return j + 1
            j += 1
        return n

    while i < n:
        c = code[i]
        scope = scopes[-1] if scopes else None
        in_class = isinstance(scope, Scope)
        if c == "{":
            head = statement
            if pending_function:
                i = skip_block(i)
                rest = code[i:].lstrip()
                if rest.startswith((",", "{")):
                    continue
                if rest.startswith(";"):
                    i = code.index(";", i) + 1
                statement, pending_function = "", False
                continue
            kw = KEYWORDS.search(head)
            if kw and kw.group(1) != "enum" and "(" not in head[: kw.start()]:
                name = re.search(r"\b(?:class|struct|union)\s+(?:\w+\s+)*?(\w+)?\s*(?:final\s*)?(?::[^{]*)?$",
                                 head.strip())
                scopes.append(Scope(kw.group(1), name.group(1) if name and name.group(1) else "", line_of[i]))
                statement = ""
                i += 1
                continue
            if kw and kw.group(1) == "enum":
                i = skip_block(i)
                statement = "enum "  # what follows the enum's body is skipped with it
                continue
            if in_class and not paren_outside_angles(head.split("=")[0]):
                # a brace initializer of a data member: part of the statement
                j = skip_block(i)
                statement += " {} "
                i = j
                continue
            if in_class and paren_outside_angles(head):
                handed = returned_state(ACCESS.sub("", head.strip()).strip())
                if handed:
                    scope.handed_out.append((line_of[start], handed[0], handed[1]))
                if re.search(r"\boperator\b", head) or not mutating(head, scope.name):
                    scope.const_functions = True
                else:
                    scope.functions = True
                pending_function = True
                continue
            # a namespace, extern block or free function body
            if "(" in head and not re.match(r"^\s*(namespace|extern)\b", head):
                i = skip_block(i)
                rest = code[i:].lstrip()
                if rest.startswith(";"):
                    i = code.index(";", i) + 1
                statement = ""
                continue
            scopes.append(None)
            statement = ""
            i += 1
            continue
        if c == "}":
            closed = scopes.pop() if scopes else None
            i += 1
            if isinstance(closed, Scope):
                done.append(closed)
                # "struct Gate {...} gate;": the declarator belongs to the outer class
                m = re.match(r"\s*(\w+)\s*(?:\{[^}]*\}|=[^;]*)?;", code[i:])
                outer = scopes[-1] if scopes else None
                if m and isinstance(outer, Scope):
                    if outer.access == "public":
                        outer.public_data.append((line_of[i], m.group(1)))
                    i += m.end()
                elif code[i:].lstrip().startswith(";"):
                    i = code.index(";", i) + 1
            statement = ""
            continue
        if c == ";":
            if in_class:
                s = statement
                m = ACCESS.match(s.strip())
                while m:
                    scope.access = m.group(1)
                    s = s.strip()[m.end():]
                    m = ACCESS.match(s.strip())
                what = member_of(s, scope.name)
                if what in ("function", "const function"):
                    handed = returned_state(s.strip())
                    if handed:
                        scope.handed_out.append((line_of[start], handed[0], handed[1]))
                if what == "function":
                    scope.functions = True
                elif what == "const function":
                    scope.const_functions = True
                elif what == "no copy":
                    scope.no_copy = True
                elif what:
                    name, ref = what
                    if ref:
                        scope.references = True
                    scope.member_types.append(member_type(re.sub(r"^\s*(public|private|protected)\s*:", "",
                                                                 s.strip())))
                    if scope.access == "public":
                        scope.public_data.append((line_of[start], name))
            statement, pending_function = "", False
            i += 1
            continue
        if c == ":" and in_class and not pending_function:
            m = ACCESS.match(statement.strip() + ":")
            if m and statement.strip() == m.group(1):
                scope.access = m.group(1)
                statement = ""
                i += 1
                continue
        if c == ")" and in_class and not pending_function:
            statement += c
            i += 1
            continue
        if not statement.strip():
            start = i
        statement += c
        i += 1
    return done


class Known:
    """What the scan of all the files learnt of their types: those that cannot be copied, and
    those that hold public data (a part's state when handed out)."""

    def __init__(self):
        self.uncopyable = set()
        self.state = set()

    def learn(self, scopes):
        changed = True
        while changed:  # a struct holding an uncopyable struct cannot be copied either
            changed = False
            for scope in scopes:
                if scope.name and scope.name not in self.uncopyable and (scope.no_copy or holds_uncopyable(scope, self)):
                    self.uncopyable.add(scope.name)
                    changed = True
        for scope in scopes:
            if scope.name and scope.public_data:
                self.state.add(scope.name)


def holds_uncopyable(scope, known):
    """True when a data member itself (not a pointer or reference to it) cannot be copied."""
    for text in scope.member_types:
        if "*" in text or "&" in text:
            continue
        if UNCOPYABLE.search(text) or set(re.findall(r"\w+", text)) & known.uncopyable:
            return True
    return False


def scan(path, text, known=None):
    scopes = parse(text)
    if known is None:
        known = Known()
        known.learn(scopes)
    found = []
    for scope in scopes:
        record = (scope.kind in ("struct", "union") and not scope.functions and not scope.no_copy
                  and not holds_uncopyable(scope, known) and not (scope.references and scope.const_functions))
        for line, function, type_name in scope.handed_out:
            if type_name in known.state:
                found.append((line, f"{scope.name or '(unnamed)'}::{function}() hands out {type_name}"))
        if record:
            continue
        for line, name in scope.public_data:
            found.append((line, f"{scope.name or '(unnamed)'}::{name} is a public data member"))
    return sorted(found)


def tracked_files(top):
    listed = subprocess.run(["git", "-C", top, "ls-files", FOLDER], capture_output=True, text=True).stdout.split()
    return [f for f in listed if f.endswith((".h", ".cpp")) and not f.startswith(SKIP)]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--top", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    files = args.files or tracked_files(args.top)
    texts = {}
    for f in files:
        path = f if os.path.isabs(f) else os.path.join(args.top, f)
        if os.path.exists(path):
            with open(path, encoding="utf-8", errors="replace") as fh:
                texts[f] = fh.read()
    # The types of every file first: a member's type or a returned type may be another file's.
    known = Known()
    known.learn([scope for text in texts.values() for scope in parse(text)])
    bad = 0
    for f, text in texts.items():
        for line, what in scan(f, text, known):
            print(f"{f}:{line}: {what}")
            bad += 1
    if bad:
        print(f"check-public-members: {bad} public data member(s) or state handed out in the frame's parts; keep a "
              "part's state private and change it through its operations", file=sys.stderr)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
