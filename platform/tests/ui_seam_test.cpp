#include <gtest/gtest.h>

#include "platform/testing/ui_recorder.h"
#include "platform/ui_seam.h"

using vk::testing::UiRecorder;

TEST(UiSeam, BoxesAreRecordedAndAnsweredInOrder) {
  UiRecorder ui;
  ASSERT_TRUE(vk::ui::IsAnswered());
  ui.Answer(IDNO);
  EXPECT_EQ(vk::ui::ShowMessageBoxW(nullptr, L"Save?", L"Velkora", MB_YESNO | MB_ICONQUESTION), IDNO);
  // No queued answer left: the first button of the style.
  EXPECT_EQ(vk::ui::ShowMessageBoxA(nullptr, "Gone", "Caption", MB_OK | MB_ICONERROR), IDOK);

  auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, L"Save?");
  EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(boxes[1].caption, L"Caption");
  EXPECT_EQ(boxes[1].text, L"Gone");
}
