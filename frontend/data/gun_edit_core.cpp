/*
 * Moves a gun between its metric fields and the texts of the editor's form. FillGunForm makes the
 * texts in the units shown, CheckGunForm tests them in those same units, and StoreGunForm converts
 * them back without any test of its own, so the check has to come first. PreviewPoi stores the
 * form into a copy of the gun and has the calculator work on that. The remaining functions prepare
 * list entries, titles and cartridge values. Nothing is kept between calls; all state comes in
 * through the arguments.
 */
#include "data/gun_edit_core.h"

#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/cartridge_list.h"
#include "foundation/number_text.h"
#include "foundation/units.h"

namespace {

// The limits of the range checks, metric then imperial.
struct Range {
  // Each pair is lowest, then highest, and both ends are allowed.
  double metric[2];
  double imperial[2];
};
constexpr Range kBarrelLengthRange = {{0.5, 1.5}, {18, 60}};
// The imperial limits are round numbers, not conversions: 3300 ft/s is about 1006 m/s.
constexpr Range kVelocity = {{150, 1000}, {500, 3300}};
constexpr Range kPoiDistance = {{20, 100}, {20, 100}};
constexpr Range kPercentage = {{0, 100}, {0, 100}};
// Metres, then inches.
constexpr Range kHeight = {{-5, 5}, {-200, 200}};
constexpr int kMaxName = 120;

// The kind of failure is set before anything is tested, so the caller can return the result as it
// stands when the test fails.
GunCheck RangeCheck(GunCheck::Kind kind, int control, unsigned label, const Range& range, bool imperial) {
  GunCheck check;
  check.kind = kind;
  check.control = control;
  check.label = label;
  check.min = imperial ? range.imperial[0] : range.metric[0];
  check.max = imperial ? range.imperial[1] : range.metric[1];
  return check;
}

// Integer checks take the leading integer of the text, as the dialogs always have.
bool IntFails(const CString& text, const GunCheck& check) {
  // "1000.75" counts as 1000 and passes the metric velocity limit, while StoreGunForm keeps the
  // fraction. A ratio such as "60:40" is tested as 60.
  const int value = TextToInt(text);
  return value < check.min || value > check.max;
}

// Needed for the barrel length, whose limits have fractions: read as an integer, "1.6" would be 1
// and pass the metric limit of 1.5.
bool RealFails(const CString& text, const GunCheck& check) {
  const double value = TextToReal(text);
  return value < check.min || value > check.max;
}

}  // namespace

GunGeometry GunGeometry::Of(const CGunDetails& gun) {
  GunGeometry g;
  g.BarrelConfiguration = gun.BarrelConfiguration;
  g.DistanceBetweenBarrels = gun.DistanceBetweenBarrels;
  g.BeadBarrelDistance = gun.BeadBarrelDistance;
  g.BarrelWithLaser = gun.BarrelWithLaser;
  g.FirstFireBarrel = gun.FirstFireBarrel;
  return g;
}

// The counterpart of Of: a field added to one must be added to the other, or the advanced dialog's
// change to it is lost.
void GunGeometry::StoreTo(CGunDetails& gun) const {
  gun.BarrelConfiguration = BarrelConfiguration;
  gun.DistanceBetweenBarrels = DistanceBetweenBarrels;
  gun.BeadBarrelDistance = BeadBarrelDistance;
  gun.BarrelWithLaser = BarrelWithLaser;
  gun.FirstFireBarrel = FirstFireBarrel;
}

CString FormatPoiPercentage(double percentage, int poiFormat) {
  if (poiFormat != 1) return RealText(percentage, L"%0.2f");
  if (percentage < 0 || percentage > 100) return CString();
  // The fraction is cut, not rounded: 62.7 shows as "62:38", and storing that text gives 62.
  const int share = static_cast<int>(percentage);
  CString text;
  text.Format(L"%d:%d", share, 100 - share);
  return text;
}

