/*
 * Turns lines of equipment data into records and back. SplitFields cuts a line into fields, the
 * record constructors pick their values out by position, and each Format writes them in that same
 * order, with the name passed through FieldText so that it splits as one field again. A
 * constructor and its Format must therefore change together. ToEngineClay keeps its own list of
 * the clay values in the order of the engine's block.
 */
#include "foundation/equipment.h"

#include "foundation/number_text.h"
#include "vkgraph.h"

namespace {

// The shared empty string lets a missing field be returned by reference, so callers may ask past
// the end of a short line. Only the upper bound is tested: i must not be negative.
const CString& Field(const CTextList& fields, int i) {
  static const CString empty;
  return i < fields.GetCount() ? fields[i] : empty;
}

double RealField(const CTextList& fields, int i) { return TextToReal(Field(fields, i)); }
int IntField(const CTextList& fields, int i) { return TextToInt(Field(fields, i)); }

}  // namespace

// For example, the line "a ""b"", c", 5 gives the two fields a "b", c and 5. A null line gives no
// fields.
CTextList SplitFields(const wchar_t* line) {
  CTextList fields;
  if (!line) return fields;
  const wchar_t* p = line;
  auto atEnd = [&] { return *p == 0 || *p == L'\r' || *p == L'\n'; };
  for (;;) {
    while (*p == L' ' || *p == L'\t') ++p;
    CString field;
    bool quoted = false;
    if (*p == L'"') {
      quoted = true;
      // Commas are plain text in here, so a quote that is never closed takes the rest of the line
      // into this field.
      for (++p; !atEnd(); ++p) {
        if (*p == L'"') {
          if (p[1] != L'"') {
            ++p;
            break;
          }
          ++p;  // a doubled quote stands for one
        }
        field += *p;
      }
      // Whatever follows the closing quote up to the comma belongs to the field too.
    }
    // Only leading blanks are skipped; those before a comma stay in the field, so "a ,b" gives "a
    // " and "b".
    for (; !atEnd() && *p != L','; ++p) field += *p;
    if (*p == L',') {
      fields.Add(field);
      ++p;
      continue;
    }
    // The quoted flag keeps an explicit empty value at the end of a line: a,"" gives two fields,
    // a, only one.
    if (!field.IsEmpty() || quoted) fields.Add(field);
    return fields;
  }
}

CString FieldText(const CString& text) {
  CString t = text;
  // Line breaks go first because SplitFields stops at them even inside quotes.
  t.Replace(L'\r', L' ');
  t.Replace(L'\n', L' ');
  bool quote = t.Find(L',') >= 0 || t.Find(L'"') >= 0 || (!t.IsEmpty() && (t[0] == L' ' || t[0] == L'\t'));
  if (!quote) return t;
  // Inner quotes are doubled before the outer pair is added, otherwise the outer pair would be
  // doubled too.
  t.Replace(L"\"", L"\"\"");
  return L"\"" + t + L"\"";
}

bool FieldIsNumber(const CString& field) { return TextStartsWithNumber(field); }

PelletRecord::PelletRecord(const CTextList& fields) {
  if (fields.GetCount() < 4) return;
  name = fields[0];
  diameter = RealField(fields, 1);
  const CString& m = fields[2];
  // Only the first character counts, and case matters: "Lead" gives 1, while "lead" or an empty
  // field gives 2.
  material = (!m.IsEmpty() && (m[0] == L'L' || m[0] == L'1')) ? 1 : 2;
  secondValue = RealField(fields, 3);
}

CString PelletRecord::Format() const {
  CString s;
  s.Format(L"%ls, %0.2f, %ls, %0.2f", FieldText(name).GetString(), diameter, material == 1 ? L"L" : L"S", secondValue);
  return s;
}

ShotLoadRecord::ShotLoadRecord(const CTextList& fields) {
  if (fields.GetCount() < 3) return;
  name = fields[0];
  loadWeight = IntField(fields, 1);
  for (int i = 2; i < fields.GetCount() && static_cast<int>(counts.size()) < kMaxCounts; ++i)
    counts.push_back(IntField(fields, i));
}

