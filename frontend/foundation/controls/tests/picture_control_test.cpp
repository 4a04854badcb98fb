// The picture control in a dialog: its notifications, pictures, background and selector.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls_test_ids.h"
#include "foundation/controls/win/image_strip.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "platform/win/dialog_impl.h"

namespace t = vk::testing;

namespace {

// One WM_COMMAND as the dialog received it, kept whole so that the checks can run after the dialog
// has closed.
struct Notification {
  int id;
  int code;
  HWND control;
};

class CPictureTestDlg : public CDialogImpl<CPictureTestDlg> {
 public:
  enum { IDD = IDD_PICTURE_TEST };
  std::vector<Notification> notifications;
  // Both picture controls reach the one handler, because the range takes in every id from
  // IDC_PICTURE to IDC_PICTURE_SELECT. IDC_PICTURE must therefore stay the lower of the two.
  BEGIN_MSG_MAP(CPictureTestDlg)
    COMMAND_RANGE_HANDLER(IDC_PICTURE, IDC_PICTURE_SELECT, OnPicture)
  END_MSG_MAP()
  LRESULT OnPicture(WORD code, WORD id, HWND control, BOOL&) {
    notifications.push_back({id, code, control});
    return 0;
  }
};

// Filters by control but keeps the order of arrival, so comparing the result with a list checks
// the sequence as well as the number of notifications.
std::vector<int> Codes(const std::vector<Notification>& n, int id) {
  std::vector<int> codes;
  for (const Notification& x : n)
    if (x.id == id) codes.push_back(x.code);
  return codes;
}

// Reads the window's own device context in client coordinates, so it sees only what has already
// been painted there.
COLORREF PixelOf(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return c;
}

// A picture in four coloured quarters, to see it stretched.
std::unique_ptr<Gdiplus::Bitmap> QuarterPicture(int w, int h) {
  // GDI+ must be running before this point, which the ControlsClass object in the calling test
  // sees to.
  auto b = std::make_unique<Gdiplus::Bitmap>(w, h, PixelFormat32bppARGB);
  Gdiplus::Graphics g(b.get());
  const Gdiplus::ARGB colours[4] = {0xFF2E7D32, 0xFF1565C0, 0xFFF9A825, 0xFF6D4C41};
  // The remainder picks the column and the quotient the row: at 800 x 600, q = 3 fills 400 x 300
  // from (400, 300). Even sizes are needed, since halving an odd one leaves a last row or column
  // unpainted.
  for (int q = 0; q < 4; ++q) {
    Gdiplus::SolidBrush brush{Gdiplus::Color(colours[q])};
    g.FillRectangle(&brush, (q % 2) * w / 2, (q / 2) * h / 2, w / 2, h / 2);
  }
  return b;
}

// Made first in a test that opens the dialog, because a dialog template can only create a control
// whose window class is already registered. The checks are EXPECT and not ASSERT because a fatal
// assertion cannot return from a constructor.
struct ControlsClass {
  ControlsClass() {
    EXPECT_NE(CInteractivePictureControl::RegisterControlClass(), 0);
    EXPECT_TRUE(vk::controls::EnsureGdiplusStarted());
  }
};

TEST(InteractivePictureControl, ReportsPressesReleasesAndDragsToItsDialog) {
  ControlsClass registered;
  t::UiRecorder ui;
  CPictureTestDlg dlg;
  // The lambda fills these while the dialog is open. The controls are gone once DoModal returns,
  // so whatever is checked later has to be copied out here.
  bool captured = false, releasedAtUp = false;
  POINT image{};
  RECT client{};
  std::vector<Notification> withoutReporting;
  // The script is handed over before DoModal, which blocks until the dialog closes. Its return
  // value is the result expected from DoModal.
  ui.Drive([&](HWND h) {
    HWND control = GetDlgItem(h, IDC_PICTURE);
    GetClientRect(control, &client);
    CInteractivePictureControl* picture = CInteractivePictureControl::FromHandle(control);
    EXPECT_NE(picture, nullptr);
    EXPECT_EQ(CInteractivePictureControl::FromHandle(GetDlgItem(h, IDOK)), nullptr);  // not of this class
    // Without drag reporting: press and release, and moves are not reported.
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
    SendMessageW(control, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(9, 9));
    SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(9, 9));
    // Copied and then cleared, so that the presses without drag reporting and those with it are
    // compared separately.
    withoutReporting = dlg.notifications;
    dlg.notifications.clear();
    picture->SetDisplayFlags(2);
    EXPECT_EQ(picture->GetFlags(), kPictureFlagsSet | kPictureDragReporting);
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
    captured = GetCapture() == control;
    SendMessageW(control, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 40));
    SendMessageW(control, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 60));
    // The two arguments are the size of the picture, not a point. The call comes before the move
    // to (70, 70), so the last point is still (50, 60).
    image = picture->ClientToImage(1000, 500);
    SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(50, 60));
    releasedAtUp = GetCapture() != control;
    SendMessageW(control, WM_MOUSEMOVE, 0, MAKELPARAM(70, 70));  // no longer dragging
    picture->SetDisplayFlags(0);
    EXPECT_EQ(picture->GetFlags(), 0);
    return IDOK;
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDOK);
  EXPECT_EQ(Codes(withoutReporting, IDC_PICTURE), (std::vector<int>{kPictureButtonDown, kPictureButtonUp}));
  // Two moves while the button is down give two drag codes; the move after the release adds none.
  EXPECT_EQ(Codes(dlg.notifications, IDC_PICTURE),
            (std::vector<int>{kPictureButtonDown, kPictureDragMove, kPictureDragMove, kPictureButtonUp}));
  ASSERT_FALSE(dlg.notifications.empty());
  EXPECT_NE(dlg.notifications[0].control, nullptr);
  EXPECT_TRUE(captured);
  EXPECT_TRUE(releasedAtUp);
  // The last point (50, 60) in a picture of 1000 x 500.
  ASSERT_GT(client.right, 0);
  // The product comes before the division to keep the precision: in a client 200 wide, 50 * 1000 /
  // 200 is 250, while 50 / 200 first would give 0.
  EXPECT_EQ(image.x, 50 * 1000 / client.right);
  EXPECT_EQ(image.y, 60 * 500 / client.bottom);
}

