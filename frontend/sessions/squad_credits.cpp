/*
 * Keeps one row per shooter with the counters read from the user-access file, and holds edits
 * beside them as pending values until Commit writes them or Cancel drops them. A row's index in
 * m_rows is the handle shared by the getters, the filter, the edits and the printing. Paid and
 * credit left are not stored but derived from targets shot and targets owing whenever they are
 * shown or printed. The free functions at the end work on the active squad instead: they charge
 * what it owes and ask the user whether to retry while some records stay unwritten.
 */
#include "sessions/squad_credits.h"

#include "data/layout_text.h"
#include "data/user_access_file.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "sessions/active_squad.h"
#include "foundation/number_text.h"
#include "foundation/text_list.h"
#include "results/page_items.h"
#include "results/report_output.h"

namespace {

constexpr int kWeightNormal = 1;
constexpr int kWeightBold = 2;
// Page geometry, in thousandths of the page.
constexpr int kLeft = 50;
constexpr int kWidth = 900;
constexpr int kHeadTop = 119;
constexpr int kRowTop = 145;
// A full page of 35 rows puts the last one at 145 + 34 * 22 = 893 and its line at 914, just above
// the page number at 920. A larger step or more rows per page would run into it.
constexpr int kRowStep = 22;
// Each column's text starts 5 to the right of its rule in kRuleX, so the two tables must change
// together.
constexpr int kColumnX[4] = {55, 505, 655, 805};
constexpr int kColumnWidth[4] = {440, 145, 145, 145};
constexpr int kRuleX[5] = {50, 500, 650, 800, 950};

// Paid and credit left as the file's 32-bit counters give them, without overflow.
int Paid(int shot, int owing) { return static_cast<int>(static_cast<unsigned>(shot) - static_cast<unsigned>(owing)); }
// Owing -20 gives a credit left of 20. The unsigned subtraction wraps where negating the lowest
// int would be undefined.
int Left(int owing) { return static_cast<int>(0U - static_cast<unsigned>(owing)); }

CString Replace(CString text, const wchar_t* item, const CString& value) {
  text.Replace(item, value);
  return text;
}

}  // namespace

// Rows keep the order of the shooters. The pointers must not be null, since ReadCounters reads the
// id and name through them at once.
SquadCredits::SquadCredits(const CAppData& app, const UserPointers& shooters) : m_app(app) {
  m_rows.reserve(shooters.size());
  for (CUserDetails* shooter : shooters) {
    Row row;
    row.shooter = shooter;
    ReadCounters(row);
    m_rows.push_back(row);
  }
}

// GetBalance supplies the targets shot and GetCredits the targets owing, so a positive "credits"
// value here is a debt. Without a record the counters are left as they were, 0 in a new row.
void SquadCredits::ReadCounters(Row& row) {
  AccessShooter shooter{row.shooter->UserID, row.shooter->name};
  UserAccessFile access(m_app, &shooter);
  row.hasRecord = access.LoadCurrentUserLevel();
  if (row.hasRecord) {
    row.shot = access.GetBalance();
    row.owing = access.GetCredits();
  }
}

const SquadCredits::Row* SquadCredits::RowAt(int i) const {
  return i >= 0 && i < GetCount() ? &m_rows[static_cast<size_t>(i)] : nullptr;
}

CUserDetails* SquadCredits::GetShooter(int i) const { return RowAt(i) != nullptr ? RowAt(i)->shooter : nullptr; }
bool SquadCredits::HasRecord(int i) const { return RowAt(i) != nullptr && RowAt(i)->hasRecord; }
// 0 can mean an index outside the list, a shooter without a record or a true 0; HasRecord
// separates the last two.
int SquadCredits::GetShot(int i) const { return RowAt(i) != nullptr ? RowAt(i)->shot : 0; }
int SquadCredits::GetOwing(int i) const { return RowAt(i) != nullptr ? RowAt(i)->owing : 0; }
int SquadCredits::GetPendingShot(int i) const { return RowAt(i) != nullptr ? RowAt(i)->pendingShot : kUnchanged; }
int SquadCredits::GetPendingOwing(int i) const { return RowAt(i) != nullptr ? RowAt(i)->pendingOwing : kUnchanged; }

// The result holds indexes into m_rows, not positions in the filtered view, which is what
// BuildPage and Print expect as their rows.
std::vector<int> SquadCredits::Filter(const wchar_t* text) const {
  const CTextFilter filter(text != nullptr ? text : L"");
  std::vector<int> rows;
  for (int i = 0; i < GetCount(); ++i) {
    if (filter.Matches(m_rows[static_cast<size_t>(i)].shooter->name, 0)) rows.push_back(i);
  }
  return rows;
}

