// The shipped English message file holds a text for every message the front end shows: a missing
// one gives an empty box, result line or title. The numbers are read from the front end's own
// sources, so a message asked for in new code is checked without a list to keep up to date; and
// every error the engine can answer has its text for the engine's error box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "layout_test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string kSourceRoot = std::string(VK_TEST_SOURCE_DIR) + "/..";  // frontend/

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text without comments (a comment may show a call as an example); literals stay.
std::string WithoutComments(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '"' || s[i] == '\'') {
      const char quote = s[i];
      size_t j = i + 1;
      while (j < s.size() && s[j] != quote && s[j] != '\n') j += s[j] == '\\' ? 2 : 1;
      j = std::min(j + 1, s.size());
      out.append(s, i, j - i);
      i = j;
    } else if (s.compare(i, 2, "//") == 0) {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (s.compare(i, 2, "/*") == 0) {
      const size_t end = s.find("*/", i + 2);
      i = end == std::string::npos ? s.size() : end + 2;
    } else {
      out += s[i++];
    }
  }
  return out;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The arguments of the call whose '(' is at open, split at the top level's commas.
std::vector<std::string> Arguments(const std::string& s, size_t open) {
  std::vector<std::string> args(1);
  int depth = 0;
  for (size_t i = open + 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '(' || c == '{' || c == '[') ++depth;
    if (c == ')' || c == '}' || c == ']') {
      if (depth-- == 0) return args;
    }
    if (c == ',' && depth == 0) {
      args.emplace_back();
    } else {
      args.back() += c;
    }
  }
  return args;
}

void SkipBlanks(const std::string& s, size_t& at) {
  while (at < s.size() && (s[at] == ' ' || s[at] == '\t')) ++at;
}

// The identifier at the position (empty when there is none); the position moves past it.
std::string WordAt(const std::string& s, size_t& at) {
  const size_t start = at;
  while (at < s.size() && IsWordChar(s[at])) ++at;
  return s.substr(start, at - start);
}

std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// One source file: its text, its named numbers and section names, and the class whose members
// each line belongs to.
struct Source {
  std::string path;
  std::string text;
  std::map<std::string, std::set<unsigned>> numbers;    // kName = 123
  std::map<std::string, std::string> names;             // kName[] = L"Section"
  std::vector<std::pair<size_t, std::string>> classAt;  // from this offset on: the class

  std::string ClassAt(size_t offset) const {
    std::string found;
    for (const auto& [at, name] : classAt) {
      if (at > offset) break;
      found = name;
    }
    return found;
  }
};

struct Request {
  std::string section;  // empty: the root section
  unsigned number;
  std::string where;
};

class SourceScan {
 public:
  SourceScan() {
    for (const auto& entry : fs::recursive_directory_iterator(kSourceRoot)) {
      if (!entry.is_regular_file()) continue;
      const fs::path& p = entry.path();
      const std::string relative = fs::relative(p, kSourceRoot).generic_string();
      if (relative.find("tests/") != std::string::npos || relative.find("fuzz/") != std::string::npos ||
          relative.find("bench/") != std::string::npos)
        continue;
      if (p.extension() != ".cpp" && p.extension() != ".h") continue;
      Source source;
      source.path = relative;
      source.text = WithoutComments(ReadFile(p));
      Read(source);
      m_sources.push_back(std::move(source));
    }
    for (const Source& source : m_sources) Collect(source);
  }

  const std::vector<Request>& Requests() const { return m_requests; }
  std::set<std::string> Folders() const {
    std::set<std::string> folders;
    for (const Request& r : m_requests) folders.insert(r.where.substr(0, r.where.find('/')));
    return folders;
  }
  std::vector<std::wstring> Sections() const {
    std::set<std::string> names;
    for (const Request& r : m_requests) {
      if (!r.section.empty()) names.insert(r.section);
    }
    std::vector<std::wstring> out;
    for (const std::string& n : names) out.emplace_back(n.begin(), n.end());
    return out;
  }

 private:
  std::vector<Source> m_sources;
  std::map<std::string, std::string> m_bases;                              // class -> its base class
  std::map<std::pair<std::string, std::string>, std::string> m_sectionOf;  // (class, object) -> section
  std::vector<Request> m_requests;