// The form's gauge text stays empty here. The caller has to set it from the gauge list before
// StoreGunForm, which reads the gauge from it.
GunForm FillGunForm(const CGunDetails& gun, const GunEditUnits& units) {
  GunForm form;
  form.name = gun.name;
  form.sharing = gun.Sharing;
  const bool imp = units.imperial;
  form.barrelLength = RealText(imp ? gun.barrelLength / kMetresPerInch : gun.barrelLength, L"%0.2f");
  for (int i = 0; i < 2; ++i) {
    const GunBarrel& b = gun.barrels[i];
    GunBarrelForm& f = form.barrels[i];
    f.choke = b.choke;
    f.cartridge = b.cartridge;
    f.shotWeight = b.shotWeight;
    f.shotSize = b.shotSize;
    f.velocity = RealText(imp ? b.velocity / kMetresPerFoot : b.velocity, L"%0.2f");
    f.poiDistance = RealText(imp ? b.poiDistance / kMetresPerYard : b.poiDistance, L"%0.2f");
    f.poiOption = b.poiOption;
    f.poiPercentage = FormatPoiPercentage(b.poiPercentage, units.poiFormat);
    f.poiHeight = RealText(imp ? b.poiHigh / kMetresPerInch : b.poiHigh, L"%0.3f");
  }
  form.geometry = GunGeometry::Of(gun);
  return form;
}

int GaugeEntry(const std::vector<CString>& entries, double gauge) {
  // Entry 0 doubles as the fallback when no text matches, so the loop can start at 1. The exact
  // comparison works for a gauge that StoreGunForm read from the same entry text.
  int selected = 0;
  for (int i = 1; i < static_cast<int>(entries.size()); ++i)
    if (TextToReal(entries[static_cast<size_t>(i)]) == gauge) selected = i;
  return selected;
}

// Fields outside the form, such as GunID and each barrel's poiAngle, keep their old values.
// Lengths come back from rounded text, so an imperial round trip is not exact: 0.9 m shows as
// "35.43" inches and returns as 0.899922 m.
void StoreGunForm(const GunForm& form, const GunEditUnits& units, CGunDetails& gun) {
  const bool imp = units.imperial;
  gun.name = form.name;
  gun.gauge = TextToReal(form.gauge);
  gun.barrelLength = TextToReal(form.barrelLength) * (imp ? kMetresPerInch : 1.0);
  for (int i = 0; i < 2; ++i) {
    const GunBarrelForm& f = form.barrels[i];
    GunBarrel& b = gun.barrels[i];
    b.choke = f.choke;
    b.cartridge = f.cartridge;
    b.shotWeight = f.shotWeight;
    b.shotSize = f.shotSize;
    // Any value but 1 becomes 0, so the gun holds just these two.
    b.poiOption = f.poiOption == 1 ? 1 : 0;
    b.poiPercentage = TextToReal(f.poiPercentage);  // "60:40" gives 60
    b.velocity = TextToReal(f.velocity) * (imp ? kMetresPerFoot : 1.0);
    b.poiDistance = TextToReal(f.poiDistance) * (imp ? kMetresPerYard : 1.0);
    b.poiHigh = TextToReal(f.poiHeight) * (imp ? kMetresPerInch : 1.0);
  }
  gun.Sharing = form.sharing;
  form.geometry.StoreTo(gun);
}

RatioText RewriteRatio(const CString& typed) {
  RatioText out;
  // An emptied edit stays empty, so that the user can type a new number.
  if (!TextStartsWithNumber(typed)) return out;
  const int n = TextToInt(typed);
  // With rewritten still false, the caller is to leave the typed text alone.
  if (n < 0 || n > 100) return out;
  out.rewritten = true;
  out.text.Format(L"%d:%d", n, 100 - n);
  // The colon's index equals the number of digits before it, which puts the caret where typing
  // goes on. Typing 6 gives "6:94" with the caret at 1; a following 0 makes "60:94", which is
  // rewritten to "60:40".
  out.caret = out.text.Find(L':');
  return out;
}

// A count of 0 listed in the table looks the same as an index outside it, and CheckGunForm refuses
// both.
int PelletCount(const CAppData& equipment, int shotWeight, int shotSize) {
  if (shotWeight < 0 || static_cast<size_t>(shotWeight) >= equipment.shotLoads.size()) return 0;
  const ShotLoadRecord& load = *equipment.shotLoads[static_cast<size_t>(shotWeight)];
  if (shotSize < 0 || static_cast<size_t>(shotSize) >= load.counts.size()) return 0;
  return load.counts[static_cast<size_t>(shotSize)];
}

