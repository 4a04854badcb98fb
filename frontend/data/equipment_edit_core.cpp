/*
 * Holds the logic of the choke and clay editors without their windows: records become form texts,
 * forms are checked, and accepted texts are stored back and written to the equipment file. Show
 * selects a position and fills the form, Check tests the texts in the units shown, and Confirm
 * stores them. A new clay stays outside the application's list until Keep moves it in, and a
 * modified flag decides whether SettlePendingChanges has to ask. Selections are positions in
 * CAppData's lists, so adding or deleting a record can change what a position refers to.
 */
#include "data/equipment_edit_core.h"

#include "data/user_details.h"
#include "foundation/number_text.h"
#include "foundation/units.h"

namespace {

// The two factors run in opposite directions: a mass in kilograms is multiplied by the first for
// display, while an area in square metres is divided by the second. An area of 0.0064516 is shown
// as 10 square inches.
constexpr double kOuncesPerKilogram = 35.274;
constexpr double kSquareMetresPerSquareInch = 0.00064516;

EquipmentCheck Range(EquipmentCheck::Kind kind, int control, unsigned label, double min, double max) {
  EquipmentCheck check;
  check.kind = kind;
  check.control = control;
  check.label = label;
  check.min = min;
  check.max = max;
  return check;
}

// Integer checks take the leading integer of the text, as the dialogs always have.
bool Fails(const EquipmentCheck& check, const CString& text) {
  const double value = check.kind == EquipmentCheck::kIntRange ? TextToInt(text) : TextToReal(text);
  // Both limits are inclusive.
  return value < check.min || value > check.max;
}

}  // namespace

// ---- chokes ------------------------------------------------------------------------------------

ChokeEditCore::ChokeEditCore(CAppData& app, bool imperial) : m_app(app), m_imperial(imperial) {}

ChokeRecord* ChokeEditCore::At(int position) const {
  // Null stands for "nothing selected" and for a stale position alike; the callers test for it
  // instead of checking the range themselves.
  return position >= 0 && position < Count() ? m_app.chokes[static_cast<size_t>(position)].get() : nullptr;
}

int ChokeEditCore::PositionOfKey(int key) const {
  for (int i = 0; i < Count(); ++i)
    if (At(i)->key == key) return i;
  return -1;
}

ChokeForm ChokeEditCore::Show(int position) {
  m_new = false;
  // The position is kept even when it is out of range; the form is then empty and later calls find
  // no current choke.
  m_current = position;
  ChokeForm form;
  const ChokeRecord* choke = At(position);
  if (choke == nullptr) return form;
  const double yards = m_imperial ? kMetresPerYard : 1.0;
  const double inches = m_imperial ? kMetresPerInch : 1.0;
  form.name = choke->name;
  // Records are in metres: 36.576 m is shown as 40.00 yards. The text keeps two decimals, so
  // storing an unchanged form can shift a value slightly: 18 m shows as 19.69 yards, which is
  // stored as about 18.005 m.
  form.distance1 = RealText(choke->distance1 / yards, L"%0.2f");
  form.pattern1 = RealText(choke->pattern1 / inches, L"%0.2f");
  form.distance2 = RealText(choke->distance2 / yards, L"%0.2f");
  form.pattern2 = RealText(choke->pattern2 / inches, L"%0.2f");
  return form;
}

bool ChokeEditCore::CurrentInUse() const {
  const ChokeRecord* choke = At(m_current);
  return choke != nullptr && Users(m_app).FindGunUsingChoke(choke->key) != nullptr;
}

int ChokeEditCore::DeleteCurrent() {
  // A new choke is not in the list yet, so there is nothing to delete.
  if (m_new || !m_app.DeleteChokeRecord(At(m_current))) return -1;
  // The next choke moves into the freed position. Of three chokes, deleting position 1 returns 1,
  // while deleting position 2 returns 0 because only two remain. m_current is not changed here, so
  // the caller has to Show the returned position.
  return m_current < Count() ? m_current : 0;
}