  // By hand rather than with regular expressions: these read every source of the front end,
  // and a regular expression engine under the sanitizers takes seconds for it.
  void Read(Source& source) {
    const std::string& t = source.text;
    size_t lineStart = 0;
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i] == '\n') {
        lineStart = i + 1;
        continue;
      }
      if (!IsWordChar(t[i]) || (i > 0 && IsWordChar(t[i - 1]))) continue;
      size_t at = i;
      const std::string word = WordAt(t, at);
      if (word.size() > 1 && word[0] == 'k' && std::isupper(static_cast<unsigned char>(word[1]))) {
        // kName = 123, kName[] = L"Section", kName = L"Section"
        size_t p = at;
        if (t.compare(p, 2, "[]") == 0) p += 2;
        SkipBlanks(t, p);
        if (p < t.size() && t[p] == '=' && t.compare(p, 2, "==") != 0) {
          SkipBlanks(t, ++p);
          size_t digits = p;
          while (digits < t.size() && std::isdigit(static_cast<unsigned char>(t[digits]))) ++digits;
          if (digits > p && (digits == t.size() || (!IsWordChar(t[digits]) && t[digits] != '.'))) {
            source.numbers[word].insert(static_cast<unsigned>(std::stoul(t.substr(p, digits - p))));
          } else if (t.compare(p, 2, "L\"") == 0) {
            size_t q = p + 2;
            const std::string text = WordAt(t, q);
            if (!text.empty() && q < t.size() && t[q] == '"') source.names[word] = text;
          }
        }
      } else if (word == "class") {
        // class Name : public Base, and the class whose body follows on a line of its own
        size_t p = at;
        SkipBlanks(t, p);
        const std::string name = WordAt(t, p);
        if (i == lineStart && !name.empty()) source.classAt.emplace_back(i, name);
        SkipBlanks(t, p);
        if (t.compare(p, 5, "final") == 0) {
          p += 5;
          SkipBlanks(t, p);
        }
        if (p < t.size() && t[p] == ':' && t.compare(p, 2, "::") != 0) {
          SkipBlanks(t, ++p);
          if (WordAt(t, p) == "public") {
            SkipBlanks(t, p);
            const std::string base = WordAt(t, p);
            if (!name.empty() && !base.empty()) m_bases[name] = base;
          }
        }
      } else if (i == lineStart) {
        // A definition at the start of a line: "Type Class::Member(" makes the class current.
        const size_t end = t.find_first_of("\n({;=", at);
        if (end == std::string::npos || t[end] != '(') continue;
        const size_t colons = t.rfind("::", end);
        if (colons == std::string::npos || colons < i) continue;
        size_t nameStart = colons;
        while (nameStart > i && IsWordChar(t[nameStart - 1])) --nameStart;
        const std::string cls = t.substr(nameStart, colons - nameStart);
        if (!cls.empty() && cls != "std") source.classAt.emplace_back(i, cls);
      }
    }
    const std::string load = ".LoadSubSection(";
    for (size_t at = t.find(load); at != std::string::npos; at = t.find(load, at + 1)) {
      size_t objectStart = at;
      while (objectStart > 0 && IsWordChar(t[objectStart - 1])) --objectStart;
      const std::vector<std::string> args = Arguments(t, at + load.size() - 1);
      if (args.size() != 2 || Trimmed(args[0]) != "RootMessageSection") continue;
      if (auto section = SectionName(source, Trimmed(args[1])))
        m_sectionOf[{source.ClassAt(at), t.substr(objectStart, at - objectStart)}] = *section;
    }
  }

  // The numbers a named number can stand for: the file's own, else its header's or source's,
  // else one value that every file agrees on.
  std::set<unsigned> Resolve(const Source& source, const std::string& word) const {
    if (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0])))
      return {static_cast<unsigned>(std::stoul(word))};
    auto own = source.numbers.find(word);
    if (own != source.numbers.end()) return own->second;
    const std::string stem = source.path.substr(0, source.path.rfind('.'));
    std::set<unsigned> everywhere;
    for (const Source& other : m_sources) {
      auto found = other.numbers.find(word);
      if (found == other.numbers.end()) continue;
      if (other.path.compare(0, stem.size() + 1, stem + ".") == 0) return found->second;
      everywhere.insert(found->second.begin(), found->second.end());
    }
    return everywhere.size() == 1 ? everywhere : std::set<unsigned>{};
  }

  static std::optional<std::string> SectionName(const Source& source, const std::string& arg) {
    if (arg.size() > 3 && arg.compare(0, 2, "L\"") == 0 && arg.back() == '"') return arg.substr(2, arg.size() - 3);
    if (arg == "nullptr") return std::string();
    auto named = source.names.find(arg);
    if (named != source.names.end()) return named->second;
    return std::nullopt;
  }

  // Every number an argument names: a number, a named number, or either side of a choice.
  std::set<unsigned> Numbers(const Source& source, const std::string& arg) const {
    const std::string a = Trimmed(arg);
    auto isWord = [](const std::string& w) {
      return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return IsWordChar(c); });
    };
    if (isWord(a)) return Resolve(source, a);
    std::set<unsigned> out;
    const size_t question = a.find('?');
    const size_t colon = a.find(':', question == std::string::npos ? 0 : question);
    if (question == std::string::npos || colon == std::string::npos) return out;
    for (const std::string& side :
         {Trimmed(a.substr(question + 1, colon - question - 1)), Trimmed(a.substr(colon + 1))}) {
      if (!isWord(side)) continue;
      const std::set<unsigned> values = Resolve(source, side);
      out.insert(values.begin(), values.end());
    }
    return out;
  }

  void Add(const Source& source, size_t at, const std::string& section, const std::string& arg) {
    const size_t line = static_cast<size_t>(std::count(source.text.begin(), source.text.begin() + at, '\n')) + 1;
    for (unsigned n : Numbers(source, arg)) {
      // 0 is no message: a choice that falls back to it ("number < 0 ? 0 : number") shows none.
      if (n != 0) m_requests.push_back({section, n, source.path + ":" + std::to_string(line)});
    }
  }

  std::optional<std::string> SectionOfObject(std::string cls, const std::string& object) const {
    for (int depth = 0; depth < 8; ++depth) {
      auto found = m_sectionOf.find({cls, object});
      if (found != m_sectionOf.end()) return found->second;
      auto base = m_bases.find(cls);
      if (base == m_bases.end()) break;
      cls = base->second;
    }
    return std::nullopt;
  }

  void Collect(const Source& source) {
    const std::string& t = source.text;
    for (size_t open = t.find('('); open != std::string::npos; open = t.find('(', open + 1)) {
      size_t start = open;
      while (start > 0 && IsWordChar(t[start - 1])) --start;
      if (start == open) continue;
      const std::string callee = t.substr(start, open - start);
      // The object a member is called on: "object.Call(" or "object->Call(".
      std::string object;
      if (start >= 1 && (t[start - 1] == '.' || (start >= 2 && t.compare(start - 2, 2, "->") == 0))) {
        size_t end = t[start - 1] == '.' ? start - 1 : start - 2;
        size_t from = end;
        while (from > 0 && IsWordChar(t[from - 1])) --from;
        object = t.substr(from, end - from);
      }
      static const std::set<std::string> kCallees = {
          "RootText",    "RootMessage",    "Root",          "GetText",       "GetTextWithItems", "GetAltText",
          "SectionText", "SectionMessage", "LayoutMessage", "FileErrorText", "ReportLoadError",  "SetPaneMessage"};
      if (kCallees.count(callee) == 0) continue;
      const std::vector<std::string> args = Arguments(t, open);
      auto arg = [&args](size_t i) { return i < args.size() ? Trimmed(args[i]) : std::string(); };
      if (callee == "RootText" || callee == "RootMessage" || (callee == "Root" && object.empty())) {
        Add(source, open, "", arg(0));
      } else if (object == "RootMessageSection" &&
                 (callee == "GetText" || callee == "GetTextWithItems" || callee == "GetAltText")) {
        Add(source, open, "", arg(0));
      } else if (callee == "SectionText" || callee == "SectionMessage") {
        if (args.size() < 2) continue;  // a section's own member, SectionText(n)
        if (auto section = SectionName(source, arg(0))) Add(source, open, *section, arg(1));
      } else if (callee == "LayoutMessage" && args.size() >= 3) {
        if (auto section = SectionName(source, arg(1))) Add(source, open, *section, arg(2));
      } else if (callee == "SetPaneMessage" && args.size() == 2) {
        Add(source, open, "", arg(1));  // a status bar pane's root message
      } else if (callee == "FileErrorText") {
        Add(source, open, "FileErrors", arg(0));
      } else if (callee == "ReportLoadError" && args.size() >= 2) {
        Add(source, open, "WdfErrors", arg(1));
      } else if ((callee == "GetText" || callee == "GetTextWithItems") && !object.empty()) {
        if (auto section = SectionOfObject(source.ClassAt(open), object)) Add(source, open, *section, arg(0));
      }
    }
  }
};

