/*
 * Turns the tokens of a "#DRAW" line into a projector panel, directly through FromFields and
 * through the layout factory that calls for one. The factory wraps another one, which still has to
 * answer for other items such as hit zones.
 */
#include <gtest/gtest.h>

#include "projector/projector_panel.h"

namespace {

// Wraps literals as CString tokens, the form both the parser and the factory take.
std::vector<CString> Fields(std::initializer_list<const wchar_t*> texts) {
  std::vector<CString> fields;
  for (const wchar_t* t : texts) fields.emplace_back(t);
  return fields;
}

// The tokens after the tag are x, y, z, colour or name, width, depth, height. "#FF8000" is written
// red first but stored with red in the low byte, hence 0x0080FF.
TEST(ProjectorPanel, DrawLineTokensBecomeAPanel) {
  auto panel = ProjectorPanel::FromFields(Fields({L"#DRAW", L"1.5", L"30", L"0.25", L"#FF8000", L"2", L"0.1", L"1.2"}));
  ASSERT_NE(panel, nullptr);
  EXPECT_FLOAT_EQ(panel->x, 1.5f);
  EXPECT_FLOAT_EQ(panel->y, 30);
  EXPECT_FLOAT_EQ(panel->z, 0.25f);
  EXPECT_FLOAT_EQ(panel->width, 2);
  EXPECT_FLOAT_EQ(panel->depth, 0.1f);
  EXPECT_FLOAT_EQ(panel->height, 1.2f);
  EXPECT_TRUE(panel->hasColour);
  EXPECT_EQ(panel->colour, 0x0080FFu);
  EXPECT_EQ(PanelFillColour(*panel), 0x0080FFu);
}

// A fifth token without "#" is a name, and text that is no number reads as 0. Seven tokens are one
// too few and give null.
TEST(ProjectorPanel, ANameTokenAShortLineAndANonNumber) {
  auto named = ProjectorPanel::FromFields(Fields({L"#DRAW", L"x", L"30", L"0", L"Shed", L"2", L"0.1", L"1.2"}));
  ASSERT_NE(named, nullptr);
  EXPECT_FALSE(named->hasColour);
  EXPECT_EQ(named->name, CString(L"Shed"));
  EXPECT_FLOAT_EQ(named->x, 0);  // no number
  EXPECT_EQ(ProjectorPanel::FromFields(Fields({L"#DRAW", L"1", L"2", L"3", L"#FFFFFF", L"5", L"6"})), nullptr);
}

TEST(ProjectorPanel, TheLayoutFactoryMakesPanelsAndPassesTheRestOn) {
  ProjectorLayoutItems items(PlainLayoutItems());
  auto panel = items.MakeDrawItem(Fields({L"#DRAW", L"1", L"2", L"3", L"#000010", L"5", L"6", L"7"}));
  auto* made = dynamic_cast<ProjectorPanel*>(panel.get());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->colour, 0x100000u);
  auto zone = items.MakeHitZone(Fields({L"#HITZONE", L"duck"}));
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->GetName(), CString(L"duck"));
}

}  // namespace