EquipmentCheck ChokeEditCore::Check(const ChokeForm& form) const {
  using namespace choke_edit;
  // Pattern limits are in the displayed unit, inches or metres, and have to be compared before
  // Store converts. The distances use 5 to 50 in either unit.
  const double patternMin = m_imperial ? 3 : 0.1;
  const double patternMax = m_imperial ? 80 : 2.0;
  const EquipmentCheck checks[] = {
      Range(EquipmentCheck::kIntRange, kDistance1, kDistance1Label, 5, 50),
      Range(EquipmentCheck::kRealRange, kPattern1, kPattern1Label, patternMin, patternMax),
      Range(EquipmentCheck::kIntRange, kDistance2, kDistance2Label, 5, 50),
      Range(EquipmentCheck::kRealRange, kPattern2, kPattern2Label, patternMin, patternMax),
  };
  const CString* texts[] = {&form.distance1, &form.pattern1, &form.distance2, &form.pattern2};
  for (size_t i = 0; i < 4; ++i)
    if (Fails(checks[i], *texts[i])) return checks[i];
  // The pattern grows with the distance: the two points rise together.
  const double d1 = TextToReal(form.distance1), d2 = TextToReal(form.distance2);
  const double p1 = TextToReal(form.pattern1), p2 = TextToReal(form.pattern2);
  // Either point may be the farther one, but both comparisons are strict. Distances 20 and 40 with
  // patterns 0.5 and 1.0 pass, also when swapped; with 0.5 twice, or with equal distances, the
  // order failure is returned.
  if ((d2 > d1 && p2 > p1) || (d2 < d1 && p2 < p1)) return EquipmentCheck{};
  EquipmentCheck order;
  order.kind = EquipmentCheck::kOrder;
  order.control = kDistance2;
  return order;
}

void ChokeEditCore::Store(const ChokeForm& form, ChokeRecord& choke) const {
  const double yards = m_imperial ? kMetresPerYard : 1.0;
  const double inches = m_imperial ? kMetresPerInch : 1.0;
  choke.name = form.name;
  choke.distance1 = TextToReal(form.distance1) * yards;
  choke.pattern1 = TextToReal(form.pattern1) * inches;
  choke.distance2 = TextToReal(form.distance2) * yards;
  choke.pattern2 = TextToReal(form.pattern2) * inches;
}

// Stores without checking, so Check has to have passed first. The equipment file is written even
// when no choke is current.
void ChokeEditCore::Confirm(const ChokeForm& form) {
  if (m_new) {
    auto choke = std::make_unique<ChokeRecord>();
    Store(form, *choke);
    m_app.AddChokeRecord(std::move(choke));
    m_new = false;
    // Relies on the added choke being the last in the list.
    m_current = Count() - 1;
  } else if (ChokeRecord* choke = At(m_current)) {
    Store(form, *choke);
  }
  m_app.WriteEquipmentFile();
}

// ---- clays -------------------------------------------------------------------------------------

ClayEditCore::ClayEditCore(CAppData& app, bool imperial) : m_app(app), m_imperial(imperial) {}

ClayRecord* ClayEditCore::At(int position) const {
  return position >= 0 && position < Count() ? m_app.clays[static_cast<size_t>(position)].get() : nullptr;
}

int ClayEditCore::PositionOf(const ClayRecord* clay) const {
  // Compares addresses, not contents, so a new clay that has not been kept yet gives -1.
  for (int i = 0; i < Count(); ++i)
    if (At(i) == clay) return i;
  return -1;
}

// A new clay takes precedence over the selected one, whose position stays in m_current meanwhile.
const ClayRecord* ClayEditCore::Edited() const { return m_newClay ? m_newClay.get() : At(m_current); }

