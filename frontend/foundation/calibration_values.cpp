/*
 * Fills calibration values with defaults: fixed head limits chosen by device type, and the values
 * of one section of a text file. The text reader takes one line at a time through a chain of
 * states, where the counts line decides how many lines the row states use up. Fields are written
 * straight into the object, so a failed reading can leave it partly changed.
 */
#include "foundation/calibration_values.h"

#include <algorithm>

#include "foundation/equipment.h"
#include "foundation/number_text.h"
#include "foundation/text_file.h"

void CalibrationValues::SetHeadLimitsForDevice() {
  const int first[4] = {163, 123, 163, 123};
  const int later[4] = {100, 292, 100, 292};
  const int* limits = deviceType == 1 ? first : later;
  for (int i = 0; i < 8; ++i) headLimits[i] = limits[i % 4];
}

namespace {

// A missing field reads as 0, so a short line is accepted rather than refused.
int Value(const CTextList& fields, int i) { return i < fields.GetCount() ? TextToInt(fields[i]) : 0; }

}  // namespace

bool CalibrationValues::ReadDefaults(const std::string& fileBytes, int manual) {
  const wchar_t* section = manual == 1 ? L"Manual" : L"Auto";
  // The order matters: the header test below takes every state after WaitSection as inside the
  // chosen section.
  enum State { WaitGeneral, GeneralLine, WaitSection, Counts, Points, Head1, Head2, List1, List2, Rows, Done };
  State state = WaitGeneral;
  int pointCount = 0, headLength = 0, rowCount = 0, done = 0;

  CTextFile in;
  in.OpenBytes(fileBytes);
  for (CString line; state != Done && in.ReadLine(line);) {
    TrimLineEnd(line);
    if (line.IsEmpty() || line[0] == L'\'') continue;
    bool isHeader = line == L"General" || line == L"Manual" || line == L"Auto";
    if (state == WaitGeneral) {
      if (line == L"General") state = GeneralLine;
      continue;
    }
    if (isHeader) {
      if (line == section) {
        state = Counts;
        continue;
      }
      // Another section's header: the chosen section has ended (or not begun).
      if (state > WaitSection) break;
      continue;
    }
    CTextList f = SplitFields(line);
    switch (state) {
      case GeneralLine:
        for (int i = 0; i < 4; ++i) general[i] = Value(f, i);
        state = WaitSection;
        break;
      case WaitSection:
        break;
      case Counts:
        pointCount = std::max(0, Value(f, 0));
        headLength = std::max(0, Value(f, 1));
        rowCount = 0;
        for (int i = 0; i < 4; ++i) {
          // Negative counts become 0, so one group cannot cancel another in rowCount.
          groupCounts[i] = std::max(0, Value(f, 2 + i));
          rowCount += groupCounts[i];
        }
        // headTableLength is capped for storage while headLength keeps the full count: with H =
        // 10, rows 0 to 7 are stored and two more are only counted before Head2 starts.
        headTableLength = std::min(headLength, static_cast<int>(kMaxHeadTable));
        points.clear();
        targetRows.clear();
        valueLists[0].clear();
        valueLists[1].clear();
        done = 0;
        // A state with no rows has to be skipped, since ++done would pass 0 without ever equalling
        // it. The two list lines are expected in either section, even when they hold no values.
        state = pointCount > 0 ? Points : headLength > 0 ? Head1 : List1;
        break;
      case Points:
        if (done < kMaxPoints) {
          CalibrationPoint p;
          p.x = Value(f, 1);
          p.y = Value(f, 2);
          p.kind = Value(f, 3);
          // 'C' gives 2; a missing letter gives 0, the same as 'A'.
          p.letter = f.GetCount() > 4 && !f[4].IsEmpty() ? f[4][0] - L'A' : 0;
          p.value = Value(f, 5);
          if (f.GetCount() > 6) p.text = f[6];
          points.push_back(p);
        }
        if (++done == pointCount) {
          done = 0;
          state = headLength > 0 ? Head1 : List1;
        }
        break;
      case Head1:
      case Head2:
        if (done < kMaxHeadTable) {
          CalibrationSpot& s = headTables[state == Head1 ? 0 : 1][done];
          s.x = Value(f, 1);
          s.y = Value(f, 2);
        }
        if (++done == headLength) {
          done = 0;
          state = state == Head1 ? Head2 : List1;
        }
        break;
      case List1:
      case List2: {
        std::vector<int>& list = valueLists[state == List1 ? 0 : 1];
        int n = std::max(0, Value(f, 0));
        // n may promise more values than the line has: "3, 10, 20" keeps 10 and 20.
        for (int i = 1; i <= n && i < f.GetCount() && static_cast<int>(list.size()) < kMaxListValues; ++i)
          list.push_back(Value(f, i));
        state = state == List1 ? List2 : (rowCount > 0 ? Rows : Done);
        break;
      }
      case Rows:
        if (done < kMaxTargetRows) {
          CalibrationTargetRow r;
          r.servoOffset = Value(f, 1);
          r.pointIndex = Value(f, 2);
          r.spotX = Value(f, 3);
          r.spotY = Value(f, 4);
          targetRows.push_back(r);
        }
        if (++done == rowCount) state = Done;
        break;
      default:
        break;
    }
  }
  return state == Done;
}
