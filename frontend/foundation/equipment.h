// The shotgun equipment of "velkora.ccc": pellet sizes, shot loads, chokes and clay kinds,
// one record per line, and the comma splitter that every data line of the front-end's
// equipment and calibration files goes through.
//
// Each record is made from the fields of its line and formats its line again; a record
// read from a damaged line still takes its place in its list (guns and sessions refer to
// the lists by position or key), with what the line holds and 0 or empty for the rest.
#pragma once
#include <vector>

#include "foundation/text_list.h"
#include "platform/core/cstring.h"

// The fields of a data line: cut at each ',' (the line ends at its first CR or LF); blanks at
// the start of a field are skipped; two commas give an empty field; a last field is added only
// when it is not empty. A field that starts with a double quote runs to the closing quote
// (a doubled quote inside stands for one) and is taken without its quotes.
CTextList SplitFields(const wchar_t* line);
// A text as one field of a data line: quoted when it holds a comma or a double quote, or
// starts with a blank; line breaks become blanks.
CString FieldText(const CString& text);
// True when the field starts with a number (after blanks, an optional sign and a digit, or a
// point and a digit).
bool FieldIsNumber(const CString& field);

struct PelletRecord {
  CString name;
  double diameter = 0;         // millimetres; the shot request takes diameter / 2000 (radius in m)
  unsigned char material = 0;  // 1 lead ("L"), 2 otherwise ("S")
  double secondValue = 0;      // passed unchanged into the shot request

  PelletRecord() = default;
  // Fewer than 4 fields: empty name and zeros.
  explicit PelletRecord(const CTextList& fields);
  CString Format() const;  // "%s, %0.2f, %s, %0.2f"
};

struct ShotLoadRecord {
  static constexpr int kMaxCounts = 30;
  CString name;
  int loadWeight = 0;       // the shot request takes it / 1000
  std::vector<int> counts;  // pellets of each pellet size, in the pellet list's order

  ShotLoadRecord() = default;
  // Fewer than 3 fields: empty name and no counts; counts beyond the 30th are dropped.
  explicit ShotLoadRecord(const CTextList& fields);
  CString Format() const;  // "%s, %d" and ", %d" for each count (at least one)
};

struct ChokeRecord {
  CString name;
  double distance1 = 0;  // metres: first reference distance
  double pattern1 = 0;   // pattern size at distance 1
  double distance2 = 0;
  double pattern2 = 0;
  int key = -1;  // what guns store; -1 until one is given

  ChokeRecord() = default;
  // The four values from fields 2 to 5 when there are at least five fields, else 0; the key
  // from the sixth field, else -1.
  explicit ChokeRecord(const CTextList& fields);
  void Init() { *this = ChokeRecord(); }
  CString Format() const;  // "%s, %0.4f, %0.4f, %0.4f, %0.4f, %d"
};

// The clay block the engine takes for a clay kind: 18 single-precision values.
struct EngineClayBlock {
  float values[18];
};

struct ClayRecord {
  static constexpr int kValueCount = 18;
  CString name;
  // Values 1 to 18 in the line's order. The defaults are those of a clay made in the editor;
  // a clay read from a line takes 0 for each value the line does not hold.
  double mass = 0.11;    // kg
  double area1 = 0.009;  // m²
  double area2 = 0.003;
  double coefficient1 = 0.8;
  double coefficient2 = 1.0;
  double coefficient3 = 1.2;
  double coefficient4 = 2.0;
  double coefficient5 = 0.4;
  int angle1 = -6;  // degrees
  int count1 = 100;
  int count2 = 10;
  double coefficient6 = 1.55;
  double coefficient7 = 1.2;
  int angle2 = 14;
  int angle3 = -6;
  int angle4 = -17;
  double coefficient8 = 1.0;
  double length = 0;  // metres
  int kind = 1;       // 2 for a clay read from the file under the name "rabbit"

  ClayRecord() = default;
  explicit ClayRecord(const CTextList& fields);
  void Init() { *this = ClayRecord(); }
  CString Format() const;
  int GetKind() const { return kind; }
  bool IsNamed(const wchar_t* text) const { return name.CompareNoCase(text) == 0; }
  void ToEngineClay(EngineClayBlock& block) const;
};