CString ShotLoadRecord::Format() const {
  CString s;
  s.Format(L"%ls, %d", FieldText(name).GetString(), loadWeight);
  // The cap is repeated here because counts is public and may hold more than the constructor would
  // keep.
  for (size_t i = 0; i < counts.size() && i < static_cast<size_t>(kMaxCounts); ++i) s.AppendFormat(L", %d", counts[i]);
  // A load made from a damaged line has no counts; one count keeps its line readable.
  if (counts.empty()) s += L", 0";
  return s;
}

ChokeRecord::ChokeRecord(const CTextList& fields) {
  // A line too short for the values gives an empty record, name and all (the reader reports the
  // line); a name kept would list a choke whose pattern is all zeros as if it were one.
  if (fields.GetCount() < 5) return;
  name = Field(fields, 0);
  distance1 = RealField(fields, 1);
  pattern1 = RealField(fields, 2);
  distance2 = RealField(fields, 3);
  pattern2 = RealField(fields, 4);
  // With exactly five fields the key stays -1, which ParseEquipment later replaces with a free
  // one.
  if (fields.GetCount() >= 6) key = IntField(fields, 5);
}

CString ChokeRecord::Format() const {
  CString s;
  s.Format(L"%ls, %0.4f, %0.4f, %0.4f, %0.4f, %d", FieldText(name).GetString(), distance1, pattern1, distance2,
           pattern2, key);
  return s;
}

ClayRecord::ClayRecord(const CTextList& fields) {
  name = Field(fields, 0);
  mass = RealField(fields, 1);
  area1 = RealField(fields, 2);
  area2 = RealField(fields, 3);
  coefficient1 = RealField(fields, 4);
  coefficient2 = RealField(fields, 5);
  coefficient3 = RealField(fields, 6);
  coefficient4 = RealField(fields, 7);
  coefficient5 = RealField(fields, 8);
  angle1 = IntField(fields, 9);
  count1 = IntField(fields, 10);
  count2 = IntField(fields, 11);
  coefficient6 = RealField(fields, 12);
  coefficient7 = RealField(fields, 13);
  angle2 = IntField(fields, 14);
  angle3 = IntField(fields, 15);
  angle4 = IntField(fields, 16);
  coefficient8 = RealField(fields, 17);
  length = RealField(fields, 18);
  // The kind follows from the name alone and Format does not write it, so a saved clay gets its
  // kind from its name when read again.
  kind = name.CompareNoCase(L"rabbit") == 0 ? 2 : 1;
}

CString ClayRecord::Format() const {
  CString s;
  // The two areas are written with six decimals because they are small: four would turn 0.00312
  // into 0.0031.
  s.Format(L"%ls, %0.4f, %f, %f, %0.4f, %0.4f, %0.4f, %0.4f, %0.4f, %d, %d, %d, %0.4f, %0.4f, %d, %d, %d, %0.4f, %0.4f",
           FieldText(name).GetString(), mass, area1, area2, coefficient1, coefficient2, coefficient3, coefficient4,
           coefficient5, angle1, count1, count2, coefficient6, coefficient7, angle2, angle3, angle4, coefficient8,
           length);
  return s;
}

// The engine reads the block as its clay parameters: the same 18 floats, 72 bytes.
static_assert(sizeof(EngineClayBlock) == sizeof(ClayParameters) && sizeof(EngineClayBlock) == 72,
              "the clay block is the engine's ClayParameters");

void ClayRecord::ToEngineClay(EngineClayBlock& block) const {
  // The order here is what gives each float its meaning to the engine; the size check above would
  // not notice two swapped entries.
  const double v[kValueCount] = {mass,
                                 area1,
                                 area2,
                                 coefficient1,
                                 coefficient2,
                                 coefficient3,
                                 coefficient4,
                                 coefficient5,
                                 static_cast<double>(angle1),
                                 static_cast<double>(count1),
                                 static_cast<double>(count2),
                                 coefficient6,
                                 coefficient7,
                                 static_cast<double>(angle2),
                                 static_cast<double>(angle3),
                                 static_cast<double>(angle4),
                                 coefficient8,
                                 length};
  for (int i = 0; i < kValueCount; ++i) block.values[i] = static_cast<float>(v[i]);
}
