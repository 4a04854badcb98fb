/*
 * Shows a score card as an owner-drawn list box and prints, saves or uploads it. The card holds
 * the entries and works out row heights, while the list keeps one pointer per entry in the same
 * order, so a list index is also a card index. Changes of the whole content go to the card first
 * and then through Refill; small changes remeasure or repaint only the rows concerned. SetFrame
 * makes the card and the page texts, CreateList makes the list, and either may come first because
 * both refill. Print and SavePdf share FillPage and differ in where the page is written.
 */
#include "sessions/win/score_card_view.h"

#include <cwchar>

#include "data/target_round.h"
#include "foundation/app_data.h"
#include "foundation/win/date_text.h"
#include "foundation/win/message_section.h"
#include "sessions/session_frame.h"
#include "results/win/pdf_file.h"

namespace {

// Without LBS_HASSTRINGS the list stores the pointer given to LB_ADDSTRING instead of copying a
// text, and without LBS_SORT it keeps the order of adding. The variable style makes it ask for the
// height of each row as the row is added.
constexpr DWORD kListStyle =
    WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWVARIABLE | LBS_NOINTEGRALHEIGHT;
constexpr int kListInitialHeight = 400;
// A rifle target is shown on this station number.
// The target kind of the frame's rifle target mode (the rifle target command and its session).

// Section "Scorecard" below the root section, today's date and the install folder.
class WindowsPageTexts : public ScoreCardPageTexts {
 public:
  explicit WindowsPageTexts(SessionFrame* frame) : m_frame(frame) {}
  CString SectionText(int n) override { return Section().GetText(static_cast<UINT>(n)); }
  CString Today(int formatMessage) override {
    CDateText date;
    SYSTEMTIME now;
    GetLocalTime(&now);
    date.InitFromSystemTime(now);
    return date.FormatWithSection(Section(), static_cast<UINT>(formatMessage));
  }
  CString InstallFilePath(const wchar_t* name) override { return m_frame->Settings().InstallFilePath(name); }

 private:
  // Loads the section when a text is first needed and reuses it afterwards.
  CMessageSection& Section() {
    if (!m_section.IsLoaded()) {
      m_section.LoadSubSection(RootMessageSection, L"Scorecard");
    }
    return m_section;
  }
  SessionFrame* m_frame;
  CMessageSection m_section;
};

// Lets the upload open the subscription dialog through the outputs, owned by the thread's active
// window.
class OutputsEditor : public SubscriptionEditor {
 public:
  explicit OutputsEditor(ScoreCardOutputs& outputs) : m_outputs(outputs) {}
  bool Edit(CString& email, int& onlineScores) override {
    return m_outputs.EditSubscription(GetActiveWindow(), email, onlineScores);
  }

 private:
  ScoreCardOutputs& m_outputs;
};

}  // namespace

CScoreCardView::CScoreCardView(ScoreCardOutputs& outputs) : m_outputs(outputs) { EnsureGdiplus(); }

CScoreCardView::~CScoreCardView() {
  // The list's items point into the card: the list goes first.
  if (m_list != nullptr && IsWindow()) {
    ::DestroyWindow(m_list);
  }
}

void CScoreCardView::SetFrame(SessionFrame* frame) {
  m_frame = frame;
  // A new card takes over the legend setting of the one it replaces; the first card starts with
  // the legend on.
  const bool legend = m_card == nullptr || m_card->GetLegend();
  // This frees the old card and its entries while the list still holds pointers to them, so the
  // Refill below must not be dropped.
  m_card = std::make_unique<CScoreCard>(frame);
  m_card->SetLegend(legend);
  m_pageTexts = std::make_unique<WindowsPageTexts>(frame);
  Refill();
}

// Dialogs are owned by the top-level window, not by this child view, so that the whole window is
// disabled while they are open.
HWND CScoreCardView::Owner() const {
  HWND root = ::GetAncestor(m_hWnd, GA_ROOT);
  return root != nullptr ? root : m_hWnd;
}