TEST(ShippedTexts, EveryMessageTheFrontEndAsksForHasAText) {
  const SourceScan scan;
  // Every folder of the front end asks for messages: a scan that misses one reads no sources.
  for (const char* folder : {"app", "data", "foundation", "sessions", "simulator"})
    EXPECT_EQ(scan.Folders().count(folder), 1u) << folder;
  ASSERT_GT(scan.Requests().size(), 150u);
  vk::testing::FakePlatform shipped;
  vk::testing::LoadShippedMessages(shipped, scan.Sections());
  // Trap disciplines' own shot result line is shown only when the message file has one: without
  // it they show the usual line (425).
  const std::set<std::pair<std::string, unsigned>> optional = {{"", 775}};
  std::set<std::pair<std::string, unsigned>> missing;
  for (const Request& r : scan.Requests()) {
    if (optional.count({r.section, r.number}) != 0) continue;
    const std::wstring section(r.section.begin(), r.section.end());
    if (shipped.texts[{section, r.number}].IsEmpty() && missing.insert({r.section, r.number}).second) {
      ADD_FAILURE() << (r.section.empty() ? std::string("root") : "section \"" + r.section + "\"") << " message "
                    << r.number << ", asked for at " << r.where;
    }
  }
}

// Messages the front end asks for by numbers it computes, which the scan above cannot read.
TEST(ShippedTexts, EveryRootMessageTheFrontEndShowsHasAText) {
  vk::testing::FakePlatform shipped;
  vk::testing::LoadShippedMessages(shipped, {});
  std::vector<unsigned> used = {1,   11,  22,  43,  60,  61,  62,  111, 113, 417, 422, 425, 426, 427, 428,
                                429, 431, 432, 433, 436, 449, 450, 451, 452, 459, 461, 462, 464, 518, 520,
                                521, 522, 523, 525, 526, 527, 528, 533, 554, 555, 650, 701, 710, 711, 712,
                                713, 715, 717, 759, 760, 761, 762, 770, 773, 774, 780, 781, 810, 811};
  for (unsigned n = 410; n <= 416; ++n)
    if (n != 415) used.push_back(n);
  for (unsigned n = 438; n <= 447; ++n) used.push_back(n);
  // Training plans: the title, the training's boxes and the list exercise's caption.
  for (unsigned n : {5u, 544u, 551u, 560u, 561u, 590u, 591u, 592u, 593u}) used.push_back(n);
  for (unsigned n : used) {
    const std::pair<std::wstring, unsigned> key{L"", n};
    EXPECT_FALSE(shipped.texts[key].IsEmpty()) << "root message " << n;
  }
}