std::vector<CString> SquadCredits::RowTexts(int i) const {
  const Row* row = RowAt(i);
  if (row == nullptr) return {};
  return {row->shooter->name, IntText(Paid(row->shot, row->owing)), IntText(row->shot), IntText(Left(row->owing))};
}

// The counters are read back after the write, so kRecordThere is returned only once the new record
// can be loaded. Without a PasswordQuestions object the answer is the same as for a cancelled
// dialog.
SquadCredits::RecordState SquadCredits::EnsureRecord(int i) {
  if (i < 0 || i >= GetCount()) return kRecordFailed;
  Row& row = m_rows[static_cast<size_t>(i)];
  if (row.hasRecord) return kRecordThere;
  AccessShooter shooter{row.shooter->UserID, row.shooter->name};
  PasswordQuestions* questions = GetPasswordQuestions();
  CString password;
  if (questions == nullptr || !questions->AskNewPassword(&shooter, password)) return kRecordNotMade;
  UserAccessFile access(m_app, nullptr);
  if (access.WriteUserRecord(&shooter, password, kLevelUser) == 0) return kRecordFailed;
  ReadCounters(row);
  return row.hasRecord ? kRecordThere : kRecordFailed;
}

// Only owing changes, because targets shot is a fact the edit must not alter. With 100 shot,
// setting paid to 120 makes owing 100 - 120 = -20 and left 20; setting left to 20 gives the same
// owing and paid 100 + 20 = 120. The sums are unsigned so that extreme input wraps instead of
// overflowing.
bool SquadCredits::EditCell(int i, int column, int v, CString& paidText, CString& leftText) {
  if (i < 0 || i >= GetCount() || (column != kCreditsPaid && column != kCreditsLeft)) return false;
  Row& row = m_rows[static_cast<size_t>(i)];
  const auto s = static_cast<unsigned>(row.shot);
  const auto value = static_cast<unsigned>(v);
  if (column == kCreditsLeft) {
    row.pendingOwing = static_cast<int>(0U - value);
    paidText = IntText(static_cast<int>(s + value));
    leftText = IntText(v);
  } else {
    row.pendingOwing = static_cast<int>(s - value);
    paidText = IntText(v);
    leftText = IntText(static_cast<int>(value - s));
  }
  return true;
}

void SquadCredits::Reset(int i) {
  if (i < 0 || i >= GetCount()) return;
  // 0 is a real value to be written, unlike kUnchanged, so the account is cleared in the file only
  // at Commit.
  m_rows[static_cast<size_t>(i)].pendingOwing = 0;
  m_rows[static_cast<size_t>(i)].pendingShot = 0;
}

std::vector<CString> SquadCredits::Commit() {
  std::vector<CString> unwritten;
  for (Row& row : m_rows) {
    if (row.pendingOwing == kUnchanged && row.pendingShot == kUnchanged) continue;
    AccessShooter shooter{row.shooter->UserID, row.shooter->name};
    UserAccessFile access(m_app, &shooter);
    // The record is loaded again for each row before its counters are set, so a shooter without
    // one ends up in the returned names.
    bool written = access.LoadCurrentUserLevel();
    if (written && row.pendingOwing != kUnchanged) {
      written = access.SetCounter2(row.pendingOwing) != 0;
      // The stored value follows only after its own write succeeds. If owing is written and shot
      // then fails, the row shows the new owing with the old shot, and the shooter is still
      // reported.
      if (written) row.owing = row.pendingOwing;
    }
    if (written && row.pendingShot != kUnchanged) {
      written = access.SetCounter1(row.pendingShot) != 0;
      if (written) row.shot = row.pendingShot;
    }
    if (!written) unwritten.push_back(row.shooter->name);
    // Pending values are dropped even after a failure, so a second Commit does not try them again.
    row.pendingOwing = kUnchanged;
    row.pendingShot = kUnchanged;
  }
  return unwritten;
}

void SquadCredits::Cancel() {
  for (Row& row : m_rows) {
    row.pendingOwing = kUnchanged;
    row.pendingShot = kUnchanged;
  }
}