TEST(InteractivePictureControl, LoadsPicturesFromFilesResourcesAndBitmapsAndPaintsThem) {
  ControlsClass registered;
  // A PNG file of 40 x 20 pixels, all of one colour.
  std::vector<unsigned> pixels(40 * 20, 0x00C02040);
  ASSERT_TRUE(t::WritePng("picture_control_input.png", 40, 20, pixels.data()));
  t::UiRecorder ui;
  CPictureTestDlg dlg;
  // Each flag starts at the opposite of what is expected, so a script that never ran cannot pass.
  bool loadedFile = false, missing = true, resource = false;
  PixelSize fileSize, resourceSize;
  COLORREF filePixel = 0, resourceLeft = 0, resourceRight = 0, background = 0, dialogBackground = 0;
  ui.Drive([&](HWND h) {
    HWND control = GetDlgItem(h, IDC_PICTURE);
    CInteractivePictureControl* picture = CInteractivePictureControl::FromHandle(control);
    RECT client{};
    GetClientRect(control, &client);
    loadedFile = picture->LoadImageFile(L"picture_control_input.png", true);
    fileSize = picture->PictureSize();
    // No messages are pumped between the load and this read, so the control has to repaint before
    // the load returns.
    filePixel = PixelOf(control, client.right / 2, client.bottom / 2);
    missing = picture->LoadImageFile(L"no such picture.png", true);
    picture->SetBackgroundColour(RGB(0, 0, 255));
    // The background can be seen here only because the failed load just before left no picture to
    // cover it.
    background = PixelOf(control, 3, 3);
    // Zero does not mean black: it goes back to the dialog's face colour, as the check on
    // dialogBackground expects.
    picture->SetBackgroundColour(0);
    dialogBackground = PixelOf(control, 3, 3);
    resource = picture->LoadImageResource(IDB_TEST_PICTURE, true);
    resourceSize = picture->PictureSize();
    // A quarter and three quarters across are the middles of the red and blue halves, away from
    // the seam where stretching may blend them.
    resourceLeft = PixelOf(control, client.right / 4, client.bottom / 2);
    resourceRight = PixelOf(control, client.right * 3 / 4, client.bottom / 2);
    return IDOK;
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDOK);
  EXPECT_TRUE(loadedFile);
  EXPECT_EQ(fileSize.cx, 40);
  EXPECT_EQ(fileSize.cy, 20);
  // The file's pixels are written as 0x00RRGGBB while a COLORREF keeps red in the low byte, hence
  // RGB() here and not the same number.
  EXPECT_EQ(filePixel, RGB(0xC0, 0x20, 0x40));  // stretched over the whole client
  EXPECT_FALSE(missing);                        // no picture rather than the old one
  EXPECT_EQ(background, RGB(0, 0, 255));
  EXPECT_EQ(dialogBackground, GetSysColor(COLOR_BTNFACE));
  EXPECT_TRUE(resource);
  EXPECT_EQ(resourceSize.cx, 16);
  EXPECT_EQ(resourceSize.cy, 8);
  EXPECT_EQ(resourceLeft, RGB(255, 0, 0));
  EXPECT_EQ(resourceRight, RGB(0, 0, 255));
}

TEST(InteractivePictureControl, SelectorDragKeepsTheMinimumAndTellsTheDialog) {
  ControlsClass registered;
  t::UiRecorder ui;
  CPictureTestDlg dlg;
  RECT client{}, scaled{}, dragged{}, stored{}, afterClear{};
  COLORREF outline = 0, inside = 0;
  std::vector<int> codesAfterPress;
  bool screenshot = false;
  ui.Drive([&](HWND h) {
    HWND control = GetDlgItem(h, IDC_PICTURE_SELECT);
    CInteractivePictureControl* picture = CInteractivePictureControl::FromHandle(control);
    GetClientRect(control, &client);
    auto source = QuarterPicture(800, 600);
    EXPECT_TRUE(picture->SetBitmap(source.get(), false));
    const RECT selection{200, 150, 600, 450};  // picture pixels
    picture->EnableSelection(&selection);
    picture->EnableSelection(nullptr);  // once only
    EXPECT_TRUE(picture->GetFlags() & kPictureSelection);
    // Mode 0 gives the selection in client pixels, which the mouse messages below need; mode 1
    // gives it in picture pixels.
    picture->GetSelectionRect(&scaled, 0);
    // Press the bottom-right corner and drag it to within 30 pixels of the top-left one.
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(scaled.right - 5, scaled.bottom - 5));
    // Taken before the release, since the release is what sends kPictureSelectionChanged.
    codesAfterPress = Codes(dlg.notifications, IDC_PICTURE_SELECT);
    // Both moves would leave less than the minimum of 40 pixels: the second asks for 20 x 25 and
    // the selection is held at 40 x 40.
    SendMessageW(control, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(scaled.left + 30, scaled.top + 30));
    SendMessageW(control, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(scaled.left + 20, scaled.top + 25));
    SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(scaled.left + 20, scaled.top + 25));
    // The pointer is used again after the second drag, so the control must keep the same selector
    // until ClearSelection.
    const auto* selector = static_cast<CImageSelector*>(picture->Selector());
    const PixelRect held = selector->Geometry().Selection();
    dragged = {held.left, held.top, held.right, held.bottom};
    picture->GetSelectionRect(&stored, 1);
    // A larger selection for the picture a person looks at.
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(dragged.right - 3, dragged.bottom - 3));
    // The target stays short of the client's right and bottom edges, so the selection is not cut
    // off there.
    SendMessageW(control, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(client.right - 40, client.bottom - 30));
    SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(client.right - 40, client.bottom - 30));
    // Lets the pending paint run before the pixels are read.
    t::PumpMessages();
    const PixelRect bigHeld = selector->Geometry().Selection();
    const RECT big{bigHeld.left, bigHeld.top, bigHeld.right, bigHeld.bottom};
    outline = PixelOf(control, big.left + 10, big.top);  // on the top edge
    // Thirty pixels in from both edges is past the 20-pixel corner marks, so the picture itself is
    // read, and none of its colours is white.
    inside = PixelOf(control, big.left + 30, big.top + 30);
    screenshot = t::SaveScreenshot(h, "picture_control_selection.png");
    picture->ClearSelection();
    picture->GetSelectionRect(&afterClear, 1);
    return IDOK;
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDOK);
  // 800 x 600 shown over the client: the selection scaled down.
  EXPECT_EQ(scaled.left, 200 * client.right / 800);
  // Each axis has its own ratio: in a client 400 x 200, the left edge is 200 * 400 / 800 = 100 and
  // the bottom 450 * 200 / 600 = 150.
  EXPECT_EQ(scaled.bottom, 450 * client.bottom / 600);
  EXPECT_TRUE(codesAfterPress.empty());  // a selector press is not reported as a click
  EXPECT_EQ(dragged.right - dragged.left, 40);
  EXPECT_EQ(dragged.bottom - dragged.top, 40);
  // Dragging the bottom-right corner leaves the opposite corner where it was, even when the
  // minimum takes hold.
  EXPECT_EQ(dragged.left, scaled.left);
  EXPECT_EQ(stored.left, dragged.left * 800 / client.right);  // kept in picture pixels
  // In a client 300 wide, left is 75 and right 115, which gives 115 * 800 / 300 = 306 after
  // truncation.
  EXPECT_EQ(stored.right, (dragged.left + 40) * 800 / client.right);
  EXPECT_EQ(Codes(dlg.notifications, IDC_PICTURE_SELECT),
            (std::vector<int>{kPictureSelectionChanged, kPictureSelectionChanged}));
  EXPECT_EQ(outline, RGB(255, 255, 255));
  EXPECT_NE(inside, RGB(255, 255, 255));
  EXPECT_TRUE(screenshot);
  EXPECT_TRUE(IsRectEmpty(&afterClear));
}