// The engine's error box shows the text of section "VKGraphErrors" for the error's number; one
// without a text shows only that no description is known.
TEST(ShippedTexts, EveryEngineErrorHasAText) {
  const std::string header = ReadFile(std::string(VK_TEST_SOURCE_DIR) + "/../../engine/include/vkgraph.h");
  const size_t begin = header.find("enum VKError");
  ASSERT_NE(begin, std::string::npos);
  const std::string list = WithoutComments(header.substr(begin, header.find("};", begin) - begin));
  vk::testing::FakePlatform shipped;
  vk::testing::LoadShippedMessages(shipped, {L"VKGraphErrors"});
  static const std::regex entry(R"re(\b(k\w+)\s*=\s*(\d+))re");
  int errors = 0;
  for (std::sregex_iterator it(list.begin(), list.end(), entry), end; it != end; ++it) {
    const unsigned n = static_cast<unsigned>(std::stoul((*it)[2]));
    if (n == 0) continue;
    ++errors;
    const CString& text = shipped.texts[{L"VKGraphErrors", n}];
    EXPECT_FALSE(text.IsEmpty()) << "error " << n << " " << (*it)[1];
  }
  EXPECT_GT(errors, 150);
}

}  // namespace

// The exercise editors and the exercise form ask by named numbers of their own sections (and
// their templates' "!n" labels), which the scan cannot follow.
TEST(ShippedTexts, EveryExerciseEditorAndFormMessageHasAText) {
  vk::testing::FakePlatform shipped;
  vk::testing::LoadShippedMessages(shipped, {L"Exercises", L"TrapExercises"});
  const struct {
    const wchar_t* section;
    std::vector<unsigned> numbers;
  } used[] = {
      {L"", {159, 160, 161, 164, 166, 169, 782, 783, 11, 12, 735, 784, 785, 786}},
      {L"Exercises",
       {1,   2,   10,  11,  13,  50,  60,  70,  90,  91,  101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111,
        112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 160, 170, 171, 172, 200, 201, 202, 203, 204, 205}},
      {L"TrapExercises", {1,   2,   10,  11,  13,  50,  60,  70,  71,  90,  91,  92,  93,  94,  100, 101, 102, 103, 104,
                          105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 120, 121, 122, 126, 130, 131,
                          160, 165, 170, 171, 172, 181, 182, 183, 190, 191, 192, 210, 211, 212, 220, 221, 222, 223}},
  };
  for (const auto& section : used)
    for (unsigned n : section.numbers)
      EXPECT_FALSE(shipped.texts[std::make_pair(std::wstring(section.section), n)].IsEmpty())
          << CString(section.section).ToUtf8() << " message " << n;
}

