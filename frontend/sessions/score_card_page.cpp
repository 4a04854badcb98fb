/*
 * Lays the score card out from the top down, letting an optional title push the heading and
 * entries lower, while the notice keeps a fixed place at the foot. Entries are read through
 * borrowed pointers, so they must still exist when Build runs.
 */
#include "sessions/score_card_page.h"

#include "sessions/score_card.h"

namespace {

constexpr int kWeightNormal = 1;
constexpr int kWeightBold = 2;
constexpr int kMarksPerPrintedRow = 25;
constexpr wchar_t kNotice[] = L"Scored with Velkora, the dry-fire shooting trainer";

}  // namespace

int ScoreCardPage::Build(const CString& shooter, const CString& subtitle, bool colour) {
  AddImage(m_texts.InstallFilePath(colour ? L"Images\\VK400Colour.png" : L"Images\\VK400Grey.png"), 800, 25, 150, 76);
  SetFont(kWeightNormal, 120);
  AddText(m_texts.Today(kCardDateFormatMessage), 50, 30, 300, 25);
  if (!shooter.IsEmpty()) {
    SetFont(kWeightBold, 160);
    AddText(shooter, 50, 65, 500, 30);
  }
  if (!subtitle.IsEmpty()) {
    SetFont(kWeightNormal, 120);
    AddText(subtitle, 50, 95, 900, 25);
  }
  int y = 155;
  if (!m_title.IsEmpty()) {
    SetFont(kWeightBold, 180);
    AddText(m_title, 50, 135, 900, 30);
    y = 200;
  }
  SetFont(kWeightBold, 180);
  CString heading = m_texts.SectionText(kCardHeadingMessage);
  if (heading.IsEmpty()) {
    heading = L"Scorecard";
  }
  AddText(heading, 50, y, 900, 30);
  AddLine(50, y + 34, 900, 0);

  SetFont(kWeightNormal, 110);
  // Entries start at 205, or at 250 when there is a title.
  int row = y + 50;
  for (const ScoreCardEntry* entry : m_entries) {
    if (entry != nullptr) {
      AddText(entry->name, 50, row, 240, 17);
      const bool rings = (entry->flags & kEntryRingScores) != 0;
      int x = 300;
      for (int k = 0; k < entry->marks.GetLength(); ++k) {
        // Wrapping moves row itself, so the next entry clears the extra lines: 60 marks wrap twice
        // and advance it 48 + 30 = 78. A null entry still takes its 30.
        if (k > 0 && k % kMarksPerPrintedRow == 0) {
          row += 24;
          x = 300;
        }
        const wchar_t mark = entry->marks[k];
        if (rings) {
          AddText(CString(mark), x, row, 20, 20);
        } else {
          AddScoreMark(mark, x, row, 20, 20);
        }
        // Each fifth mark is followed by a wider gap: the sixth starts at 300 + 4 * 23 + 28 = 420.
        x += k % 5 == 4 ? 28 : 23;
      }
    }
    row += 30;
  }

  SetFont(kWeightNormal, 90);
  AddText(kNotice, 50, 980, 900, 16, kPageAlignCentre);
  return 0;
}