TEST(ImageStrip, CutsAStripAsWideAsTheViewInsideThePicture) {
  ASSERT_TRUE(vk::controls::EnsureGdiplusStarted());
  // Each column of the picture holds its own x in the red and green channels.
  Gdiplus::Bitmap picture(1000, 400, PixelFormat32bppRGB);
  for (int x = 0; x < 1000; ++x) {
    // One channel cannot hold an x above 255, so it is split: 800 becomes red 3 and green 32, and
    // 3 * 256 + 32 is 800 again. Only the top and bottom rows are filled, and the check reads the
    // bottom one.
    for (int y : {0, 399}) picture.SetPixel(x, y, Gdiplus::Color(255, static_cast<BYTE>(x >> 8), x & 0xFF, 0));
  }
  CImageStrip strip(&picture);
  const RECT view{0, 0, 200, 300};
  struct Case {
    int offset, left;
  };
  // From the centre at 500, an offset of 450 gives 950, held to 1000 - 200 = 800, and -700 gives
  // -200, held to 0.
  for (const Case& c : {Case{0, 500}, Case{450, 800}, Case{-700, 0}}) {
    std::unique_ptr<Gdiplus::Bitmap> s(strip.CropStrip(c.offset, view));
    ASSERT_NE(s, nullptr) << c.offset;
    EXPECT_EQ(s->GetWidth(), 200u);
    // The strip takes its width from the view but its height from the picture: 400, not the view's
    // 300.
    EXPECT_EQ(s->GetHeight(), 400u);
    EXPECT_EQ(s->GetPixelFormat(), static_cast<Gdiplus::PixelFormat>(PixelFormat32bppRGB));
    Gdiplus::Color first;
    s->GetPixel(0, 399, &first);
    EXPECT_EQ(first.GetRed() * 256 + first.GetGreen(), c.left) << c.offset;
  }
  // A view wider than the picture: the clone fails and there is no strip.
  Gdiplus::Bitmap narrow(100, 50, PixelFormat32bppRGB);
  // The left edge comes out at 100 - 200 = -100, outside the picture.
  EXPECT_EQ(CImageStrip(&narrow).CropStrip(0, view), nullptr);
  EXPECT_EQ(CImageStrip(nullptr).CropStrip(0, view), nullptr);
}

}  // namespace