// The training plans, exchange and training dialogs fill their templates' "!n" texts.
TEST(ShippedTexts, EveryTrainingPlanAndTrainingDialogMessageHasAText) {
  const std::vector<std::wstring> sections = {L"TrainingPlans",    L"OpenExercise",         L"PlanDetails",
                                              L"ExerciseExchange", L"MultiShooterTraining", L"TrainingComplete"};
  vk::testing::FakePlatform shipped;
  vk::testing::LoadShippedMessages(shipped, sections);
  const struct {
    const wchar_t* section;
    std::vector<unsigned> numbers;
  } used[] = {
      {L"TrainingPlans", {1, 10, 11, 13, 102, 103, 104, 105, 106, 107, 111, 112, 114, 130, 140, 141, 150, 151, 152}},
      {L"OpenExercise", {130, 131, 132, 133}},
      {L"PlanDetails", {1, 10, 11, 100}},
      {L"ExerciseExchange", {1, 10, 11, 13, 100, 101}},
      {L"TrainingComplete",
       {1,  2,  20, 21, 22, 23, 24, 25, 26, 27, 28, 30, 31, 32, 33, 34, 35, 36, 37,  38,  40,  41,  42,  43,
        44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 60, 70, 71, 72, 73, 74, 75, 160, 161, 162, 163, 171, 172}},
      {L"MultiShooterTraining", {1,   10,  11,  13,  100, 101, 102, 103, 104, 106, 107, 108, 110, 111, 112,
                                 120, 121, 122, 123, 130, 131, 140, 141, 142, 143, 150, 151, 152, 153, 154}},
  };
  for (const auto& section : used)
    for (unsigned n : section.numbers)
      EXPECT_FALSE(shipped.texts[std::make_pair(std::wstring(section.section), n)].IsEmpty())
          << CString(section.section).ToUtf8() << " message " << n;
}
