// The ring-target control under Wine: a dialog template naming its class gets the control; the
// face, a hit in the centre and one off the face are checked by pixel and kept as
// bin\screenshots\ring_target_control.png; a hit added without a repaint shows at the next paint.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "modes/win/target_control.h"
#include "platform/testing/dialog_harness.h"

namespace {

constexpr int kRingControlId = 1362;

// A dialog template in memory: a popup with the ring-target control as its one item.
std::vector<WORD> RingDialogTemplate() {
  std::vector<WORD> t(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
  DLGTEMPLATE head{};
  head.style = WS_POPUP | WS_VISIBLE | DS_SETFONT;
  head.cdit = 1;
  head.cx = 200;
  head.cy = 250;
  std::memcpy(t.data(), &head, sizeof head);
  auto text = [&t](const wchar_t* s) {
    do t.push_back(static_cast<WORD>(*s));
    while (*s++ != 0);
  };
  t.push_back(0);  // no menu
  t.push_back(0);  // the dialog class
  text(L"Ring target");
  t.push_back(8);
  text(L"MS Shell Dlg");
  if (t.size() % 2 != 0) t.push_back(0);  // items start on a DWORD
  DLGITEMTEMPLATE item{};
  item.style = WS_CHILD | WS_VISIBLE;
  item.cx = 100;
  item.cy = 100;
  item.id = kRingControlId;
  const size_t at = t.size();
  t.resize(at + sizeof item / sizeof(WORD));
  std::memcpy(t.data() + at, &item, sizeof item);
  text(L"TARGETCONTROLCLASSNAME");
  text(L"");
  t.push_back(0);  // no creation data
  return t;
}

INT_PTR CALLBACK RingDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

TEST(TargetControl, ADialogsControlDrawsTheFaceAndItsHits) {
  ASSERT_NE(CTargetControl::RegisterControlClass(), 0);
  std::vector<WORD> t = RingDialogTemplate();
  HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<DLGTEMPLATE*>(t.data()), nullptr,
                                           RingDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  HWND window = GetDlgItem(dialog, kRingControlId);
  CTargetControl* control = CTargetControl::FromWindow(window);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(CTargetControl::FromWindow(dialog), nullptr);
  SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 240, 320, SWP_SHOWWINDOW);
  SetWindowPos(window, nullptr, 0, 0, 212, 300, SWP_NOZORDER);
  EXPECT_EQ(control->Face().Radius(), 100);

  control->AddHit(0, 0, true);
  control->AddHit(60, -30, true);  // on the white between rings 6 and 7
  control->AddHit(0, 125, true);   // below the face, on the black ground
  vk::testing::PumpMessages();
  const int cx = 106, cy = 150;
  // The centre hit's red, inside its black outline, over the blue centre disc.
  EXPECT_EQ(vk::testing::PixelRgb(window, cx, cy), 0xFF0000U);
  EXPECT_EQ(vk::testing::PixelRgb(window, cx - 5, cy), 0x000000U);
  EXPECT_EQ(vk::testing::PixelRgb(window, cx - 8, cy), 0x0000FFU);  // the centre disc (radius 10) beside it
  EXPECT_EQ(vk::testing::PixelRgb(window, cx + 60, cy - 30), 0xFF0000U);
  EXPECT_EQ(vk::testing::PixelRgb(window, cx, cy + 125), 0xFF0000U);
  EXPECT_EQ(vk::testing::PixelRgb(window, cx, cy + 125 - 5), 0x000000U);
  // The face: white between rings, the ring of radius 50 blue on the horizontal through the centre.
  EXPECT_EQ(vk::testing::PixelRgb(window, cx + 45, cy), 0xFFFFFFU);
  EXPECT_EQ(vk::testing::PixelRgb(window, cx + 50, cy), 0x0000FFU);
  // Outside the face: black.
  EXPECT_EQ(vk::testing::PixelRgb(window, 2, 2), 0x000000U);
  EXPECT_EQ(vk::testing::PixelRgb(window, cx + 104, cy), 0x000000U);
  CreateDirectoryA("screenshots", nullptr);
  EXPECT_TRUE(vk::testing::SaveScreenshot(dialog, "screenshots\\ring_target_control.png"));

  // Without a repaint the hit waits for the next paint.
  control->AddHit(-65, 0, false);  // between rings 6 and 7
  vk::testing::PumpMessages();
  EXPECT_EQ(vk::testing::PixelRgb(window, cx - 65, cy), 0xFFFFFFU);
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
  EXPECT_EQ(vk::testing::PixelRgb(window, cx - 65, cy), 0xFF0000U);

  // Cleared with a repaint: the hit off the face goes too, not left on the ground.
  control->ClearHits(true);
  EXPECT_EQ(vk::testing::PixelRgb(window, cx, cy + 125), 0x000000U);
  EXPECT_EQ(vk::testing::PixelRgb(window, cx + 60, cy - 30), 0xFFFFFFU);
  DestroyWindow(dialog);
}

}  // namespace