GunCheck CheckGunForm(const GunForm& form, const CAppData& equipment, const GunEditUnits& units,
                      const CUserDetails* shooter, const CGunDetails* edited) {
  using namespace gun_edit;
  const bool imp = units.imperial;
  // Both barrels are tested whatever the configuration, here and in the loops below, so a
  // single-barrel gun needs valid values for barrel 2 as well.
  for (int i = 0; i < 2; ++i) {
    const GunBarrelForm& f = form.barrels[i];
    if (PelletCount(equipment, f.shotWeight, f.shotSize) != 0) continue;
    GunCheck check;
    check.kind = GunCheck::kNoPellets;
    check.control = kBarrels[i].shotWeight;
    check.barrel = i + 1;
    check.shotWeight = f.shotWeight;
    check.shotSize = f.shotSize;
    return check;
  }
  if (form.name.GetLength() < 1 || form.name.GetLength() > kMaxName) {
    GunCheck check;
    check.kind = GunCheck::kTextLength;
    check.control = kName;
    check.label = kNameLabel;
    check.min = 1;
    check.max = kMaxName;
    return check;
  }
  GunCheck check = RangeCheck(GunCheck::kRealRange, kBarrelLength, kBarrelLengthLabel, kBarrelLengthRange, imp);
  if (RealFails(form.barrelLength, check)) return check;
  for (int i = 0; i < 2; ++i) {
    check = RangeCheck(GunCheck::kIntRange, kBarrels[i].velocity, kVelocityLabel, kVelocity, imp);
    if (IntFails(form.barrels[i].velocity, check)) return check;
  }
  for (int i = 0; i < 2; ++i) {
    check = RangeCheck(GunCheck::kIntRange, kBarrels[i].poiDistance, i == 0 ? kPoiDistanceLabel1 : kPoiDistanceLabel2,
                       kPoiDistance, imp);
    if (IntFails(form.barrels[i].poiDistance, check)) return check;
  }
  for (int i = 0; i < 2; ++i) {
    const GunBarrelForm& f = form.barrels[i];
    // Just the value the user chose to give is tested, though StoreGunForm stores the other one
    // too.
    if (f.poiOption == 1) {
      check = RangeCheck(GunCheck::kIntRange, kBarrels[i].percentage, i == 0 ? kPercentageLabel1 : kPercentageLabel2,
                         kPercentage, imp);
      if (IntFails(f.poiPercentage, check)) return check;
    } else {
      check = RangeCheck(GunCheck::kIntRange, kBarrels[i].height, i == 0 ? kHeightLabel1 : kHeightLabel2, kHeight, imp);
      if (IntFails(f.poiHeight, check)) return check;
    }
  }
  if (shooter != nullptr) {
    for (const auto& other : shooter->guns) {
      // The edited gun is skipped by address so that it may keep its name; it must therefore be
      // the object in the shooter's list, not a copy. With null, all the shooter's guns are
      // compared.
      if (other.get() == edited || other->name.CompareNoCase(form.name) != 0) continue;
      GunCheck duplicate;
      duplicate.kind = GunCheck::kDuplicateName;
      duplicate.control = kName;
      return duplicate;
    }
  }
  // A fresh result is needed, because check still carries the failure kind of the last range test.
  return GunCheck{};
}

std::pair<unsigned, unsigned> BarrelTitleMessages(int configuration, int firstFireBarrel) {
  // Each pair of messages is a - 1 and a, swapped when barrel 2 fires first. Configuration 0 gives
  // 270, 271 or 271, 270; the other configurations give 272, 273 or 273, 272.
  const unsigned a = configuration != 0 ? 273 : 271;
  return firstFireBarrel == 1 ? std::make_pair(a - 1, a) : std::make_pair(a, a - 1);
}

std::vector<int> Barrel2GroupControls() {
  // The array counts from 0, so entry 1 is barrel 2.
  const gun_edit::BarrelControls& b = gun_edit::kBarrels[1];
  return {gun_edit::kBarrel2Group,
          b.choke,
          b.make,
          b.cartridge,
          gun_edit::kPoi2Group,
          b.poiDistance,
          b.poiDistanceUnit,
          b.percentOption,
          b.heightOption,
          b.percentage,
          b.height,
          b.heightUnit};
}