void CScoreCardView::CreateList(int width) {
  if (m_list == nullptr) {
    // For a child window the menu argument carries the control id, which the measure and draw
    // handlers compare with CtlID.
    m_list = ::CreateWindowExW(0, L"LISTBOX", nullptr, kListStyle, 0, 0, width, kListInitialHeight, m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kScoreCardListId)),
                               CWindow::InstanceOfThisModule(), nullptr);
    // Entries put into the card before the list existed appear now.
    Refill();
  }
  RECT client{};
  GetClientRect(&client);
  ::SetWindowPos(m_list, nullptr, 0, 0, width, client.bottom - client.top, SWP_NOMOVE | SWP_NOZORDER);
}

void CScoreCardView::Refill() {
  if (m_list == nullptr || m_card == nullptr) {
    return;
  }
  ::SendMessageW(m_list, WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(m_list, LB_RESETCONTENT, 0, 0);
  // Null entries are added too: each is a blank line, and leaving it out would shift the later
  // list indexes against the card's.
  for (int i = 0; i < m_card->GetCount(); ++i) {
    ::SendMessageW(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_card->GetEntry(i)));
  }
  ::SendMessageW(m_list, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(m_list, nullptr, TRUE);
}

// The caller must have checked that the list exists.
void CScoreCardView::Relayout() {
  // One pixel higher and back: the list lays its items out again.
  RECT r{};
  ::GetWindowRect(m_list, &r);
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  ::SetWindowPos(m_list, nullptr, 0, 0, w, h + 1, SWP_NOMOVE | SWP_NOZORDER);
  ::SetWindowPos(m_list, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER);
}

void CScoreCardView::SetLegend(bool on) {
  if (m_card == nullptr) {
    return;
  }
  m_card->SetLegend(on);
  // Only row 0 carries the legend, so it is the only height to set again; the rows below it move,
  // hence the repaint of the whole list.
  if (m_list != nullptr && m_card->GetCount() > 0) {
    ::SendMessageW(m_list, LB_SETITEMHEIGHT, 0, m_card->MeasureItem(0));
    ::InvalidateRect(m_list, nullptr, TRUE);
  }
}

// Before SetFrame this and the Show methods do nothing. With a card but no list the card still
// changes, and CreateList shows the result later.
void CScoreCardView::Reset(int mode) {
  if (m_card == nullptr) {
    return;
  }
  m_card->Reset(mode);
  Refill();
}

void CScoreCardView::ShowTarget(int n) {
  if (m_card != nullptr) {
    m_card->ShowTarget(n);
    Refill();
  }
}

void CScoreCardView::ShowLayout(const CTargetRound* filter) {
  if (m_card != nullptr) {
    m_card->ShowLayout(filter);
    Refill();
  }
}

void CScoreCardView::ShowExercisePlan(const ScoreCardTraining& training, const ScoreCardExercise& exercise) {
  if (m_card != nullptr) {
    m_card->ShowExercisePlan(training, exercise);
    Refill();
  }
}

void CScoreCardView::AddRingScores(const CString& text, bool newEntry, int flags, void* data) {
  if (m_card == nullptr) {
    return;
  }
  m_card->AddRingScores(text, newEntry, flags, data);
  if (m_list == nullptr) {
    return;
  }
  // The list follows the card without a refill, which keeps its scroll position. With three
  // entries last is 2; with an empty card it is -1 and no row is remeasured.
  const int last = m_card->GetCount() - 1;
  if (newEntry) {
    ::SendMessageW(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_card->GetEntry(last)));
  } else if (last >= 0) {
    ::SendMessageW(m_list, LB_SETITEMHEIGHT, last, m_card->MeasureItem(last));
  }
  ::InvalidateRect(m_list, nullptr, TRUE);
}

