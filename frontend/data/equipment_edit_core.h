// The choke and clay editors' working logic, apart from their windows: what a record's edits
// show, the checks and conversions before a record is kept, which records may be deleted, and
// the clay editor's question about changes not yet kept. Every confirmed change goes to the
// equipment file at once ("velkora.ccc", WriteEquipmentFile, which reports a failed save).
//
//   ChokeEditCore chokes(TheAppData, imperial);
//   ChokeForm form = chokes.Show(2);            // the third choke becomes current
//   EquipmentCheck check = chokes.Check(form);  // first failing field, or kValid
//   if (check.kind == EquipmentCheck::kValid) chokes.Confirm(form);
#pragma once
#include <memory>
#include <vector>

#include "foundation/app_data.h"
#include "foundation/equipment.h"
#include "platform/core/cstring.h"

// The first check a form fails.
struct EquipmentCheck {
  enum Kind { kValid, kIntRange, kRealRange, kOrder };
  Kind kind = kValid;
  int control = 0;     // the field to select
  unsigned label = 0;  // message of the editor's section naming the field
  double min = 0, max = 0;
};

namespace choke_edit {
enum Control : int {
  kList = 1073,
  kNew = 1001,
  kDelete = 1002,
  kName = 1068,
  kDistance1 = 1069,
  kPattern1 = 1070,
  kDistance2 = 1071,
  kPattern2 = 1072,
  kDistance1Unit = 1215,
  kPattern1Unit = 1216,
  kDistance2Unit = 1217,
  kPattern2Unit = 1218,
};
enum Message : unsigned {
  kCaption = 1,
  kNewChoke = 110,
  kDeleteQuestion = 111,
  kChokeInUse = 112,
  kPointsMustRise = 113,
  kDistance1Label = 131,
  kPattern1Label = 132,
  kDistance2Label = 133,
  kPattern2Label = 134,
};
inline constexpr int kStandardChokes = 7;  // named by messages 210-216 of section "Gun", kept
}  // namespace choke_edit

struct ChokeForm {
  CString name;
  CString distance1, pattern1, distance2, pattern2;
};

class ChokeEditCore {
 public:
  ChokeEditCore(CAppData& app, bool imperial);
  void SetImperial(bool imperial) { m_imperial = imperial; }

  int Count() const { return static_cast<int>(m_app.chokes.size()); }
  ChokeRecord* At(int position) const;
  // The position of a choke key in the list, -1 when it is not there.
  int PositionOfKey(int key) const;
  // The edits of a choke (its own name; the dialog shows a standard choke's message); the
  // choke becomes current and a new choke is dropped.
  ChokeForm Show(int position);
  int Current() const { return m_current; }
  bool IsNew() const { return m_new; }
  bool NameReadOnly() const { return !m_new && m_current < choke_edit::kStandardChokes; }
  bool DeleteEnabled() const { return !m_new && m_current >= choke_edit::kStandardChokes && Count() > 1; }
  // A choke made in the dialog, kept only by Confirm.
  void StartNew() { m_new = true; }

  // True when a gun of any shooter uses the current choke: it cannot be deleted.
  bool CurrentInUse() const;
  // Removes the current choke from the list (the file loses it at its next save); the position
  // to show next (the same, or the first), -1 when nothing was removed.
  int DeleteCurrent();

  EquipmentCheck Check(const ChokeForm& form) const;
  // Adds the new choke (the list's highest key + 1) or stores the current one, then writes the
  // equipment file.
  void Confirm(const ChokeForm& form);
  // The choke record from a form, converted from yards and inches when imperial.
  void Store(const ChokeForm& form, ChokeRecord& choke) const;

 private:
  CAppData& m_app;
  bool m_imperial;
  int m_current = 0;
  bool m_new = false;
};

namespace clay_edit {
enum Control : int {
  kList = 1067,
  kNew = 1003,
  kDelete = 1004,
  kName = 1070,
  kMassUnit = 1209,
  kArea1Unit = 1210,
  kArea2Unit = 1211,
  kLengthUnit = 1215,
};
// The edits of values 1 to 18, in the record's order.
inline constexpr int kValues[ClayRecord::kValueCount] = {1071, 1073, 1077, 1079, 1083, 1085, 1087, 1089, 1091,
                                                         1072, 1074, 1078, 1080, 1084, 1086, 1088, 1090, 1092};
enum Message : unsigned {
  kCaption = 1,
  kPendingChanges = 160,
  kNewClay = 161,
  kDeleteQuestion = 162,
  kFirstStandardName = 170,
};
inline constexpr int kStandardClays = 5;  // named by messages 170-174 unless those are empty
}  // namespace clay_edit

struct ClayForm {
  CString name;
  CString values[ClayRecord::kValueCount];
};

// What the clay editor asks of its window.
class ClayEditPorts {
 public:
  enum Answer { kYes, kNo, kCancel };
  virtual ~ClayEditPorts() = default;
  // Question 160: keep the changes made to the current clay?
  virtual Answer AskKeepChanges() = 0;
  // The warning of a failed check, with the field selected.
  virtual void ShowCheckFailure(const EquipmentCheck& check) = 0;
};

class ClayEditCore {
 public:
  ClayEditCore(CAppData& app, bool imperial);
  void SetImperial(bool imperial) { m_imperial = imperial; }

  int Count() const { return static_cast<int>(m_app.clays.size()); }
  ClayRecord* At(int position) const;
  int PositionOf(const ClayRecord* clay) const;
  // The edits of a clay; it becomes current, unchanged, and a new clay is dropped.
  ClayForm Show(int position);
  // The clay being edited: the new one, or the list's current one (null when the list is empty).
  const ClayRecord* Edited() const;
  int Current() const { return m_current; }
  bool IsNew() const { return m_newClay != nullptr; }
  bool Modified() const { return m_modified; }
  void MarkModified() { m_modified = true; }
  bool NameReadOnly() const { return !IsNew() && m_current < clay_edit::kStandardClays; }
  bool DeleteEnabled() const { return !IsNew() && m_current >= clay_edit::kStandardClays && Count() > 1; }

  // Before another clay is shown or a new one made: with changes not kept, asks 160. Yes
  // checks, stores and writes (a failed check stops); No drops them; Cancel stops. True when
  // the action may go on.
  bool SettlePendingChanges(const ClayForm& form, ClayEditPorts& ports);
  // A clay with the editor's defaults, named; current until Show.
  ClayForm StartNew(const CString& name);
  // Removes the current clay and writes the file; false when it was not in the list.
  bool DeleteCurrent();

  EquipmentCheck Check(const ClayForm& form) const;
  // OK: checks (the failure shown), stores the clay being edited (a new one is appended) and
  // writes the file. True when the dialog may close.
  bool Confirm(const ClayForm& form, ClayEditPorts& ports);
  void Store(const ClayForm& form, ClayRecord& clay) const;
  ClayForm FormOf(const ClayRecord& clay) const;

 private:
  CAppData& m_app;
  bool m_imperial;
  int m_current = 0;
  bool m_modified = false;
  std::unique_ptr<ClayRecord> m_newClay;

  // Stores the edited clay (appending a new one) and writes the file.
  void Keep(const ClayForm& form);
};
