// The gun editor's working logic, apart from its window: what the dialog's controls show for a
// gun, the checks made before a gun is kept, the gun made back from the controls, the cartridge
// catalogue's make and model lists, the barrel titles and the point-of-impact preview.
//
// The dialog reads its controls into a GunForm (texts as typed, the selected entries' item
// data) and writes what these functions give back into them:
//
//   GunForm form = FillGunForm(gun, units);                  // WM_INITDIALOG
//   GunCheck check = CheckGunForm(form, app, units, shooter, &gun);
//   if (check.kind == GunCheck::kValid) StoreGunForm(form, units, gun);
#pragma once
#include <utility>
#include <vector>

#include "data/gun_details.h"
#include "platform/core/cstring.h"

class CAppData;
class CCartridgeList;
class CUserDetails;
struct CartridgeRecord;

namespace gun_edit {
// Controls of the gun dialog (template 221).
enum Control : int {
  kTopGroup = 1387,
  kName = 1159,
  kSharing = 1138,
  kBarrelLength = 1046,
  kBarrelLengthUnit = 1142,
  kReadOnlyNote = 1687,
  kGauge = 1047,
  kBarrel1Group = 1548,
  kBarrel2Group = 1549,
  kPoi2Group = 1668,
  kNotCompleted = 1001,
  kAdvanced = 1003,
};

// One barrel's controls.
struct BarrelControls {
  int choke, make, cartridge, velocity, velocityUnit, shotWeight, shotSize, poiDistance, poiDistanceUnit, percentOption,
      heightOption, percentage, height, heightUnit;
};
inline constexpr BarrelControls kBarrels[2] = {
    {1048, 1568, 1066, 1050, 1143, 1052, 1054, 1056, 1145, 1058, 1059, 1060, 1061, 1148},
    {1049, 1569, 1067, 1051, 1144, 1053, 1055, 1057, 1146, 1062, 1063, 1064, 1065, 1147},
};

// Messages of section "Gun".
enum Message : unsigned {
  kCaption = 1,
  kNameLabel = 100,
  kBarrelLengthLabel = 102,
  kBarrel1Title = 110,
  kBarrel2Title = 111,
  kVelocityLabel = 114,
  kPoiDistanceLabel1 = 132,
  kPoiDistanceLabel2 = 133,
  kPercentageLabel1 = 134,
  kPercentageLabel2 = 135,
  kHeightLabel1 = 136,
  kHeightLabel2 = 137,
  kVelocityUnitMetric = 160,
  kLengthUnitMetric = 162,
  kDuplicateName = 182,
  kNoPellets = 183,
  kReadOnly = 184,
  kPoiAboveAim = 190,
  kPoiNotAboveAim = 192,
  kSharedByAll = 195,
  kOwnerOnly = 196,
  kOwnerOnlyUnnamed = 197,
  kFirstGauge = 200,
  kFirstStandardChoke = 210,
  kFirstShotWeight = 220,
  kFirstShotSize = 240,
  kAllMakes = 280,
};
inline constexpr int kGauges = 5;
inline constexpr int kShotWeights = 14;
inline constexpr int kShotSizes = 19;
inline constexpr int kStandardChokes = 7;   // the first chokes of the list show messages 210-216
inline constexpr int kPercentageLimit = 6;  // characters of a percentage edit
}  // namespace gun_edit

// How the dialog shows numbers: the setting ImperialMeasures (> 0) and POIFormat (1: a
// percentage as a ratio "60:40").
struct GunEditUnits {
  bool imperial = false;
  int poiFormat = 0;
};

// The barrel geometry that the advanced dialog edits.
struct GunGeometry {
  int BarrelConfiguration = gun::kOverAndUnder;
  double DistanceBetweenBarrels = 0.022;
  double BeadBarrelDistance = 0.02;
  int BarrelWithLaser = 1;
  int FirstFireBarrel = 1;

  static GunGeometry Of(const CGunDetails& gun);
  void StoreTo(CGunDetails& gun) const;
};

struct GunBarrelForm {
  int choke = 0;      // key of the chosen choke; the barrel's own key while none is chosen
  int cartridge = 0;  // Index of the chosen cartridge, 0 none
  int shotWeight = 0;
  int shotSize = 0;
  CString velocity;
  CString poiDistance;
  int poiOption = 1;  // 1: percentage given, 0: height given
  CString poiPercentage;
  CString poiHeight;
};