void CScoreCardView::AppendMark(int index, wchar_t mark) {
  if (m_card == nullptr) {
    return;
  }
  const CScoreCard::MarkChange change = m_card->AppendMark(index, mark);
  // The card has already taken the mark at this point, so a list created later still shows it.
  if (change == CScoreCard::MarkChange::kIgnored || m_list == nullptr) {
    return;
  }
  if (change == CScoreCard::MarkChange::kRemeasure) {
    ::SendMessageW(m_list, LB_SETITEMHEIGHT, index, m_card->MeasureItem(index));
    ::InvalidateRect(m_list, nullptr, TRUE);
  } else {
    // The row kept its height, so repainting its own rectangle is enough. In the other branch the
    // rows below may move and the whole list is repainted.
    RECT item{};
    if (::SendMessageW(m_list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item)) != LB_ERR) {
      ::InvalidateRect(m_list, &item, FALSE);
    }
  }
  ::UpdateWindow(m_list);
  Relayout();
}

void CScoreCardView::UpdateTrainingHighlight(const ScoreCardTraining& training) {
  if (m_card == nullptr) {
    return;
  }
  const CScoreCard::HighlightChange change = m_card->UpdateTrainingHighlight(training);
  if (m_list == nullptr) {
    return;
  }
  // Scrolling comes before the rectangles are read, because LB_GETITEMRECT answers for the current
  // scroll position. A negative topIndex leaves the list where it is.
  if (change.topIndex >= 0) {
    ::SendMessageW(m_list, LB_SETTOPINDEX, change.topIndex, 0);
  }
  for (int index : change.changed) {
    RECT item{};
    if (::SendMessageW(m_list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item)) != LB_ERR) {
      ::InvalidateRect(m_list, &item, FALSE);
    }
  }
  ::UpdateWindow(m_list);
}

void CScoreCardView::SelectEntry(const LayoutTarget* key) {
  if (m_card == nullptr || m_list == nullptr) {
    return;
  }
  const int index = key == nullptr ? 0 : m_card->FindEntry(key);
  // This also covers a null key with an empty card, where index 0 is not below a count of 0.
  // LB_SETCURSEL sends no LBN_SELCHANGE, so selecting here does not run OnSelChange.
  if (index < 0 || index >= m_card->GetCount()) {
    return;
  }
  ::SendMessageW(m_list, LB_SETCURSEL, index, 0);
}

void CScoreCardView::ClearExtraControls() {
  for (int i = 0; i < m_extraControls; ++i) {
    for (int first : {kScoreCardExtraFirstId, kScoreCardExtraSecondId}) {
      if (HWND child = GetDlgItem(first + i)) {
        ::DestroyWindow(child);
      }
    }
  }
  m_extraControls = 0;
}

CString CScoreCardView::EntryNames() const {
  CString names;
  for (int i = 0; m_card != nullptr && i < m_card->GetCount(); ++i) {
    const ScoreCardEntry* entry = m_card->GetEntry(i);
    if (entry == nullptr) continue;  // a blank line between groups
    if (!names.IsEmpty()) names += L"|";
    names += entry->name;
  }
  return names;
}

// The mode and the round order are read from the frame at the time of the call; without a card or
// frame the string is empty.
CString CScoreCardView::BuildScoreString(int groupSize) const {
  if (m_card == nullptr || m_frame == nullptr) {
    return CString();
  }
  return m_card->BuildScoreString(groupSize, m_frame->ScoreCardMode(), m_frame->Cycle().roundOrder);
}

void CScoreCardView::FillPage(ScoreCardPage& page, bool colour) {
  if (m_card == nullptr) {
    return;
  }
  // Null entries are handed over as well, so the page gets the blank lines between groups.
  for (int i = 0; i < m_card->GetCount(); ++i) {
    page.AddEntry(m_card->GetEntry(i));
  }
  CString subtitle;
  // In rifle mode the frame's score text becomes the title and the subtitle comes from the message
  // section. Otherwise SetTitle is not called and the layout's name is the subtitle.
  if (m_frame->Cycle().targetKind == rifle::kRifleTargetKind) {
    page.SetTitle(m_frame->RifleTargetScoreText());
    subtitle = m_pageTexts->SectionText(kCardRifleSubtitleMessage);
  } else {
    subtitle = m_frame->LayoutDisplayName();
  }
  ShooterValues shooter;
  // Without a current shooter the page is built with an empty name. Build comes last, after the
  // entries and the title are in place.
  const CString name = m_frame->GetCurrentShooter(shooter) ? shooter.name : CString();
  page.Build(name, subtitle, colour);
}