ClayForm ClayEditCore::FormOf(const ClayRecord& clay) const {
  ClayForm form;
  form.name = clay.name;
  // The index order is a contract between FormOf, Store and Check, where index n is value n + 1.
  // Moving a field means changing all three and clay_edit::kValues together.
  CString* v = form.values;
  v[0] = RealText(clay.mass * (m_imperial ? kOuncesPerKilogram : 1.0), L"%0.3f");
  v[1] = RealText(clay.area1 / (m_imperial ? kSquareMetresPerSquareInch : 1.0), L"%0.6f");
  v[2] = RealText(clay.area2 / (m_imperial ? kSquareMetresPerSquareInch : 1.0), L"%0.6f");
  v[3] = RealText(clay.coefficient1, L"%0.2f");
  v[4] = RealText(clay.coefficient2, L"%0.2f");
  v[5] = RealText(clay.coefficient3, L"%0.2f");
  v[6] = RealText(clay.coefficient4, L"%0.2f");
  v[7] = RealText(clay.coefficient5, L"%0.2f");
  v[8] = IntText(clay.angle1);
  v[9] = IntText(clay.count1);
  v[10] = IntText(clay.count2);
  v[11] = RealText(clay.coefficient6, L"%0.2f");
  v[12] = RealText(clay.coefficient7, L"%0.2f");
  v[13] = IntText(clay.angle2);
  v[14] = IntText(clay.angle3);
  v[15] = IntText(clay.angle4);
  v[16] = RealText(clay.coefficient8, L"%0.2f");
  v[17] = RealText(clay.length / (m_imperial ? kMetresPerInch : 1.0), L"%0.2f");
  return form;
}

void ClayEditCore::Store(const ClayForm& form, ClayRecord& clay) const {
  const CString* v = form.values;
  clay.name = form.name;
  // Each conversion is the inverse of the one in FormOf, so a factor changed in one place has to
  // change in the other.
  clay.mass = TextToReal(v[0]) / (m_imperial ? kOuncesPerKilogram : 1.0);
  clay.area1 = TextToReal(v[1]) * (m_imperial ? kSquareMetresPerSquareInch : 1.0);
  clay.area2 = TextToReal(v[2]) * (m_imperial ? kSquareMetresPerSquareInch : 1.0);
  clay.coefficient1 = TextToReal(v[3]);
  clay.coefficient2 = TextToReal(v[4]);
  clay.coefficient3 = TextToReal(v[5]);
  clay.coefficient4 = TextToReal(v[6]);
  clay.coefficient5 = TextToReal(v[7]);
  clay.angle1 = TextToInt(v[8]);
  clay.count1 = TextToInt(v[9]);
  clay.count2 = TextToInt(v[10]);
  clay.coefficient6 = TextToReal(v[11]);
  clay.coefficient7 = TextToReal(v[12]);
  clay.angle2 = TextToInt(v[13]);
  clay.angle3 = TextToInt(v[14]);
  clay.angle4 = TextToInt(v[15]);
  clay.coefficient8 = TextToReal(v[16]);
  clay.length = TextToReal(v[17]) * (m_imperial ? kMetresPerInch : 1.0);
}

ClayForm ClayEditCore::Show(int position) {
  // Discards a new clay that was not kept, and the modified flag with it, so pending changes have
  // to be settled before another clay is shown.
  m_newClay.reset();
  m_current = position;
  m_modified = false;
  const ClayRecord* clay = At(position);
  return clay ? FormOf(*clay) : ClayForm{};
}

