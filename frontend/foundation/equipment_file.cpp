// "velkora.ccc": the four equipment lists of CAppData.
//
//   [PELLETS]
//   n            pellet sizes, then n pellet lines
//   m            shot loads, then m shot-load lines
//
//   [CHOKES]
//   count, choke lines
//
//   [CLAYS]
//   count, clay lines
//
// A list is read up to its count, and also stops at an empty line, a section header or (for
// the pellets) the shot loads' count, so a wrong count or a lost line never lets one list
// swallow the next. Every line that cannot be read as it stands is reported; the records of
// damaged lines keep their places in their lists.
#include <algorithm>
#include <limits>
#include <set>

#include "foundation/app_data.h"
#include "foundation/number_text.h"
#include "foundation/text_file.h"

namespace {

struct Line {
  int number;
  CString text;  // without trailing blanks and line end
  bool badEncoding;
};

bool IsHeader(const CString& line) { return !line.IsEmpty() && line[0] == L'['; }

bool IsBareInteger(const CString& line) {
  CString t = line;
  t.Trim();
  int i = (!t.IsEmpty() && (t[0] == L'-' || t[0] == L'+')) ? 1 : 0;
  if (i >= t.GetLength()) return false;
  for (; i < t.GetLength(); ++i)
    if (t[i] < L'0' || t[i] > L'9') return false;
  return true;
}

// How many fields a record's line has, and which of them are numbers.
struct Shape {
  int fewest;       // below this the line is damaged
  int most;         // above this values are left out
  int firstNumber;  // fields from here (counted from 0) must be numbers ...
  int skipNumber;   // ... except this one (-1: none)
};

const Shape kPelletShape{4, 4, 1, 2};
const Shape kShotLoadShape{3, 2 + ShotLoadRecord::kMaxCounts, 1, -1};
const Shape kChokeShape{5, 6, 1, -1};
const Shape kClayShape{1 + ClayRecord::kValueCount, 1 + ClayRecord::kValueCount, 1, -1};

class EquipmentReader {
 public:
  EquipmentReader(std::vector<Line> lines, std::vector<FileLineProblem>& problems)
      : m_lines(std::move(lines)), m_problems(problems) {}

  template <class Record>
  void ReadList(std::vector<std::unique_ptr<Record>>& list, const Shape& shape, bool stopAtCount) {
    const Line* countLine = Peek();
    if (!countLine || countLine->text.IsEmpty() || IsHeader(countLine->text)) {
      Problem(countLine ? *countLine : Line{static_cast<int>(m_lines.size()) + 1, CString(), false},
              FileLineProblem::BadCount);
      return;
    }
    int count = -1;
    if (IsBareInteger(countLine->text)) {
      count = std::max(0, TextToInt(countLine->text));
      ++m_next;
    } else {
      Problem(*countLine, FileLineProblem::BadCount);
      // A damaged count is passed over; a record's line where the count should be is
      // read as the list's first record.
      if (countLine->text.Find(L',') < 0) ++m_next;
    }
    int read = 0;
    for (const Line* l; (l = Peek()) != nullptr; ++m_next, ++read) {
      if (l->text.IsEmpty() || IsHeader(l->text) || (stopAtCount && IsBareInteger(l->text))) break;
      if (count >= 0 && read == count) {
        // When the count is what is wrong, it is put right at the next save.
        Problem(*l, FileLineProblem::ListTooLong);
        count = -1;
      }
      CTextList fields = SplitFields(l->text);
      CheckShape(*l, fields, shape);
      list.push_back(std::make_unique<Record>(fields));
    }
    if (count >= 0 && read < count) Problem(*countLine, FileLineProblem::ListTooShort);
  }

  void Run(CAppData& data) {
    while (const Line* l = Peek()) {
      ++m_next;
      if (l->text == L"[PELLETS]") {
        ReadList(data.pellets, kPelletShape, true);
        ReadList(data.shotLoads, kShotLoadShape, false);
      } else if (l->text == L"[CHOKES]") {
        ReadList(data.chokes, kChokeShape, false);
      } else if (l->text == L"[CLAYS]") {
        ReadList(data.clays, kClayShape, false);
      } else if (!l->text.IsEmpty()) {
        Problem(*l, FileLineProblem::OutsideLists);
      }
    }
  }