void CScoreCardView::Print() {
  if (m_frame == nullptr) {
    return;
  }
  bool colour = false;
  std::unique_ptr<PageOutput> printer =
      m_outputs.ChoosePrinter(Owner(), m_pageTexts->SectionText(kCardDocumentNameMessage), &colour);
  // Null means the print dialog was cancelled, which needs no message.
  if (printer == nullptr) {
    return;
  }
  ScoreCardPage page(*m_pageTexts);
  FillPage(page, colour);
  // The first step that fails skips the rest, so Finish runs only after the page was written.
  const bool printed = printer->Begin(1) && printer->WritePage(page) && printer->Finish();
  // The printer is released before the message box, so it is not held while the box waits for an
  // answer.
  printer.reset();
  if (!printed) {
    m_frame->ShowMessageBox(m_pageTexts->SectionText(kCardPrintFailedMessage),
                            m_pageTexts->SectionText(kCardDocumentNameMessage), msgbox::kOk | msgbox::kIconWarning);
  }
}

void CScoreCardView::SavePdf() {
  if (m_frame == nullptr) {
    return;
  }
  const CString title = m_pageTexts->SectionText(kCardSaveTitleMessage);
  // The filter text is cut to at most 300 characters.
  const CString filter = m_pageTexts->SectionText(kCardSaveFilterMessage).Left(300);
  CString path;
  if (!m_outputs.ChooseSavePath(Owner(), title, filter, path)) {
    return;
  }
  // Reports a failure with the sign of the error turned round, so -3 would be shown as 3. The path
  // is captured by reference, so the message names it as it stands when the failure is reported.
  // The section is a local one because the number and path are set into it.
  auto refuse = [&](int error) {
    CString number;
    number.Format(L"%d", -error);
    CMessageSection section;
    section.LoadSubSection(RootMessageSection, L"Scorecard");
    section.SetStringItem(1, number);
    section.SetStringItem(2, path);
    const CString text = section.GetTextWithItems(kCardSaveFailedMessage);
    m_frame->ShowMessageBox(text, title, msgbox::kOk | msgbox::kIconWarning);
  };
  // A nonzero result stops here, before a page is built or a file written.
  if (const int error = AddPdfEnding(path)) {
    refuse(error);
    return;
  }
  ScoreCardPage page(*m_pageTexts);
  // A PDF is built in colour, whereas Print follows what the chosen printer can do.
  FillPage(page, true);
  // The first callback makes the PDF output over the opened file and the second writes the page
  // into it. Both use local objects by reference, so they must not be kept beyond this call.
  const int error = WritePdfFile(
      path, [this](FILE* file) { return m_outputs.MakePdf(file); }, 1,
      [&](PageOutput& pdf) { return pdf.WritePage(page); });
  if (error != 0) {
    refuse(error);
  }
}

void CScoreCardView::UploadScoreCard() {
  if (m_frame == nullptr) {
    return;
  }
  // The editor lives only for this call. The :: below is needed because the member of the same
  // name would otherwise hide the global function.
  OutputsEditor editor(m_outputs);
  ::UploadScoreCard(*m_frame, editor);
}

LRESULT CScoreCardView::OnSize(UINT, WPARAM, LPARAM lParam, BOOL&) {
  // WM_SIZE can arrive before CreateList has run.
  if (m_list != nullptr) {
    ::SetWindowPos(m_list, nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam), SWP_NOMOVE | SWP_NOZORDER);
    ::InvalidateRect(m_list, nullptr, TRUE);
  }
  return 0;
}

LRESULT CScoreCardView::OnMeasureItem(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
  auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
  // Other controls' messages are passed on as unhandled, as are the list's own while there is no
  // card.
  if (measure->CtlID != kScoreCardListId || m_card == nullptr) {
    handled = FALSE;
    return 0;
  }
  // The list asks during LB_ADDSTRING, so the card must hold the entry before its row is added.
  measure->itemHeight = static_cast<UINT>(m_card->MeasureItem(static_cast<int>(measure->itemID)));
  return TRUE;
}