// The page argument selects the rows, while pageNumber and pageCount are only printed; they differ
// when a range is printed. Page must be at least 1: page 2 starts at position 35 of rows.
void SquadCredits::BuildPage(PageItemList& out, const std::vector<int>& rows, int page, int pageNumber, int pageCount,
                             const SquadCreditsPageTexts& texts) const {
  out.Init();
  out.SetFont(kWeightBold, 160);
  out.AddText(texts.title, kLeft, 30, kWidth, 30);
  out.SetFont(kWeightNormal, 120);
  out.AddText(texts.date, kLeft, 60, 300, 25);
  out.AddImage(texts.logo, 800, 25, 150, 76);

  out.SetFont(kWeightBold, 105);
  out.AddLine(kLeft, kHeadTop, kWidth, 0);
  for (int c = 0; c < 4; ++c) out.AddText(texts.headings[c], kColumnX[c], kHeadTop + 1, kColumnWidth[c], 23);
  out.AddLine(kLeft, kHeadTop + 25, kWidth, 0);

  out.SetFont(kWeightNormal, 105);
  int y = kRowTop;
  const size_t first = static_cast<size_t>(page - 1) * kRowsPerPage;
  for (size_t k = first; k < rows.size() && k < first + kRowsPerPage; ++k) {
    const Row* row = RowAt(rows[k]);
    if (row == nullptr) continue;
    const int owing = row->pendingOwing != kUnchanged ? row->pendingOwing : row->owing;
    const int shot = row->pendingShot != kUnchanged ? row->pendingShot : row->shot;
    const CString cells[4] = {row->shooter->name, IntText(Paid(shot, owing)), IntText(shot), IntText(Left(owing))};
    for (int c = 0; c < 4; ++c) out.AddText(cells[c], kColumnX[c], y, kColumnWidth[c], 20);
    out.AddLine(kLeft, y + 21, kWidth, 0);
    y += kRowStep;
  }
  // The column rules run from the headings to the end of the last row.
  const int bottom = y - kRowStep + 21 > kHeadTop + 25 ? y - kRowStep + 21 : kHeadTop + 25;
  // One row leaves y at 167, so the rules end at 166, on that row's line. With no rows they end at
  // 144, the line under the headings.
  for (int x : kRuleX) out.AddLine(x, kHeadTop, 0, bottom - kHeadTop);

  out.SetFont(kWeightNormal, 95);
  const CString pageOf = Replace(Replace(texts.pageOf, L"!1", IntText(pageNumber)), L"!2", IntText(pageCount));
  out.AddText(pageOf, kLeft, 920, kWidth, 40, kPageAlignCentre);
}

// Pages are numbered within the printed range: from 2 to 9 of 3 pages prints two, as 1 of 2 and 2
// of 2. An empty list or a reversed range returns 0 before the output is begun.
int SquadCredits::Print(PageOutput& output, const std::vector<int>& rows, int from, int to,
                        const SquadCreditsPageTexts& texts) const {
  const int pages = PageCount(static_cast<int>(rows.size()));
  if (from <= 0 && to <= 0) {
    from = 1;
    to = pages;
  }
  if (from < 1) from = 1;
  if (to > pages) to = pages;
  if (from > to) return 0;
  const int printed = to - from + 1;
  if (!output.Begin(printed)) return -1;
  PageItemList page;
  for (int p = from; p <= to; ++p) {
    BuildPage(page, rows, p, p - from + 1, printed, texts);
    if (!output.WritePage(page)) return -1;
  }
  return output.Finish() ? printed : -1;
}

CString UnchargedCreditsText(AppPlatform& platform, const SquadCharge& charge) {
  CString lines;
  CString file;
  for (const OwedCharge& owed : charge.unwritten) {
    const SaveResult& why = owed.why;
    // The message names one file, taken from the first charge that has a path.
    if (file.IsEmpty()) file = why.path;
    const CString step =
        SubstituteItems(platform.SectionText(L"FileErrors", SaveFailureStepMessage(why.step)), {why.stepPath});
    CString targets;
    targets.Format(L"%d", owed.targets);
    CString error;
    error.Format(L"%d", why.error);
    const int line = why.error != 0 ? kUnchargedLine : kUnchargedLineNoError;
    lines += SubstituteItems(platform.SectionText(L"SquadCredits", line), {owed.shooter.name, targets, step, error});
    lines += L"\n";
  }
  return SubstituteItems(platform.SectionText(L"SquadCredits", kUnchargedMessage), {file, lines});
}

SquadCharge SettleSquadCredits(CActiveSquad& squad, const CAppData& app, void* owner) {
  SquadCharge charge = squad.ChargeCredits(app);
  AppPlatform& platform = app.Platform();
  while (!charge.Settled()) {
    const int answer =
        platform.ShowMessageBox(owner, UnchargedCreditsText(platform, charge), platform.SectionText(L"SquadCredits", 1),
                                msgbox::kRetryCancel | msgbox::kIconWarning);
    if (answer != msgbox::kIdRetry) break;
    const int charged = charge.charged;
    charge = squad.ChargeCredits(app);
    // Each attempt reports only its own charges, so the earlier total is added back: 3 charged,
    // then 2 on retry, gives 5.
    charge.charged += charged;
  }
  return charge;
}
