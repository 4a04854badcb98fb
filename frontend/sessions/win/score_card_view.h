// CScoreCardView: the score card in a section of the side panel, an owner-drawn list (id 11401)
// of the card's entries. The frame tells it what to list and appends a mark after every scored
// target; the section's buttons print, save and upload the card.
//
//   CScoreCardView card(outputs);
//   card.Create(panel, &rect, nullptr, WS_CHILD | WS_VISIBLE);
//   card.SetFrame(frame);
//   card.CreateList(260);
//   card.ShowLayout(nullptr);
//   card.AppendMark(card.Card().FindEntry(frame->GetStationName()), L'/');
#pragma once
#include <windows.h>

#include <cstdio>
#include <memory>

#include "platform/win/window_impl.h"
#include "results/page_items.h"
#include "results/report_output.h"
#include "sessions/score_card.h"
#include "sessions/score_card_page.h"
#include "sessions/win/card_graphics.h"

class CMessageSection;

// Ids and messages of the card.
enum ScoreCardIds : int {
  kScoreCardListId = 11401,
  kScoreCardExtraFirstId = 11200,
  kScoreCardExtraSecondId = 11300,
  kAnchorPointsCommand = 32901,
};
inline constexpr UINT kSectionButtonMessage = WM_USER + 80;
enum ScoreCardButtons : WPARAM {
  kCardButtonPrint = 0x1000,
  kCardButtonSavePdf = 0x4000,
  kCardButtonUpload = 0x8000,
};

// The printer, the PDF file and the online card's subscription dialog, which results output
// provides; tests give recording doubles.
class ScoreCardOutputs {
 public:
  virtual ~ScoreCardOutputs() = default;
  // Printing and PDF files can be made (the section shows its buttons).
  virtual bool Available() = 0;
  // The print dialog (pages 1 to 1); null when it was cancelled. colour: the chosen printer has
  // more than one bit per pixel or more than one plane.
  virtual std::unique_ptr<PageOutput> ChoosePrinter(HWND owner, const CString& documentName, bool* colour) = 0;
  // The save dialog (title, filter with "|" between its parts, default extension "pdf"); false
  // when it was cancelled.
  virtual bool ChooseSavePath(HWND owner, const CString& title, const CString& filter, CString& path) = 0;
  // A PDF document written to the open file (the caller closes it).
  virtual std::unique_ptr<PageOutput> MakePdf(FILE* file) = 0;
  // The online card's subscription dialog: true when the user confirmed.
  virtual bool EditSubscription(HWND owner, CString& email, int& onlineScores) = 0;
};

class CScoreCardView : public CWindowImpl<CScoreCardView> {
 public:
  DECLARE_WND_CLASS(L"VkScoreCardView")

  // The outputs must outlive the view.
  explicit CScoreCardView(ScoreCardOutputs& outputs);
  ~CScoreCardView() override;

  BEGIN_MSG_MAP(CScoreCardView)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_MEASUREITEM, OnMeasureItem)
    MESSAGE_HANDLER(WM_DRAWITEM, OnDrawItem)
    MESSAGE_HANDLER(WM_DELETEITEM, OnDeleteItem)
    MESSAGE_HANDLER(WM_CTLCOLORLISTBOX, OnCtlColor)
    MESSAGE_HANDLER(WM_CTLCOLORSTATIC, OnCtlColor)
    MESSAGE_HANDLER(kSectionButtonMessage, OnSectionButton)
    COMMAND_ID_HANDLER(kAnchorPointsCommand, OnAnchorPoints)
    COMMAND_HANDLER(kScoreCardListId, LBN_SELCHANGE, OnSelChange)
  END_MSG_MAP()

  // The frame, set right after the view is created; it must outlive the view.
  void SetFrame(SessionFrame* frame);
  SessionFrame* GetFrame() const { return m_frame; }
  CScoreCard& Card() { return *m_card; }
  // The names of the card's entries as it lists them (its blank lines left out), joined by '|'.
  CString EntryNames() const;
  HWND GetList() const { return m_list; }

  // Creates the list once (width x 400), then sizes it to width x the view's client height.
  void CreateList(int width);
  void SetLegend(bool on);
  void Reset(int mode);
  void ShowTarget(int n);
  void ShowLayout(const CTargetRound* filter);
  void ShowExercisePlan(const ScoreCardTraining& training, const ScoreCardExercise& exercise);
  void AddRingScores(const CString& text, bool newEntry, int flags, void* data);
  void AppendMark(int index, wchar_t mark);
  void UpdateTrainingHighlight(const ScoreCardTraining& training);
  int FindEntry(const LayoutTarget* key) const { return m_card->FindEntry(key); }
  // Moves the caret to the entry of key (entry 0 for null) and scrolls it into view.
  void SelectEntry(const LayoutTarget* key);
  // The card shows no room plan: the frame never puts one in use.
  void SelectTarget(int n) {}
  void RefreshPlan() {}
  void ClearExtraControls();
  CString BuildScoreString(int groupSize) const;
  CString GetExerciseEntryText(const ScoreCardTraining& training, const ScoreCardExercise* exercise) const {
    return m_card->GetExerciseEntryText(training, exercise);
  }
  // Hands the card's entries, title and subtitle to the page and builds it.
  void FillPage(ScoreCardPage& page, bool colour);

  // The section's buttons.
  void Print();
  void SavePdf();
  void UploadScoreCard();

  // The page's texts: section "Scorecard", today, the install folder.
  ScoreCardPageTexts& PageTexts() { return *m_pageTexts; }

 private:
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnMeasureItem(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDrawItem(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDeleteItem(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCtlColor(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSectionButton(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnAnchorPoints(WORD, WORD, HWND, BOOL&);
  LRESULT OnSelChange(WORD, WORD, HWND, BOOL&);

  // Puts the card's items into the list again.
  void Refill();
  void Relayout();
  HWND Owner() const;

  ScoreCardOutputs& m_outputs;
  SessionFrame* m_frame = nullptr;
  std::unique_ptr<CScoreCard> m_card;
  std::unique_ptr<ScoreCardPageTexts> m_pageTexts;
  int m_extraControls = 0;
  HWND m_list = nullptr;
  CardFonts m_fonts;
};