LRESULT CScoreCardView::OnDrawItem(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
  auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
  if (draw->CtlID != kScoreCardListId || m_card == nullptr) {
    handled = FALSE;
    return 0;
  }
  // An item id of -1 means an empty list is only showing its focus, so there is no entry to draw.
  if (draw->itemID == static_cast<UINT>(-1)) {
    return TRUE;
  }
  const int index = static_cast<int>(draw->itemID);
  const ScoreCardEntry* entry = m_card->GetEntry(index);
  CardItemContext context;
  context.index = index;
  context.left = static_cast<float>(draw->rcItem.left);
  context.top = static_cast<float>(draw->rcItem.top);
  context.width = static_cast<float>(draw->rcItem.right - draw->rcItem.left);
  context.bottom = static_cast<float>(draw->rcItem.bottom);
  context.legend = m_card->GetLegend();
  context.marksPerRow = m_card->GetMarksPerRow();
  RECT client{};
  ::GetClientRect(m_list, &client);
  context.listClientWidth = client.right - client.left;
  if (m_frame != nullptr) {
    // Keys are compared by address, not by name. The null check keeps an entry without a key from
    // matching when the frame returns null.
    context.currentStation = entry != nullptr && entry->key != nullptr && entry->key == m_frame->GetStationName();
    if (index == 0 && context.legend) {
      context.legendTitle = m_frame->RootMessage(kLegendTitleMessage, {});
      // The four legend texts have the message numbers directly after the title's, +1 to +4.
      for (int k = 0; k < 4; ++k) {
        context.legendTexts[k] = m_frame->RootMessage(kLegendTitleMessage + 1 + k, {});
      }
    }
  }
  std::vector<DrawStep> steps;
  AddEntrySteps(steps, entry, context);
  // A row that yields no steps is left as it is, without making a Graphics object.
  if (!steps.empty()) {
    Gdiplus::Graphics graphics(draw->hDC);
    DrawCardSteps(graphics, draw->hDC, steps, m_fonts);
  }
  return TRUE;
}

// The card owns its entries: the list only points at them.
LRESULT CScoreCardView::OnDeleteItem(UINT, WPARAM, LPARAM, BOOL&) { return TRUE; }

LRESULT CScoreCardView::OnCtlColor(UINT, WPARAM wParam, LPARAM, BOOL&) {
  ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
  // The brush is a stock object, so nobody has to delete it; the transparent mode set above lets
  // it show behind the text.
  return reinterpret_cast<LRESULT>(::GetStockObject(LTGRAY_BRUSH));
}

LRESULT CScoreCardView::OnSectionButton(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  // With a zero lParam the message is ignored, whichever button wParam names.
  if (lParam == 0) {
    return 0;
  }
  switch (wParam) {
    case kCardButtonPrint:
      Print();
      break;
    case kCardButtonSavePdf:
      SavePdf();
      break;
    case kCardButtonUpload:
      UploadScoreCard();
      break;
    default:
      break;
  }
  return 0;
}

LRESULT CScoreCardView::OnAnchorPoints(WORD, WORD, HWND, BOOL&) {
  if (m_frame != nullptr && m_frame->OnAnchorPoints() != 0) {
    RefreshPlan();
  }
  return 0;
}

LRESULT CScoreCardView::OnSelChange(WORD, WORD, HWND, BOOL&) {
  if (m_card == nullptr || m_frame == nullptr) {
    return 0;
  }
  const int index = static_cast<int>(::SendMessageW(m_list, LB_GETCURSEL, 0, 0));
  ScoreCardEntry* entry = m_card->GetEntry(index);
  // Only ring score entries are reported to the frame; choosing a blank line or another kind of
  // entry has no effect beyond the list's own selection.
  if (entry != nullptr && (entry->flags & kEntryRingScores) != 0) {
    m_frame->OnScoreCardEntryChosen(index, entry);
  }
  return 0;
}