struct GunForm {
  CString name;
  int sharing = 0;
  CString barrelLength;
  CString gauge;  // text of the chosen gauge entry
  GunBarrelForm barrels[2];
  GunGeometry geometry;
};

// The texts and selections of a gun (the gauge is left to the gauge list, GaugeEntry).
GunForm FillGunForm(const CGunDetails& gun, const GunEditUnits& units);
// A percentage as the edit shows it: "%d:%d" with POIFormat 1 (empty outside 0-100), else "%0.2f".
CString FormatPoiPercentage(double percentage, int poiFormat);
// The entry of the gauge list to select: the first, then any later one whose text read as a
// number equals the gauge.
int GaugeEntry(const std::vector<CString>& entries, double gauge);
// The gun from the form: every field the dialog edits, converted from imperial units.
void StoreGunForm(const GunForm& form, const GunEditUnits& units, CGunDetails& gun);

// A percentage typed with POIFormat 1: "n:(100-n)" for a leading 0 <= n <= 100, the caret after n.
struct RatioText {
  bool rewritten = false;
  CString text;
  int caret = 0;
};
RatioText RewriteRatio(const CString& typed);

// The first check a form fails, in the order the dialog makes them.
struct GunCheck {
  enum Kind { kValid, kNoPellets, kTextLength, kIntRange, kRealRange, kDuplicateName };
  Kind kind = kValid;
  int control = 0;     // the field to select
  unsigned label = 0;  // message of section "Gun" naming the field
  double min = 0, max = 0;
  int barrel = 0;  // kNoPellets: 1 or 2, with the barrel's weight and size indexes
  int shotWeight = 0, shotSize = 0;
};
// The pellets of a shot weight and size; 0 outside the shot-load table or a load's counts.
int PelletCount(const CAppData& equipment, int shotWeight, int shotSize);
// With a shooter, the name must differ (ignoring case) from the shooter's other guns' names.
GunCheck CheckGunForm(const GunForm& form, const CAppData& equipment, const GunEditUnits& units,
                      const CUserDetails* shooter, const CGunDetails* edited);

// Messages of section "Gun" for the items 1 and 2 of the barrel titles (110, 111).
std::pair<unsigned, unsigned> BarrelTitleMessages(int configuration, int firstFireBarrel);
// The controls of barrel 2 that a single-barrel gun disables (the choke, cartridge and
// point-of-impact groups; its velocity, shot weight and shot size stay).
std::vector<int> Barrel2GroupControls();

// The choke list's entries: each choke's key and the message that names it (0: its own name).
struct ChokeEntry {
  int key;
  unsigned message;
  CString name;
};
std::vector<ChokeEntry> ChokeEntries(const CAppData& equipment);

// The cartridge binding. The make list after its first entry (message 280): a new entry at each
// change of make along the catalogue; selected is the entry (0 the first) of the wanted cartridge.
struct CartridgeMakes {
  std::vector<CString> makes;
  int selected = 0;
};
CartridgeMakes ListCartridgeMakes(const CCartridgeList& list, int wantedIndex);
std::vector<const CartridgeRecord*> CartridgesOfMake(const CCartridgeList& list, const CString& make);
// What choosing a cartridge writes: its shot weight and size, and its velocity (m/s "%0.2f",
// imperial ft/s "%0.1f").
struct CartridgeLoad {
  int shotWeight = 0;
  int shotSize = 0;
  CString velocity;
};
CartridgeLoad ApplyCartridge(const CartridgeRecord& cartridge, bool imperial);

// The point of impact of a gun as the owner's first 3D view computes it (UpdatePoiAngles):
// barrels 1 and/or 2 (bits 1, 2), the gun's request left as the engine answered the last barrel.
class PoiCalculator {
 public:
  virtual ~PoiCalculator() = default;
  virtual void UpdatePoiAngles(CGunDetails& gun, CUserDetails* shooter, double eyeHeight, int barrels,
                               int firstFire) = 0;
};

// A text the preview writes into an edit: the text, or a message of section "Gun" when not 0.
struct PreviewText {
  int control = 0;
  CString text;
  unsigned message = 0;
};
// The preview of a checked form: a scratch copy of the gun stored from the form, then one
// UpdatePoiAngles per barrel (a barrel whose choke the list lacks gets none).
std::vector<PreviewText> PreviewPoi(const GunForm& form, const GunEditUnits& units, const CGunDetails& gun,
                                    const CAppData& equipment, PoiCalculator& calculator, CUserDetails* shooter,
                                    double eyeHeight);