EquipmentCheck ClayEditCore::Check(const ClayForm& form) const {
  constexpr auto kInt = EquipmentCheck::kIntRange;
  constexpr auto kReal = EquipmentCheck::kRealRange;
  // Value (1 to 18), kind, label, limits; in the order the warnings come.
  struct Rule {
    int value;
    EquipmentCheck::Kind kind;
    unsigned label;
    double min, max;
  };
  const double areaMax = m_imperial ? 400 : 0.5;
  // Value 16 stands before 15 on purpose of the warning order, so the rows must not be sorted by
  // value. The limits apply to the displayed units, which is why mass and area depend on
  // m_imperial.
  const Rule rules[] = {
      {1, kInt, 131, 0, m_imperial ? 35.0 : 1.0},
      {2, kReal, 132, 0.001, areaMax},
      {3, kReal, 133, 0.001, areaMax},
      {4, kReal, 134, 0, 2},
      {5, kReal, 135, 0, 2},
      {6, kInt, 136, 0, 5},
      {7, kInt, 137, 0, 5},
      {8, kInt, 138, 0, 5},
      {9, kInt, 139, -90, 90},
      {10, kInt, 140, 0, 500},
      {11, kInt, 141, 0, 500},
      {12, kInt, 142, 0, 5},
      {13, kInt, 143, 0, 5},
      {14, kInt, 144, -90, 90},
      {16, kInt, 145, -90, 90},
      {15, kInt, 146, -90, 90},
      {17, kInt, 147, 0, 2},
      {18, kInt, 148, 0, 2},
  };
  for (const Rule& rule : rules) {
    const EquipmentCheck check = Range(rule.kind, clay_edit::kValues[rule.value - 1], rule.label, rule.min, rule.max);
    // Values count from 1 and the array from 0: rule 16 reads values[15], the text that Store puts
    // into angle4.
    if (Fails(check, form.values[rule.value - 1])) return check;
  }
  return EquipmentCheck{};
}

void ClayEditCore::Keep(const ClayForm& form) {
  if (m_newClay) {
    // The fields are stored before the move, which leaves m_newClay null. From then on Edited()
    // goes by m_current, so that is set to the end of the list, where the clay now is.
    Store(form, *m_newClay);
    m_app.clays.push_back(std::move(m_newClay));
    m_current = Count() - 1;
  } else if (ClayRecord* clay = At(m_current)) {
    Store(form, *clay);
  }
  m_modified = false;
  m_app.WriteEquipmentFile();
}

// True means the caller may go on to another clay or close; false means it has to stay on this
// one. Declining only clears the flag: the record was never touched, because edits live in the
// form until Keep.
bool ClayEditCore::SettlePendingChanges(const ClayForm& form, ClayEditPorts& ports) {
  if (!m_modified) return true;
  switch (ports.AskKeepChanges()) {
    case ClayEditPorts::kCancel:
      return false;
    case ClayEditPorts::kNo:
      m_modified = false;
      return true;
    case ClayEditPorts::kYes:
      break;
  }
  const EquipmentCheck check = Check(form);
  if (check.kind != EquipmentCheck::kValid) {
    ports.ShowCheckFailure(check);
    // The flag stays set, so the question comes up again at the next attempt.
    return false;
  }
  Keep(form);
  return true;
}

ClayForm ClayEditCore::StartNew(const CString& name) {
  m_newClay = std::make_unique<ClayRecord>();
  m_newClay->name = name;
  // Until something is edited, leaving the new clay asks no question and adds nothing to the list.
  m_modified = false;
  return FormOf(*m_newClay);
}

bool ClayEditCore::DeleteCurrent() {
  if (IsNew() || !m_app.DeleteClayRecord(At(m_current))) return false;
  m_app.WriteEquipmentFile();
  // Position 0 may not exist if that was the last clay; At then gives null and Show an empty form.
  m_current = 0;
  m_modified = false;
  return true;
}

bool ClayEditCore::Confirm(const ClayForm& form, ClayEditPorts& ports) {
  const EquipmentCheck check = Check(form);
  if (check.kind != EquipmentCheck::kValid) {
    ports.ShowCheckFailure(check);
    return false;
  }
  // Keep writes the equipment file even without a record, so it is skipped when nothing is being
  // edited; the call still succeeds.
  if (Edited() != nullptr) Keep(form);
  return true;
}
