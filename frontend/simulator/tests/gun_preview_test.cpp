// The gun editor's point-of-impact preview through the 3D view, as the main window gives it, on
// the fake engine: one VKPointOfImpact per barrel from the barrel's position, and the texts the
// editor shows from the engine's answers.
#include "graph_view_fixture.h"

#include "data/gun_edit_core.h"
#include "simulator/view_poi_calculator.h"

namespace {

using vk::testing::Entry;
using vk::testing::ViewBench;

void AddEquipment(CAppData& app) {
  auto choke = std::make_unique<ChokeRecord>();
  choke->name = L"Skeet";
  choke->distance1 = 20;
  choke->pattern1 = 0.75;
  choke->distance2 = 35;
  choke->pattern2 = 1.35;
  choke->key = 2;
  app.chokes.push_back(std::move(choke));
  for (double d : {2.41, 2.54}) {
    auto pellet = std::make_unique<PelletRecord>();
    pellet->diameter = d;
    app.pellets.push_back(std::move(pellet));
  }
  auto load = std::make_unique<ShotLoadRecord>();
  load->loadWeight = 28;
  load->counts = {380, 330};
  app.shotLoads.push_back(std::move(load));
}

TEST(GunPreview, EachBarrelFromItsPositionAndTheEnginesAnswersAsTexts) {
  ViewBench b;
  AddEquipment(*b.app);
  std::vector<int> positions;
  // A height for a given percentage; for a given height, a percentage only above the aim.
  b.engine.On<Entry::VKPointOfImpact>([&positions](ShotRecord* shot, void* request) {
    positions.push_back(shot->barrel);
    auto* poi = static_cast<PoiRequest*>(request);
    if (poi->percentageGiven != 0) {
      poi->centreHeight = (poi->percentage - 50) / 100.0f;
    } else if (poi->centreHeight > 0) {
      poi->percentage = 50 + poi->centreHeight * 50;
      poi->percentageGiven = 1;
    }
    return std::uint16_t(0);
  });
  CGunDetails gun(*b.app, gun::kShotgun);
  for (GunBarrel& barrel : gun.barrels) {
    barrel.choke = 2;
    barrel.shotWeight = 0;
    barrel.shotSize = 1;
  }
  gun.FirstFireBarrel = 2;
  GunForm form = FillGunForm(gun, {false, 1});
  form.barrels[0].poiPercentage = L"60:40";
  form.barrels[1].poiOption = 0;
  form.barrels[1].poiHeight = L"0.2";
  ViewPoiCalculator poi(*b.view);
  std::vector<PreviewText> texts = PreviewPoi(form, {false, 1}, gun, *b.app, poi, b.shooter.get(), 0);
  EXPECT_EQ(positions, (std::vector<int>{2, 1})) << "barrel 1 fires second: position 2";
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].control, 1061);
  EXPECT_EQ(texts[0].text.ToUtf8(), "0.10");
  EXPECT_EQ(texts[1].control, 1064);
  EXPECT_EQ(texts[1].text.ToUtf8(), "60.00");
  // The view's shooter set-up took the scratch gun, before each computation.
  EXPECT_EQ(b.engine.CallsOf(Entry::VKSetShooter).size(), 2u);

  // A height at or below the aim gets no percentage from the engine: message 192.
  positions.clear();
  form.barrels[1].poiHeight = L"0";
  form.geometry.FirstFireBarrel = 1;
  texts = PreviewPoi(form, {false, 1}, gun, *b.app, poi, b.shooter.get(), 0);
  EXPECT_EQ(positions, (std::vector<int>{1, 2}));
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].message, static_cast<unsigned>(gun_edit::kPoiNotAboveAim));
  EXPECT_DOUBLE_EQ(gun.Barrel(1).poiAngle, 0.14) << "the edited gun is left alone";
}

}  // namespace
