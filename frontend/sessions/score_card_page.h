// ScoreCardPage: the score card laid out as one page of the page model, which the card prints
// or writes as a PDF file. Positions in thousandths of the page.
#pragma once
#include <vector>

#include "platform/core/cstring.h"
#include "results/page_items.h"

struct ScoreCardEntry;

// What the page reads besides the card: the texts of section "Scorecard", today's date and
// the install folder's pictures.
class ScoreCardPageTexts {
 public:
  virtual ~ScoreCardPageTexts() = default;
  // Message n of section "Scorecard"; empty when there is none.
  virtual CString SectionText(int n) = 0;
  // Today's local date, formatted with message n of section "Scorecard".
  virtual CString Today(int formatMessage) = 0;
  // The install folder followed by the name.
  virtual CString InstallFilePath(const wchar_t* name) = 0;
};

enum ScoreCardSectionMessages {
  kCardSaveTitleMessage = 10,
  kCardSaveFilterMessage = 11,
  kCardSaveFailedMessage = 12,  // !1 the negated error, !2 the path
  kCardPrintFailedMessage = 13,
  kCardDateFormatMessage = 20,
  kCardRifleSubtitleMessage = 21,
  kCardHeadingMessage = 22,
  kCardDocumentNameMessage = 120,
};

class ScoreCardPage : public PageItemList {
 public:
  // The texts must outlive the page.
  explicit ScoreCardPage(ScoreCardPageTexts& texts) : m_texts(texts) {}

  // An entry to print, in card order (not owned); null stands for a blank line.
  void AddEntry(const ScoreCardEntry* entry) { m_entries.push_back(entry); }
  void SetTitle(const wchar_t* title) { m_title = title != nullptr ? title : L""; }
  // Appends the page's items: logo, date, shooter, subtitle, title, heading, a line, the
  // entries' names and marks, and the notice. The shooter and the subtitle may be empty.
  int Build(const CString& shooter, const CString& subtitle, bool colour);

 private:
  ScoreCardPageTexts& m_texts;
  std::vector<const ScoreCardEntry*> m_entries;
  CString m_title;
};
