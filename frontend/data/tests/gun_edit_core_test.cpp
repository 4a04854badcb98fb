// The gun editor's logic: the texts it shows, the ratio entry, the checks in their order, the
// gun stored back, the barrel titles, the cartridge lists and the point-of-impact preview.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/gun_edit_core.h"
#include "data/user_details.h"
#include "foundation/equipment.h"
#include "memory_platform.h"

namespace vk::testing {
namespace {

// Chokes with keys 4 and 6; two shot loads over three pellet sizes, the second without pellets
// of the third size and without a count for a fourth.
void FillEquipment(CAppData& app) {
  // The keys leave a gap at 5 and start above 1, so a test that confuses a choke's key with its
  // list position fails.
  for (int key : {4, 6}) {
    auto choke = std::make_unique<ChokeRecord>();
    choke->name = key == 4 ? L"Skeet" : L"Full";
    choke->distance1 = 20;
    choke->pattern1 = 0.8;
    choke->distance2 = 35;
    choke->pattern2 = 1.2;
    choke->key = key;
    app.chokes.push_back(std::move(choke));
  }
  for (double d : {2.0, 2.4, 2.6}) {
    auto p = std::make_unique<PelletRecord>();
    p->diameter = d;
    app.pellets.push_back(std::move(p));
  }
  auto light = std::make_unique<ShotLoadRecord>();
  light->loadWeight = 24;
  // A barrel's shotWeight is the position of a load in shotLoads and its shotSize a position in
  // that load's counts, which line up with the three pellet sizes above.
  light->counts = {500, 350, 300};
  app.shotLoads.push_back(std::move(light));
  auto heavy = std::make_unique<ShotLoadRecord>();
  heavy->loadWeight = 32;
  // The zero makes weight 1 with size 2 a combination that exists in the table but has no pellets.
  heavy->counts = {650, 460, 0};
  app.shotLoads.push_back(std::move(heavy));
}

// The app reference is bound to the object held by started, so started must stay declared first:
// members are initialised in declaration order.
struct GunFixture {
  StartedApp started;
  CAppData& app;
  GunFixture() : app(*started.app) { FillEquipment(app); }
  // A gun that passes every check: both barrels with a load that has pellets.
  std::unique_ptr<CGunDetails> Gun(const wchar_t* name = L"Over and under") {
    auto gun = std::make_unique<CGunDetails>(app, gun::kShotgun);
    gun->name = name;
    // Load 0 with size 1 finds 350 pellets, so a check that fails in a test is due to what that
    // test changed.
    for (GunBarrel& b : gun->barrels) {
      b.shotWeight = 0;
      b.shotSize = 1;
    }
    return gun;
  }
};

TEST(GunEditCore, FillingShowsMetricOrImperialTexts) {
  GunFixture f;
  auto gun = f.Gun();
  gun->barrelLength = 0.76;
  gun->Barrel(1).velocity = 400;
  gun->Barrel(1).poiDistance = 32;
  gun->Barrel(1).poiHigh = 0.15;
  gun->Barrel(2).poiPercentage = 60;
  // The units are a pair: whether imperial is shown, and the percentage format, 0 for decimals and
  // 1 for a ratio.
  const GunForm imperial = FillGunForm(*gun, {true, 0});
  // Inches for the barrel length: 0.76 / 0.0254 = 29.92. The velocity is in feet per second, 400 /
  // 0.3048 = 1312.34, and the height in inches with three decimals, 0.15 / 0.0254 = 5.906.
  EXPECT_EQ(U8(imperial.barrelLength), "29.92");
  EXPECT_EQ(U8(imperial.barrels[0].velocity), "1312.34");
  // Distances are in yards, not feet: 32 / 0.9144 = 34.996, which rounds to 35.00.
  EXPECT_EQ(U8(imperial.barrels[0].poiDistance), "35.00");
  EXPECT_EQ(U8(imperial.barrels[0].poiHeight), "5.906");
  EXPECT_EQ(U8(imperial.barrels[1].poiPercentage), "60.00");
  const GunForm metric = FillGunForm(*gun, {false, 1});
  EXPECT_EQ(U8(metric.barrelLength), "0.76");
  EXPECT_EQ(U8(metric.barrels[0].velocity), "400.00");
  EXPECT_EQ(U8(metric.barrels[0].poiDistance), "32.00");
  EXPECT_EQ(U8(metric.barrels[0].poiHeight), "0.150");
  EXPECT_EQ(U8(metric.barrels[1].poiPercentage), "60:40");
}

TEST(GunEditCore, PercentagesAsRatios) {
  // A ratio exists only from 0 to 100, both ends included, and a value outside gives an empty
  // text. The decimal format has no such limit, so 150 is still shown.
  const struct {
    double value;
    int format;
    const char* text;
  } cases[] = {{60, 1, "60:40"}, {0, 1, "0:100"},    {100, 1, "100:0"}, {101, 1, ""},
               {-1, 1, ""},      {55.5, 0, "55.50"}, {150, 0, "150.00"}};
  for (const auto& c : cases) EXPECT_EQ(U8(FormatPoiPercentage(c.value, c.format)), c.text) << c.value;
}

TEST(GunEditCore, TheRatioRewriteAndWhatItStores) {
  // The number before the colon decides, and the second half is worked out again as 100 minus it.
  // Typing a 0 after the 6 of "6:94" gives "60:94", which becomes "60:40". The caret lands right
  // behind the first number so that typing can go on there, and an entry that is empty, not a
  // number or out of range is not rewritten.
  const struct {
    const wchar_t* typed;
    bool rewritten;
    const char* text;
    int caret;
  } cases[] = {{L"60", true, "60:40", 2},  {L"6", true, "6:94", 1}, {L"60:94", true, "60:40", 2},
               {L"100", true, "100:0", 3}, {L"150", false, "", 0},  {L"-5", false, "", 0},
               {L"", false, "", 0},        {L"abc", false, "", 0}};
  for (const auto& c : cases) {
    const RatioText r = RewriteRatio(c.typed);
    EXPECT_EQ(r.rewritten, c.rewritten) << U8(c.typed);
    EXPECT_EQ(U8(r.text), c.text) << U8(c.typed);
    EXPECT_EQ(r.caret, c.caret) << U8(c.typed);
  }
  GunFixture f;
  auto gun = f.Gun();
  GunForm form = FillGunForm(*gun, {false, 1});
  // Storing must read the ratio by its first half, so "60:40" comes back as the plain value 60.
  form.barrels[0].poiPercentage = L"60:40";
  StoreGunForm(form, {false, 1}, *gun);
  EXPECT_EQ(gun->Barrel(1).poiPercentage, 60);
}

TEST(GunEditCore, ChecksInOrderFirstFailureWins) {
  GunFixture f;
  CUserDetails shooter(f.app, L"Ann");
  shooter.guns.Add(f.Gun(L"Beretta"));
  // The edited gun is itself in the shooter's list, as in real editing, so the name comparison has
  // to leave it out. Add hands back the pointer that the checks later receive for this.
  CGunDetails* edited = shooter.guns.Add(f.Gun(L"Other"));
  // Each case changes one freshly filled form and names the expected kind of failure, the control
  // it points at and the message label. A valid form expects 0 for both numbers.
  struct Case {
    const char* what;
    bool imperial;
    std::function<void(GunForm&)> change;
    GunCheck::Kind kind;
    int control;
    unsigned label;
  };
  const Case cases[] = {
      {"valid", false, [](GunForm&) {}, GunCheck::kValid, 0, 0},
      {"no pellets before the name", false,
       [](GunForm& g) {
         // Two faults at once, a load without pellets on barrel 2 and an empty name, show which
         // check runs first: the pellets are reported, at barrel 2's control.
         g.barrels[1].shotWeight = 1;
         g.barrels[1].shotSize = 2;
         g.name = L"";
       },
       GunCheck::kNoPellets, 1053, 0},
      {"weight past the table", false, [](GunForm& g) { g.barrels[0].shotWeight = 14; }, GunCheck::kNoPellets, 1052, 0},
      {"size past a load's counts", false, [](GunForm& g) { g.barrels[0].shotSize = 3; }, GunCheck::kNoPellets, 1052,
       0},
      {"no item chosen", false, [](GunForm& g) { g.barrels[0].shotSize = -1; }, GunCheck::kNoPellets, 1052, 0},
      {"empty name", false, [](GunForm& g) { g.name = L""; }, GunCheck::kTextLength, 1159, 100},
      {"121 characters", false, [](GunForm& g) { g.name = CString(L'x', 121); }, GunCheck::kTextLength, 1159, 100},
      {"120 characters", false, [](GunForm& g) { g.name = CString(L'x', 120); }, GunCheck::kValid, 0, 0},
      {"0.49 m", false, [](GunForm& g) { g.barrelLength = L"0.49"; }, GunCheck::kRealRange, 1046, 102},
      {"17 in", true, [](GunForm& g) { g.barrelLength = L"17"; }, GunCheck::kRealRange, 1046, 102},
      {"149 m/s", false, [](GunForm& g) { g.barrels[0].velocity = L"149"; }, GunCheck::kIntRange, 1050, 114},
      {"1001 m/s on barrel 2", false, [](GunForm& g) { g.barrels[1].velocity = L"1001"; }, GunCheck::kIntRange, 1051,
       114},
      {"1001 ft/s", true, [](GunForm& g) { g.barrels[1].velocity = L"1001"; }, GunCheck::kValid, 0, 0},
      {"19 yards", true, [](GunForm& g) { g.barrels[1].poiDistance = L"19"; }, GunCheck::kIntRange, 1057, 133},
      {"percentage 101", false, [](GunForm& g) { g.barrels[0].poiPercentage = L"101"; }, GunCheck::kIntRange, 1060,
       134},
      {"height 5.9 passes as 5", false,
       [](GunForm& g) {
         // Option 0 makes the height the value that counts. It is checked as a whole number, so
         // 5.9 is cut to 5 and passes, while 6 in the next case fails.
         g.barrels[1].poiOption = 0;
         g.barrels[1].poiHeight = L"5.9";
       },
       GunCheck::kValid, 0, 0},
      {"height 6", false,
       [](GunForm& g) {
         g.barrels[1].poiOption = 0;
         g.barrels[1].poiHeight = L"6";
       },
       GunCheck::kIntRange, 1065, 137},
      {"height 150 in", true,
       [](GunForm& g) {
         // The limit follows the units of the form: 150 is accepted as inches, though in metres 6
         // is already too much.
         g.barrels[0].poiOption = 0;
         g.barrels[0].poiHeight = L"150";
       },
       GunCheck::kValid, 0, 0},
      {"the same name, other case", false, [](GunForm& g) { g.name = L"beretta"; }, GunCheck::kDuplicateName, 1159, 0},
      {"its own name", false, [](GunForm& g) { g.name = L"OTHER"; }, GunCheck::kValid, 0, 0},
  };
  for (const Case& c : cases) {
    const GunEditUnits units{c.imperial, 0};
    // Refilling from the stored gun for every case keeps one case's change from reaching the next,
    // since the check works on the form and the gun is never stored here.
    GunForm form = FillGunForm(*edited, units);
    c.change(form);
    const GunCheck check = CheckGunForm(form, f.app, units, &shooter, edited);
    EXPECT_EQ(check.kind, c.kind) << c.what;
    EXPECT_EQ(check.control, c.control) << c.what;
    EXPECT_EQ(check.label, c.label) << c.what;
  }
  // The limits named by the warning, and the barrel's load by 183.
  GunForm form = FillGunForm(*edited, {true, 0});
  // One inch above the upper limit, so that the check fails and fills in the limits, which are
  // given in inches for an imperial form.
  form.barrelLength = L"61";
  GunCheck check = CheckGunForm(form, f.app, {true, 0}, &shooter, edited);
  EXPECT_EQ(check.min, 18);
  EXPECT_EQ(check.max, 60);
  form = FillGunForm(*edited, {false, 0});
  // Picks the zero count of the second load, so the failure has to carry the load's positions as
  // well as the barrel.
  form.barrels[1].shotWeight = 1;
  form.barrels[1].shotSize = 2;
  check = CheckGunForm(form, f.app, {false, 0}, &shooter, edited);
  // The result counts barrels from 1, although the form holds the second one at index 1.
  EXPECT_EQ(check.barrel, 2);
  EXPECT_EQ(check.shotWeight, 1);
  EXPECT_EQ(check.shotSize, 2);
  // Without a shooter there is no list to compare with.
  form = FillGunForm(*edited, {false, 0});
  // This name would be a duplicate in Ann's list; it passes only because no shooter is given.
  form.name = L"Beretta";
  EXPECT_EQ(CheckGunForm(form, f.app, {false, 0}, nullptr, nullptr).kind, GunCheck::kValid);
}

TEST(GunEditCore, StoringConvertsFromImperialAndKeepsAChokeNotChosen) {
  GunFixture f;
  auto gun = f.Gun();
  gun->Barrel(2).choke = 77;  // not in the list: the form keeps it unless the user picks one
  GunForm form = FillGunForm(*gun, {true, 0});
  // The texts are typed in imperial units while the gun keeps metric ones, so each stored value
  // below is a conversion.
  form.barrelLength = L"30";
  form.gauge = L"20";
  form.sharing = 1;
  form.barrels[0].velocity = L"1300";
  form.barrels[0].poiDistance = L"40";
  form.barrels[0].poiHeight = L"2";
  form.barrels[0].poiOption = 0;
  form.barrels[0].cartridge = 12;
  // The form's geometry has to be written back along with the texts, and the last two expectations
  // check that.
  form.geometry.BarrelConfiguration = gun::kSideBySide;
  form.geometry.FirstFireBarrel = 2;
  StoreGunForm(form, {true, 0}, *gun);
  // Inches to metres, 30 * 0.0254 = 0.762, and feet per second to metres per second, 1300 * 0.3048
  // = 396.24.
  EXPECT_NEAR(gun->barrelLength, 0.762, 1e-9);
  EXPECT_EQ(gun->gauge, 20);
  EXPECT_EQ(gun->Sharing, 1);
  EXPECT_NEAR(gun->Barrel(1).velocity, 396.24, 1e-9);
  // Yards for the distance, 40 * 0.9144 = 36.576, but inches for the height, 2 * 0.0254 = 0.0508.
  // The tolerance allows for floating-point rounding.
  EXPECT_NEAR(gun->Barrel(1).poiDistance, 36.576, 1e-9);
  EXPECT_NEAR(gun->Barrel(1).poiHigh, 0.0508, 1e-9);
  EXPECT_EQ(gun->Barrel(1).poiOption, 0);
  EXPECT_EQ(gun->Barrel(1).cartridge, 12);
  EXPECT_EQ(gun->Barrel(2).choke, 77);
  EXPECT_EQ(gun->BarrelConfiguration, gun::kSideBySide);
  EXPECT_EQ(gun->FirstFireBarrel, 2);
}

TEST(GunEditCore, GaugeEntryIsTheLastTextEqualToTheGauge) {
  const std::vector<CString> gauges = {L"12", L"16", L"20", L"28", L".410"};
  EXPECT_EQ(GaugeEntry(gauges, 20), 2);
  // The entries are compared as numbers: ".410" reads as 0.41 and matches at position 4. A gauge
  // that matches nothing, like the 0 below, falls back to the first entry.
  EXPECT_EQ(GaugeEntry(gauges, 0.41), 4);
  EXPECT_EQ(GaugeEntry(gauges, 0), 0);
  EXPECT_EQ(GaugeEntry(gauges, 12), 0);
}

TEST(GunEditCore, BarrelTitlesByConfigurationAndFirstFire) {
  const struct {
    // Configuration 0 has its own pair of messages, while 1 and 2 share 272 and 273. When barrel 2
    // fires first the two messages change places.
    int configuration, firstFire;
    unsigned item1, item2;
  } cases[] = {{0, 1, 270, 271}, {0, 2, 271, 270}, {1, 1, 272, 273},
               {1, 2, 273, 272}, {2, 1, 272, 273}, {2, 2, 273, 272}};
  for (const auto& c : cases) {
    const auto titles = BarrelTitleMessages(c.configuration, c.firstFire);
    EXPECT_EQ(titles.first, c.item1) << c.configuration << "/" << c.firstFire;
    EXPECT_EQ(titles.second, c.item2) << c.configuration << "/" << c.firstFire;
  }
}

TEST(GunEditCore, ASingleBarrelSwitchesBarrelTwosChokeCartridgeAndPoiButNotItsLoad) {
  const std::vector<int> ids = Barrel2GroupControls();
  auto has = [&](int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
  // The group includes 1057 and 1065, the controls the form check reports for barrel 2's distance
  // and height.
  for (int id : {1049, 1569, 1067, 1057, 1062, 1063, 1064, 1065, 1549, 1668}) EXPECT_TRUE(has(id)) << id;
  // Barrel 2's velocity (1051) and load (1053) must stay out of the group, and so must barrel 1's
  // own controls, such as 1050 and 1060.
  for (int id : {1051, 1053, 1055, 1048, 1050, 1060}) EXPECT_FALSE(has(id)) << id;
}

TEST(GunEditCore, TheFirstSevenChokesAreNamedByMessages) {
  GunFixture f;
  // Seven more chokes after the fixture's two make nine entries, enough to pass the limit of
  // seven. Their keys continue from the highest one, 6, and so run from 7 to 13.
  for (int i = 0; i < 7; ++i) {
    auto choke = std::make_unique<ChokeRecord>();
    choke->name = L"Own";
    f.app.AddChokeRecord(std::move(choke));
  }
  const std::vector<ChokeEntry> entries = ChokeEntries(f.app);
  ASSERT_EQ(entries.size(), 9u);
  EXPECT_EQ(entries[0].key, 4);
  EXPECT_EQ(entries[0].message, 210u);
  // The message follows the position in the list, not the key: positions 0 to 6 give 210 to 216.
  // From position 7 on it is 0 and the record's own name is used.
  EXPECT_EQ(entries[6].message, 216u);
  EXPECT_EQ(entries[7].message, 0u);
  EXPECT_EQ(entries[8].key, 13);
  EXPECT_EQ(U8(entries[8].name), "Own");
}

// The order of the records matters. Acme returns after Borel, and the last make differs from it
// only in case, so the tests can tell grouping by neighbours from grouping by name.
CCartridgeList Catalogue() {
  CCartridgeList list;
  auto add = [&](const wchar_t* make, const wchar_t* model, int index, int weight, int size, double velocity) {
    auto c = std::make_unique<CartridgeRecord>();
    c->make = make;
    c->model = model;
    c->Index = index;
    c->shotWeight = weight;
    c->shotSize = size;
    c->velocity = velocity;
    list.records.push_back(std::move(c));
  };
  add(L"Acme", L"Trap 24", 1, 3, 7, 400);
  add(L"Acme", L"Trap 28", 2, 6, 7, 410);
  add(L"Borel", L"Skeet", 3, 2, 11, 380);
  add(L"Acme", L"Game 32", 4, 8, 9, 420);
  add(L"acme", L"Sport", 5, 5, 8, 405);
  return list;
}

TEST(GunEditCore, MakesInCatalogueOrderWithANewEntryAtEachChange) {
  const CCartridgeList list = Catalogue();
  // The wanted number is a cartridge's Index, and selected counts the make entries from 1, with 0
  // for no match. Cartridge 4 follows Borel, so it belongs to the third entry, makes[2], and gives
  // 3; 0 and 99 are not in the catalogue and give 0.
  const struct {
    int wanted;
    int selected;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {99, 0}};
  for (const auto& c : cases) {
    const CartridgeMakes makes = ListCartridgeMakes(list, c.wanted);
    ASSERT_EQ(makes.makes.size(), 4u);
    EXPECT_EQ(U8(makes.makes[0]), "Acme");
    EXPECT_EQ(U8(makes.makes[1]), "Borel");
    EXPECT_EQ(U8(makes.makes[2]), "Acme");
    EXPECT_EQ(U8(makes.makes[3]), "acme");
    EXPECT_EQ(makes.selected, c.selected) << c.wanted;
  }
  // The model list of a make holds every cartridge of that exact make.
  const auto acme = CartridgesOfMake(list, L"Acme");
  // Unlike the list of makes, this one gathers records that are not neighbours: Index 1, 2 and 4.
  // Number 5 is left out because the comparison is case-sensitive, and so "ACME" finds nothing.
  ASSERT_EQ(acme.size(), 3u);
  EXPECT_EQ(acme[2]->Index, 4);
  EXPECT_EQ(CartridgesOfMake(list, L"ACME").size(), 0u);
}

TEST(GunEditCore, ChoosingACartridgeGivesItsLoadAndADroppedOneStoresNone) {
  const CCartridgeList list = Catalogue();
  const CartridgeLoad metric = ApplyCartridge(*list.records[0], false);
  EXPECT_EQ(metric.shotWeight, 3);
  EXPECT_EQ(metric.shotSize, 7);
  EXPECT_EQ(U8(metric.velocity), "400.00");
  // A velocity taken from a cartridge has one decimal in feet per second, whereas the filled form
  // shows two, 1312.34.
  EXPECT_EQ(U8(ApplyCartridge(*list.records[0], true).velocity), "1312.3");
  GunFixture f;
  auto gun = f.Gun();
  gun->Barrel(1).cartridge = 4;
  GunForm form = FillGunForm(*gun, {false, 0});
  EXPECT_EQ(form.barrels[0].cartridge, 4);
  // Zero means no cartridge, and storing has to overwrite the 4 the gun held; otherwise the gun
  // would go on naming a cartridge whose values no longer apply.
  form.barrels[0].cartridge = 0;  // the velocity typed by hand
  StoreGunForm(form, {false, 0}, *gun);
  EXPECT_EQ(gun->Barrel(1).cartridge, 0);
}

// The engine's point of impact as the 3D view asks for it: one RecalcPoi per barrel bit, on an
// engine that answers a height for a percentage and a percentage for a height (or not).
class FakePoiCalculator : public PoiCalculator, private GunEngine {
 public:
  struct Call {
    int barrels, firstFire;
    double eyeHeight;
    double velocity;  // barrel 1's, as the scratch gun holds it
    int position;
  };
  std::vector<Call> calls;
  bool answerPercentage = true;

  void UpdatePoiAngles(CGunDetails& gun, CUserDetails* shooter, double eyeHeight, int barrels, int firstFire) override {
    // A shooter's own eye height takes precedence, and the argument counts only when there is no
    // shooter.
    const double eye = shooter ? shooter->GetEyeHeight(false) : eyeHeight;
    for (int barrel = 1; barrel <= 2; ++barrel) {
      // The argument is a bit mask in which barrel 1 is bit 1 and barrel 2 is bit 2, so 3 would
      // ask for both.
      if (!(barrels & barrel)) continue;
      // Position is the order of firing: the barrel that fires first gets 1. With firstFire 2,
      // barrel 2 gives false == false and so 1, and barrel 1 gives 2.
      const int position = (barrel == 1) == (firstFire == 1) ? 1 : 2;
      calls.push_back({barrels, firstFire, eye, gun.Barrel(1).velocity, position});
      // RecalcPoi gets this object as its engine and so reaches PointOfImpact below. The angle is
      // written only on success, and the fixed 1.5 lets a test see which gun object was changed.
      if (gun.RecalcPoi(barrel, position, eye, *this, gun.poiRequest) == 0) gun.Barrel(barrel).poiAngle = 1.5;
    }
  }

 private:
  // Works in one direction per request. A given percentage yields a height; otherwise a height
  // yields a percentage, 0.2 m giving 50 + 20 = 70, and percentageGiven is set to mark the answer.
  // With answerPercentage off the flag stays 0, although the call still succeeds.
  std::uint16_t PointOfImpact(ShotRecord&, PoiRequest& request) override {
    if (request.percentageGiven != 0) {
      request.centreHeight = request.percentage / 200.0f;  // 60 % -> 0.3 m
    } else if (answerPercentage) {
      request.percentage = 50 + request.centreHeight * 100;
      request.percentageGiven = 1;
    }
    return 0;
  }
  void ReportEngineError(int, const wchar_t*) override { ADD_FAILURE() << "no engine error expected"; }
};

TEST(GunEditCore, ThePreviewAsksEachBarrelOnAScratchGunAndShowsTheAnswer) {
  GunFixture f;
  auto gun = f.Gun();
  // The stored gun and the form disagree on which barrel fires first, so the calls show which of
  // the two the preview used.
  gun->FirstFireBarrel = 2;
  const double angle = gun->Barrel(1).poiAngle;
  GunForm form = FillGunForm(*gun, {false, 0});
  // Barrel 1 is set by percentage and barrel 2 by height, so one preview covers both directions of
  // the calculation.
  form.barrels[0].velocity = L"380";
  form.barrels[0].poiPercentage = L"60";
  form.barrels[1].poiOption = 0;
  form.barrels[1].poiHeight = L"0.2";
  form.geometry.FirstFireBarrel = 1;  // the advanced dialog's working copy
  FakePoiCalculator engine;
  const std::vector<PreviewText> texts = PreviewPoi(form, {false, 0}, *gun, f.app, engine, nullptr, 1.55);
  // Each barrel is asked for in a call of its own, with mask 1 and then 2, never both at once with
  // 3.
  ASSERT_EQ(engine.calls.size(), 2u);
  EXPECT_EQ(engine.calls[0].barrels, 1);
  EXPECT_EQ(engine.calls[1].barrels, 2);
  for (const auto& call : engine.calls) {
    EXPECT_EQ(call.firstFire, 1);
    EXPECT_DOUBLE_EQ(call.eyeHeight, 1.55);
    EXPECT_EQ(call.velocity, 380) << "the scratch gun holds the typed values";
  }
  EXPECT_EQ(engine.calls[0].position, 1);
  EXPECT_EQ(engine.calls[1].position, 2);
  ASSERT_EQ(texts.size(), 2u);
  // The preview fills the value that was not typed: barrel 1 gave 60 percent and gets a height, 60
  // / 200 = 0.30, and barrel 2 gave a height and gets its percentage.
  EXPECT_EQ(texts[0].control, 1061);
  EXPECT_EQ(U8(texts[0].text), "0.30");
  EXPECT_EQ(texts[1].control, 1064);
  EXPECT_EQ(U8(texts[1].text), "70.00");
  // The fake wrote 1.5 and the typed 380 was in use, so the old angle and velocity here prove that
  // the work was done on a copy.
  EXPECT_EQ(gun->Barrel(1).poiAngle, angle) << "the gun itself is left alone";
  EXPECT_EQ(gun->Barrel(1).velocity, 420);

  // Imperial heights in inches "%0.1f"; an engine that gives no percentage: 190 above the aim,
  // 192 at or below it.
  engine.answerPercentage = false;
  for (const auto& [height, message] : {std::pair{L"0.2", 190u}, std::pair{L"0", 192u}, std::pair{L"-0.1", 192u}}) {
    form.barrels[1].poiHeight = height;
    const auto answer = PreviewPoi(form, {true, 0}, *gun, f.app, engine, nullptr, 1.55);
    ASSERT_EQ(answer.size(), 2u);
    // Barrel 1 still answers from its percentage: 0.3 m / 0.0254 = 11.81, shown as 11.8.
    EXPECT_EQ(U8(answer[0].text), "11.8");
    // Without a percentage the sign of the typed height alone picks the message, and zero counts
    // with the negative heights. The text stays empty, so an entry carries either a text or a
    // message.
    EXPECT_EQ(answer[1].message, message) << U8(height);
    EXPECT_TRUE(answer[1].text.IsEmpty());
  }
  // A barrel whose choke the list lacks gets no preview.
  engine.calls.clear();
  // The list holds only the keys 4 and 6. The barrel is skipped before the engine is asked, which
  // leaves one call and one text, both for barrel 2.
  form.barrels[0].choke = 99;
  const auto partial = PreviewPoi(form, {false, 0}, *gun, f.app, engine, nullptr, 1.55);
  ASSERT_EQ(engine.calls.size(), 1u);
  EXPECT_EQ(engine.calls[0].barrels, 2);
  ASSERT_EQ(partial.size(), 1u);
  EXPECT_EQ(partial[0].control, 1064);
}

}  // namespace
}  // namespace vk::testing