 private:
  std::vector<Line> m_lines;
  size_t m_next = 0;
  std::vector<FileLineProblem>& m_problems;

  const Line* Peek() const { return m_next < m_lines.size() ? &m_lines[m_next] : nullptr; }

  void Problem(const Line& l, FileLineProblem::Kind kind) { m_problems.push_back({l.number, kind, l.text}); }

  void CheckShape(const Line& l, const CTextList& fields, const Shape& shape) {
    if (l.badEncoding) return Problem(l, FileLineProblem::BadEncoding);
    if (fields.GetCount() < shape.fewest) return Problem(l, FileLineProblem::TooFewValues);
    if (fields.GetCount() > shape.most) return Problem(l, FileLineProblem::TooManyValues);
    for (int i = shape.firstNumber; i < fields.GetCount(); ++i)
      if (i != shape.skipNumber && !FieldIsNumber(fields[i])) return Problem(l, FileLineProblem::NotANumber);
  }
};

}  // namespace

void CAppData::ParseEquipment(const std::string& fileBytes) {
  std::vector<Line> lines;
  CTextFile in;
  in.OpenBytes(fileBytes);
  for (CString text; in.ReadLine(text);) {
    TrimLineEnd(text);
    if (text.GetLength() == 1 && (text[0] == L' ' || text[0] == L'\n' || text[0] == L'\r')) text.Empty();
    lines.push_back({in.LineNumber(), text, in.LastLineMalformed()});
  }
  equipmentProblems.clear();
  EquipmentReader(std::move(lines), equipmentProblems).Run(*this);

  // Chokes without a key get the next keys above the largest one, in list order; above the
  // largest possible key, the smallest one still free.
  std::set<int> used;
  for (const auto& c : chokes)
    if (c->key >= 0) used.insert(c->key);
  int largest = used.empty() ? -1 : *used.rbegin();
  int free = 0;
  for (const auto& c : chokes) {
    if (c->key >= 0) continue;
    if (largest < std::numeric_limits<int>::max()) {
      c->key = ++largest;
    } else {
      while (used.count(free) != 0) ++free;
      c->key = free;
    }
    used.insert(c->key);
  }
}

bool CAppData::ReadEquipmentFile() {
  if (equipmentFile.IsEmpty()) return false;
  if (!Files().Exists(equipmentFile)) {
    // First run: start from the equipment shipped with the program (never overwriting).
    const CString shipped = InstallFilePath(L"velkora.ccc");
    if (Files().Exists(shipped)) Files().Copy(shipped, equipmentFile, false);
  }
  std::string bytes;
  if (!Files().ReadAll(equipmentFile, bytes)) return false;
  ParseEquipment(bytes);
  if (!equipmentProblems.empty()) m_platform->ReportDamagedLines(equipmentFile, equipmentProblems);

  if (!cartridges) cartridges = std::make_unique<CCartridgeList>();
  cartridges->Init();
  cartridges->Load(*m_platform, dataFolder, installFolder);
  return true;
}

CString CAppData::FormatEquipmentFile() const {
  CString out;
  auto list = [&out](const auto& records) {
    CString count;
    count.Format(L"%d\n", static_cast<int>(records.size()));
    out += count;
    for (const auto& r : records) out += r->Format() + L"\n";
  };
  out += L"[PELLETS]\n";
  list(pellets);
  list(shotLoads);
  out += L"\n[CHOKES]\n";
  list(chokes);
  out += L"\n[CLAYS]\n";
  list(clays);
  return out;
}

SaveResult CAppData::WriteEquipmentFile() {
  SaveResult result = SaveFileSafely(Files(), equipmentFile, Utf8TextFileBytes(FormatEquipmentFile()));
  if (!result.ok()) m_platform->ReportSaveFailure(result);
  return result;
}
