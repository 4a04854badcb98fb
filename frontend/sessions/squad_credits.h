// SquadCredits: what the squad credits dialog shows and changes, without its window. A venue
// whose shooters pay for their targets keeps two counters per shooter in the user-access file:
// targets shot (S) and targets not paid for (owing, O; below 0 when paid in advance). The dialog
// lists paid = S - O, S and credit left = -O; the administrator edits paid or credit left,
// resets an account, and prints the list.
//
// Edits wait as pending values until OK writes them (Cancel drops them); the counters are read
// from and written to the user-access file, never kept in the shooter's record.
#pragma once
#include <vector>

#include "platform/core/cstring.h"
#include "sessions/squad.h"

class AppPlatform;
class CActiveSquad;
class CAppData;
class PageItemList;
class PageOutput;
struct SquadCharge;

// Columns of the list.
enum SquadCreditsColumn : int {
  kCreditsName = 0,
  kCreditsPaid = 1,
  kCreditsShot = 2,
  kCreditsLeft = 3,
};

// The texts of a printed page (messages of section "SquadCredits", the date already formatted).
struct SquadCreditsPageTexts {
  CString title;        // message 1
  CString date;         // today, date format 1
  CString logo;         // the picture's path (colour or grey)
  CString headings[4];  // messages 110, 113, 111, 112
  CString pageOf;       // message 132 with "!1" and "!2": page number, page count
};

class SquadCredits {
 public:
  static constexpr int kUnchanged = 2147483647;
  static constexpr int kRowsPerPage = 35;

  // The shooters listed (not owned). The counters are read from the access file.
  SquadCredits(const CAppData& app, const UserPointers& shooters);

  int GetCount() const { return static_cast<int>(m_rows.size()); }
  CUserDetails* GetShooter(int i) const;
  bool HasRecord(int i) const;
  // The stored counters (as read, or as last written).
  int GetShot(int i) const;
  int GetOwing(int i) const;
  int GetPendingShot(int i) const;
  int GetPendingOwing(int i) const;

  // The indexes of the shooters whose names match the filter (case-insensitive, characters in
  // order; empty: all), in list order.
  std::vector<int> Filter(const wchar_t* text) const;
  // The texts of a row: name, paid, shot, credit left, from the stored values.
  std::vector<CString> RowTexts(int i) const;

  // Makes a record for a shooter who has none, asking for his password (the set-password
  // dialog through PasswordQuestions): kRecordThere, kRecordNotMade (the dialog was cancelled:
  // an edit goes on but cannot be written) or kRecordFailed (the record could not be written:
  // the edit stops).
  enum RecordState { kRecordFailed = -1, kRecordNotMade = 0, kRecordThere = 1 };
  RecordState EnsureRecord(int i);
  // A cell of column kCreditsPaid or kCreditsLeft was given the value v: the pending owing value
  // changes; the texts the row then shows in columns 1 and 3 go to paidText and leftText. False
  // for another column.
  bool EditCell(int i, int column, int v, CString& paidText, CString& leftText);
  // Both pending values 0 (the row then shows 0 everywhere).
  void Reset(int i);
  // Writes every pending value to the shooters with a record. The names of the shooters whose
  // values were not written (no record, or the write failed); their shown values stay.
  std::vector<CString> Commit();
  // Drops every pending value.
  void Cancel();

  // ---- printing ------------------------------------------------------------------------
  static int PageCount(int rows) { return (rows + kRowsPerPage - 1) / kRowsPerPage; }
  // Page `page` (from 1) of the rows (indexes, in list order), numbered as pageNumber of
  // pageCount; pending values are printed where set.
  void BuildPage(PageItemList& out, const std::vector<int>& rows, int page, int pageNumber, int pageCount,
                 const SquadCreditsPageTexts& texts) const;
  // Prints pages from..to (from 1; 0 and 0: all) of the rows to the output. The number of pages
  // printed; -1 when the output failed.
  int Print(PageOutput& output, const std::vector<int>& rows, int from, int to,
            const SquadCreditsPageTexts& texts) const;

 private:
  struct Row {
    CUserDetails* shooter = nullptr;
    bool hasRecord = false;
    int shot = 0;
    int owing = 0;
    int pendingShot = kUnchanged;
    int pendingOwing = kUnchanged;
  };
  const CAppData& m_app;
  std::vector<Row> m_rows;

  const Row* RowAt(int i) const;
  void ReadCounters(Row& row);
};

// ---- the squad's end ----------------------------------------------------------------------

// Messages of a squad's end: the notice when every target is charged (root message 691), and
// when some stay owed (694); the box naming them (section "SquadCredits" 122, one line of 123
// or 124 per shooter).
enum SquadEndMessages : int {
  kSquadEndedMessage = 691,
  kSquadEndedOwingMessage = 694,
  kUnchargedMessage = 122,
  kUnchargedLine = 123,
  kUnchargedLineNoError = 124,
};

// The root message of the side panel's notice at the squad's end.
inline int SquadEndNotice(bool settled) { return settled ? kSquadEndedMessage : kSquadEndedOwingMessage; }

// The box's text: which shooters' targets could not be charged, how many, and why.
CString UnchargedCreditsText(AppPlatform& platform, const SquadCharge& charge);

// Charges what the squad owes (CActiveSquad::ChargeCredits). While a record could not be
// written, a warning box over owner names the shooters and why: Retry charges what they still
// owe, Cancel leaves it owed in the squad for a later try. The last charge's answer.
SquadCharge SettleSquadCredits(CActiveSquad& squad, const CAppData& app, void* owner);