std::vector<ChokeEntry> ChokeEntries(const CAppData& equipment) {
  std::vector<ChokeEntry> entries;
  int position = 0;
  for (const auto& choke : equipment.chokes) {
    // The message follows the place in the list, not the key: the fourth choke gets 213, the
    // eighth gets 0 and shows its own name. Reordering the chokes would change their labels.
    const unsigned message =
        position < gun_edit::kStandardChokes ? gun_edit::kFirstStandardChoke + static_cast<unsigned>(position) : 0;
    entries.push_back({choke->key, message, choke->name});
    ++position;
  }
  return entries;
}

CartridgeMakes ListCartridgeMakes(const CCartridgeList& list, int wantedIndex) {
  CartridgeMakes out;
  const CString* previous = nullptr;
  for (const auto& cartridge : list.records) {
    // Compared with the preceding record alone, so a make whose cartridges are not listed together
    // appears more than once.
    if (previous == nullptr || previous->Compare(cartridge->make) != 0) out.makes.push_back(cartridge->make);
    // Points into the record, which the list keeps alive during the loop. The selection below is
    // the size after the push, so it already counts the dialog's leading entry: for makes A, A, B
    // a cartridge of B gives 2.
    previous = &cartridge->make;
    // Cartridge 0 is none.
    if (wantedIndex != 0 && cartridge->Index == wantedIndex) out.selected = static_cast<int>(out.makes.size());
  }
  return out;
}

// The pointers belong to the list and last no longer than its records. The whole catalogue is
// searched, and case matters.
std::vector<const CartridgeRecord*> CartridgesOfMake(const CCartridgeList& list, const CString& make) {
  std::vector<const CartridgeRecord*> out;
  for (const auto& cartridge : list.records)
    if (cartridge->make.Compare(make) == 0) out.push_back(cartridge.get());
  return out;
}

CartridgeLoad ApplyCartridge(const CartridgeRecord& cartridge, bool imperial) {
  CartridgeLoad load;
  load.shotWeight = cartridge.shotWeight;
  load.shotSize = cartridge.shotSize;
  // The result is text for the form, in the units shown: 400 m/s becomes "1312.3" in imperial.
  load.velocity =
      imperial ? RealText(cartridge.velocity / kMetresPerFoot, L"%0.1f") : RealText(cartridge.velocity, L"%0.2f");
  return load;
}

std::vector<PreviewText> PreviewPoi(const GunForm& form, const GunEditUnits& units, const CGunDetails& gun,
                                    const CAppData& equipment, PoiCalculator& calculator, CUserDetails* shooter,
                                    double eyeHeight) {
  std::vector<PreviewText> texts;
  // The calculator writes its answer into the gun it is given, so it gets a copy and the edited
  // gun stays as it was.
  CGunDetails scratch(gun);
  StoreGunForm(form, units, scratch);
  for (int barrel = 1; barrel <= 2; ++barrel) {
    const GunBarrel& b = scratch.Barrel(barrel);
    // RecalcPoi returns -1 for such a barrel without filling a request, so there would be no
    // answer to show.
    if (equipment.FindChokeByKey(b.choke) == nullptr) continue;
    // The barrel number also serves as the calculator's bit mask, which works because barrels 1
    // and 2 are bits 1 and 2.
    calculator.UpdatePoiAngles(scratch, shooter, eyeHeight, barrel, scratch.FirstFireBarrel);
    // Refers to the copy's single request, which the next barrel's call may overwrite, so the text
    // is made within this pass.
    const PoiRequest& answer = scratch.poiRequest;
    const gun_edit::BarrelControls& ids = gun_edit::kBarrels[barrel - 1];
    PreviewText text;
    // The answer goes into the field the user did not fill: the height when a percentage is given,
    // the percentage when a height is given.
    if (b.poiOption == 1) {
      text.control = ids.height;
      text.text = FormatDistanceText(answer.centreHeight, kUnitInches, units.imperial);
    } else {
      text.control = ids.percentage;
      // When the answer has no percentage, the typed height picks the message: 192 for 0 or below,
      // 190 above.
      if (answer.percentageGiven != 0)
        text.text = RealText(answer.percentage, L"%0.2f");
      else
        text.message = b.poiHigh <= 0 ? gun_edit::kPoiNotAboveAim : gun_edit::kPoiAboveAim;
    }
    texts.push_back(text);
  }
  return texts;
}
