// The launch point pane's changes to its trap: the clay chosen by its exact name, the colour
// modes, the height's units, the typed name made safe for the layout line, the rabbit's clay box.
#include <gtest/gtest.h>

#include "designer/height_slider.h"
#include "designer/launch_point_properties.h"
#include "designer/layout_details.h"
#include "designer/trap.h"
#include "designer_test_hosts.h"

namespace designer::testing {
namespace {

TEST(DesignerLaunchPointPane, ClayColourUnitsNameAndRabbit) {
  DesignerFixture f;
  TestTrapEngines engines;
  auto world = f.Open(L"Trap 1,\"A\",0,0,2,0,10,0,0,12,12,12,0,20,0: DrawTrap 0,0,2,360:\r\n");
  auto* trap = dynamic_cast<Trap*>(world->GetTrap(1));
  ASSERT_NE(trap, nullptr);

  // The clay: "Standard" exactly removes the name, any other text (case counts) sets it.
  struct ClayCase {
    const wchar_t* item;
    const wchar_t* name;  // null: none
  };
  const ClayCase clays[] = {{L"Mini", L"Mini"}, {L"Standard", nullptr}, {L"standard", L"standard"}, {L"", nullptr}};
  for (const ClayCase& c : clays) {
    ChooseLaunchPointClay(*trap, c.item);
    if (c.name == nullptr) {
      EXPECT_FALSE(trap->ClayName().has_value()) << CString(c.item).ToUtf8();
    } else {
      ASSERT_TRUE(trap->ClayName().has_value()) << CString(c.item).ToUtf8();
      EXPECT_EQ(trap->ClayName().value_or(CString()), CString(c.name));
    }
  }

  // Colour mode 1 gives orange, 0 removes the colour; the "#Clay" line follows.
  ChooseLaunchPointClay(*trap, L"Mini");
  ChooseLaunchPointColourMode(*trap, 1);
  ASSERT_TRUE(trap->ClayColour().has_value());
  EXPECT_EQ(trap->ClayColour().value_or(0), 0x0080FFU);
  EXPECT_NE(trap->GetLayoutLine().Find(L"#Clay 1, Mini,80ff"), -1) << trap->GetLayoutLine().ToUtf8();
  ChooseLaunchPointColourMode(*trap, 0);
  EXPECT_FALSE(trap->ClayColour().has_value());

  // The height: 2 m is 6.56' in imperial units.
  EXPECT_EQ(HeightText(trap->GetZ(), false), CString(L"2.00m"));
  EXPECT_EQ(HeightText(trap->GetZ(), true), CString(L"6.56'"));

  // The name: quotes become two apostrophes, a colon a dash, so the line reads back whole.
  struct NameCase {
    const wchar_t* typed;
    const wchar_t* stored;
  };
  const NameCase names[] = {
      {L"Left", L"Left"}, {L"The \"high\" one", L"The ''high'' one"}, {L"A:B", L"A-B"}, {L"\":", L"''-"}};
  for (const NameCase& c : names) EXPECT_EQ(LaunchPointName(c.typed), CString(c.stored)) << CString(c.typed).ToUtf8();
  trap->SetName(LaunchPointName(L"Pair: \"left\""));
  auto again = f.Open(trap->GetLayoutLine().GetString());
  auto* read = dynamic_cast<Trap*>(again->GetTrap(1));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetName(), CString(L"Pair- ''left''"));

  // A rabbit's clay box is disabled.
  EXPECT_TRUE(LaunchPointClayEnabled(*trap));
  trap->SetFlightMode(2);
  EXPECT_EQ(trap->GetFlightMode(), 2);
  EXPECT_FALSE(LaunchPointClayEnabled(*trap));
}

}  // namespace
}  // namespace designer::testing

namespace designer::testing {
namespace {

TEST(DesignerLayoutName, EmptyAndFileNameCharactersAreRefused) {
  struct Case {
    const wchar_t* name;
    bool accepted;
  };
  const Case cases[] = {
      {L"Sporting 1", true}, {L"   ", true},        {L"Team (A) - 2", true}, {L"", false},  {L"a\\b", false},
      {L"a/b", false},       {L"..\\..\\x", false}, {L"C:", false},          {L"*", false}, {L"why?", false},
      {L"\"q\"", false},     {L"<a>", false},       {L"a|b", false},         {L"é", true},
  };
  for (const Case& c : cases) {
    const LayoutNameRefusal refusal = CheckLayoutName(c.name);
    EXPECT_EQ(refusal.text == nullptr, c.accepted) << CString(c.name).ToUtf8();
    EXPECT_EQ(CString(refusal.caption), CString(L"Layout Name"));
  }
  EXPECT_EQ(CString(CheckLayoutName(L"").text), CString(L"Please enter a name for the layout."));
}

}  // namespace
}  // namespace designer::testing
