// The side panel's windows under Wine: the accordion driven by mouse messages, the panel helper
// on real controls, status lamps and a score table drawn with GDI, with screenshots.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/app_data.h"
#include "foundation/controls/win/gdiplus_session.h"
#include "foundation/panels/win/accordion_window.h"
#include "foundation/panels/win/inset_tool_window.h"
#include "foundation/panels/win/panel_drawing.h"
#include "foundation/panels/win/panel_view_helper.h"
#include "foundation/panels/win/status_lamp.h"
#include "foundation/panels/win/text_table_gdi.h"
#include "foundation/panels/win/waiting_dlg.h"
#include "foundation/win/message_section.h"
#include "panel_test_windows.h"
#include "platform/testing/dialog_harness.h"

namespace {

using namespace accordion;

using panel_test::BinFolder;
using panel_test::Host;
using panel_test::Panel;

// A section's child: records the button messages it gets.
class Form : public CWindowImpl<Form> {
 public:
  DECLARE_WND_CLASS_EX(L"VKPanelsTestForm", 0, COLOR_WINDOW)
  BEGIN_MSG_MAP(Form)
    MESSAGE_HANDLER(kAccordionButtonMessage, OnButton)
  END_MSG_MAP()
  std::vector<std::pair<WPARAM, LPARAM>> buttons;
  static int destroyed;
  explicit Form(HWND parent) {
    RECT r{0, 0, 10, 10};
    Create(parent, &r, nullptr, WS_CHILD);
  }
  ~Form() override {
    ++destroyed;
    if (m_hWnd) DestroyWindow();
  }
  LRESULT OnButton(UINT, WPARAM w, LPARAM l, BOOL&) {
    buttons.emplace_back(w, l);
    return 0;
  }
};
int Form::destroyed = 0;

class RecordingOwner : public AccordionOwner {
 public:
  std::vector<int> notified;
  std::vector<bool> toggled;
  void OnPanelNotify(int index, CAccordionSectionHeader*) override { notified.push_back(index); }
  void ToggleSidePanel(bool show) override { toggled.push_back(show); }
};

RECT ChildRect(HWND parent, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void Click(HWND window, int x, int y) {
  SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

struct Accordion {
  Host host{300, 400};
  RecordingOwner owner;
  CAccordionWindow side{&owner};
  Form* forms[3] = {};
  Accordion() {
    RECT r{0, 0, 300, 400};
    side.Create(host, &r, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
    side.SetImageFolder(CString(BinFolder().c_str()));
    for (Form*& f : forms) f = new Form(host);
    side.AddSection(forms[0], L"Shooter", 10, kPrint | kSave | kExport, false);
    side.AddSection(forms[1], L"Status", 11, kFixed, false);
    side.AddSection(forms[2], L"Layout", 12, kCloseCross, true);
    side.SetSectionHeight(11, 80);
    side.Layout();
  }
  ~Accordion() {
    side.DestroyWindow();
    delete forms[0];
    delete forms[1];
  }
  HWND Header(int index) const { return side.GetSection(index)->m_hWnd; }
};

}  // namespace

TEST(Accordion, LayoutClicksButtonsAndTheCloseCross) {
  Form::destroyed = 0;
  {
    Accordion a;
    // Section 0 is expanded at creation: 400 - 3 x 24 - 80 fixed = 248.
    EXPECT_EQ(a.side.GetExpandedSectionId(), 10);
    EXPECT_EQ(GetParent(*a.forms[0]), a.side.m_hWnd);  // re-parented to the accordion
    RECT r = ChildRect(a.side, *a.forms[0]);
    EXPECT_EQ(r.top, 24);
    EXPECT_EQ(r.bottom - r.top, 248);
    EXPECT_EQ(r.right - r.left, 300);
    r = ChildRect(a.side, *a.forms[1]);
    EXPECT_EQ(r.top, 24 + 248 + 24);
    EXPECT_EQ(r.bottom - r.top, 80);
    EXPECT_FALSE(IsWindowVisible(*a.forms[2]));

    // A click on a collapsed header expands it and tells the owner.
    Click(a.Header(2), 60, 10);
    EXPECT_EQ(a.side.GetExpandedSectionId(), 12);
    ASSERT_EQ(a.owner.notified.size(), 1u);
    EXPECT_EQ(a.owner.notified[0], 2);
    EXPECT_TRUE(IsWindowVisible(*a.forms[2]));
    EXPECT_FALSE(IsWindowVisible(*a.forms[0]));
    EXPECT_TRUE(a.side.GetSection(2)->flags & kExpandedMark);
    EXPECT_FALSE(a.side.GetSection(0)->flags & kExpandedMark);

    // A fixed header ignores clicks.
    Click(a.Header(1), 60, 10);
    EXPECT_EQ(a.side.GetExpandedSectionId(), 12);
    EXPECT_EQ(a.owner.notified.size(), 1u);

    // A button click sends WM_USER+80 to the child with its bit (Print is the rightmost, Save
    // the second and Export the third from the right), then expands the section.
    Click(a.Header(0), 300 - 24 - 5, 10);
    ASSERT_EQ(a.forms[0]->buttons.size(), 1u);
    EXPECT_EQ(a.forms[0]->buttons[0].first, static_cast<WPARAM>(kSave));
    EXPECT_EQ(a.forms[0]->buttons[0].second, reinterpret_cast<LPARAM>(a.side.GetSection(0)));
    Click(a.Header(0), 300 - 24 * 3 + 1, 10);
    ASSERT_EQ(a.forms[0]->buttons.size(), 2u);
    EXPECT_EQ(a.forms[0]->buttons[1].first, static_cast<WPARAM>(kExport));
    EXPECT_EQ(a.side.GetExpandedSectionId(), 10);
    EXPECT_EQ(a.side.GetSection(0)->hoveredButton, 0u);

    // The close cross reaches the owner and nothing else.
    const size_t notified = a.owner.notified.size();
    Click(a.Header(2), 300 - 5, 12);
    ASSERT_EQ(a.owner.toggled.size(), 1u);
    EXPECT_FALSE(a.owner.toggled[0]);
    EXPECT_EQ(a.owner.notified.size(), notified);
    EXPECT_EQ(a.side.GetExpandedSectionId(), 10);
    EXPECT_TRUE(a.forms[2]->buttons.empty());
    MSG m;
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 32909, 32909, PM_REMOVE));

    // Hiding the expanded section expands the next visible one; hiding the last one leaves none.
    a.side.ShowSection(10, SW_HIDE);
    EXPECT_EQ(a.side.GetExpandedSectionId(), 11);
    EXPECT_FALSE(IsWindowVisible(a.Header(0)));
    a.side.ShowSection(11, SW_HIDE);
    EXPECT_EQ(a.side.GetExpandedSectionId(), 12);
    a.side.ShowSection(12, SW_HIDE);
    EXPECT_EQ(a.side.GetExpandedSectionId(), -1);
    a.side.ShowSection(10, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(a.Header(0)));

    // Buttons and titles change in place.
    a.side.SetSectionButtons(10, kCloud | kCloseCross);
    EXPECT_EQ(a.side.FindSection(10)->flags & kButtonMask, kCloud);
    a.side.SetSectionTitle(12, L"Targets");
    wchar_t title[32] = L"";
    GetWindowTextW(a.Header(2), title, 32);
    EXPECT_EQ(std::wstring(title), L"Targets");
    a.side.RemoveSection(11);
    EXPECT_EQ(a.side.GetSectionCount(), 2);
    EXPECT_EQ(a.side.FindSection(11), nullptr);
    EXPECT_EQ(Form::destroyed, 0);  // not owned: kept
  }
  EXPECT_EQ(Form::destroyed, 3);  // the owned child went with the accordion, the others with the test
}

// Hiding the only section leaves none expanded; a section's shown state is its own, not the
// panel's: shown while the panel is hidden.
TEST(Accordion, HidingTheOnlySectionLeavesNoneExpandedAndItsShownStateIsItsOwn) {
  Host host(200, 200);
  RecordingOwner owner;
  CAccordionWindow side(&owner);
  RECT r{0, 0, 200, 200};
  side.Create(host, &r, nullptr, WS_CHILD | WS_VISIBLE);
  side.AddSection(nullptr, L"Only", 1, 0);
  side.Layout();
  EXPECT_EQ(side.GetExpandedSectionId(), 1);
  EXPECT_TRUE(side.IsSectionShown(1));
  side.ShowSection(1, 0);
  EXPECT_FALSE(side.IsSectionShown(1));
  EXPECT_EQ(side.GetExpandedSectionId(), -1);
  EXPECT_EQ(side.GetExpandedIndex(), -1);
  side.ExpandSection(99);  // unknown: nothing
  EXPECT_TRUE(owner.notified.empty());
  side.ExpandSection(1);  // expanding shows it again
  EXPECT_EQ(side.GetExpandedSectionId(), 1);
  EXPECT_FALSE(side.FindSection(1)->flags & kHidden);
  side.ShowWindow(SW_HIDE);
  EXPECT_FALSE(side.FindSection(1)->IsWindowVisible());
  EXPECT_TRUE(side.IsSectionShown(1));
  EXPECT_FALSE(side.IsSectionShown(99));  // not there
}

TEST(Accordion, Screenshot) {
  Accordion a;
  a.side.SetSectionButtons(10, kPrint | kSave | kExport | kMotionConnected);
  a.side.ExpandSection(10);  // the expanded mark: a downward triangle
  // Section 0 expanded with its Save button hovered; section 1 fixed; section 2 collapsed with
  // its close cross.
  SendMessageW(a.Header(0), WM_MOUSEMOVE, 0, MAKELPARAM(300 - 24 - 5, 10));
  EXPECT_EQ(a.side.GetSection(0)->hoveredButton, kSave);
  RedrawWindow(a.host, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
  vk::testing::PumpMessages();
  EXPECT_TRUE(vk::testing::SaveScreenshot(a.host, "accordion.png"));
  // The fixed header is the dark green, the others the lighter one: drawn into memory, not read
  // from the screen, where other tests' windows may lie.
  auto printed = [](HWND header, int x, int y) {
    RECT r{};
    GetClientRect(header, &r);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    SendMessageW(header, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
    COLORREF c = GetPixel(memory, x, y);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return c;
  };
  EXPECT_EQ(printed(a.Header(1), 150, 2), RGB(4, 39, 4));
  EXPECT_EQ(printed(a.Header(0), 150, 2), RGB(24, 95, 33));
}

TEST(PanelViewHelper, PlacingControlsAndValues) {
  Panel p;
  EXPECT_GT(p.helper.ItemHeight(), 4);
  EXPECT_NE(p.helper.Icon(0), nullptr);
  EXPECT_NE(p.helper.Icon(3), nullptr);
  EXPECT_NE(p.helper.PanelFont(), nullptr);
  EXPECT_EQ(p.helper.PlaceInColumn(1040, 1005, 50, 50, 0), 210);
  RECT r = ChildRect(p.host, GetDlgItem(p.host, 1040));
  EXPECT_EQ(r.left, 110);
  EXPECT_EQ(r.right - r.left, 100);
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.bottom - r.top, 30);
  EXPECT_EQ(p.helper.PlaceInColumn(1040, 1005, 0, -80, -12), 90);
  r = ChildRect(p.host, GetDlgItem(p.host, 1040));
  EXPECT_EQ(r.right - r.left, 80);
  EXPECT_EQ(r.bottom - r.top, 12);
  EXPECT_EQ(p.helper.PlaceControl(1040, 5, 60, -1, 0), 65);
  r = ChildRect(p.host, GetDlgItem(p.host, 1040));
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.bottom - r.top, 12);
  EXPECT_EQ(p.helper.GetWindowRight(GetDlgItem(p.host, 1040)), 65);
  EXPECT_EQ(p.helper.GetWindowRight(GetDlgItem(p.host, 1005)), 211);
  p.helper.SetItemValue(1040, 2.345);
  EXPECT_EQ(vk::testing::GetText(p.host, 1040), L"2.35");  // "%0.2f" (2.345 is 2.34499...)
  p.helper.SetItemValuePair(1040, 1, -0.5);
  EXPECT_EQ(vk::testing::GetText(p.host, 1040), L"1.00 / -0.50");
  p.helper.SetTitle(L"Stand 3");
  EXPECT_EQ(vk::testing::GetText(p.host, 1005), L"Stand 3");
  p.helper.SetItemFont(1005, static_cast<HFONT>(nullptr));
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(p.host, 1005), WM_GETFONT, 0, 0)), p.helper.PanelFont());
}

// The stand and view list: three stands (one without a name) and two views give the data -1, -2,
// -3, the separator 0, then 1 and 2; without a layout one unnamed stand; entry 0 chosen.
TEST(PanelViewHelper, TheStandAndViewList) {
  Panel p;
  auto data = [&] {
    std::vector<LRESULT> out;
    const auto n = SendDlgItemMessageW(p.host, 1362, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) out.push_back(SendDlgItemMessageW(p.host, 1362, CB_GETITEMDATA, i, 0));
    return out;
  };
  p.helper.FillStandCombo({L"North", L"", L"South"}, {L"Top", L"Side"});
  EXPECT_EQ(data(), (std::vector<LRESULT>{-1, -2, -3, 0, 1, 2}));
  EXPECT_EQ(SendDlgItemMessageW(p.host, 1362, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(p.helper.GetComboItemText(1362, 1), CString(RootMessageSection.GetText(701)));
  EXPECT_EQ(p.helper.GetComboItemText(1362, 2), CString(L"South"));
  EXPECT_EQ(p.helper.GetComboItemText(1362, 5), CString(L"Side"));
  p.helper.FillStandCombo({}, {L"Top"});
  EXPECT_EQ(data(), (std::vector<LRESULT>{-1}));
  EXPECT_EQ(p.helper.GetComboItemText(1362, 0), CString(RootMessageSection.GetText(701)));
}

// The stand list measured and drawn by the helper: an entry the item height, the separator 10
// (8 while the list is down); dropped down, the screenshot shows the separator line.
TEST(PanelViewHelper, TheStandListIsMeasuredAndDrawnByTheHelper) {
  Panel p;
  p.helper.FillStandCombo({L"Stand A", L"", L"Stand C"}, {});
  HWND combo = GetDlgItem(p.host, 1362);
  ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 4);
  MEASUREITEMSTRUCT m{};
  m.CtlID = 1362;
  m.itemData = 0;
  p.helper.MeasureComboItem(&m);
  EXPECT_EQ(m.itemHeight, 10u);
  m.itemData = static_cast<ULONG_PTR>(-2);
  p.helper.MeasureComboItem(&m);
  EXPECT_EQ(m.itemHeight, static_cast<UINT>(p.helper.ItemHeight()));

  // The host forwards the combo's owner drawing to the helper.
  static CPanelViewHelper* helper = nullptr;
  helper = &p.helper;
  const auto proc = [](HWND w, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    if (msg == WM_DRAWITEM) {
      helper->DrawComboItem(reinterpret_cast<DRAWITEMSTRUCT*>(lp));
      return TRUE;
    }
    if (msg == WM_MEASUREITEM) {
      helper->MeasureComboItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lp));
      return TRUE;
    }
    return DefWindowProcW(w, msg, wp, lp);
  };
  const auto previous = SetWindowLongPtrW(p.host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+proc));
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  vk::testing::PumpMessages();
  RedrawWindow(p.host, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  vk::testing::PumpMessages();
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  GetComboBoxInfo(combo, &info);
  RECT list{};
  GetWindowRect(info.hwndList, &list);
  EXPECT_GT(list.bottom - list.top, 3 * p.helper.ItemHeight());
  EXPECT_TRUE(vk::testing::SaveScreenshot(info.hwndList, "stand_combo.png"));
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  SetWindowLongPtrW(p.host, GWLP_WNDPROC, previous);
}

// A record combo: every record by name with the record as its data, the selected one chosen; with
// flags bit 0 the records whose own list is empty are left out; filled again, the old entries go.
TEST(PanelViewHelper, TheRecordCombo) {
  Panel p;
  p.Control(L"COMBOBOX", 1044, 10, 120, 200, 200, CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_VSCROLL);
  const int ann = 1, bob = 2, cleo = 3;
  const std::vector<CPanelViewHelper::ComboRecord> records = {
      {L"Ann", &ann, true}, {L"Bob", &bob, false}, {L"Cleo", &cleo, true}};
  struct Case {
    unsigned flags;
    const void* selected;
    std::vector<std::wstring> names;
    std::vector<const void*> data;
    LRESULT chosen;
  };
  const Case cases[] = {
      {0, &bob, {L"Ann", L"Bob", L"Cleo"}, {&ann, &bob, &cleo}, 1},
      {1, &cleo, {L"Ann", L"Cleo"}, {&ann, &cleo}, 1},
      {1, &bob, {L"Ann", L"Cleo"}, {&ann, &cleo}, CB_ERR},  // left out: nothing chosen
      {0, nullptr, {L"Ann", L"Bob", L"Cleo"}, {&ann, &bob, &cleo}, CB_ERR},
  };
  for (const Case& c : cases) {
    p.helper.FillRecordCombo(1044, records, c.selected, c.flags);
    const LRESULT n = SendDlgItemMessageW(p.host, 1044, CB_GETCOUNT, 0, 0);
    ASSERT_EQ(n, static_cast<LRESULT>(c.names.size())) << c.flags;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(std::wstring(p.helper.GetComboItemText(1044, i).GetString()), c.names[static_cast<size_t>(i)]);
      EXPECT_EQ(p.helper.GetComboItemData(1044, i, 0), reinterpret_cast<LPARAM>(c.data[static_cast<size_t>(i)]));
    }
    EXPECT_EQ(SendDlgItemMessageW(p.host, 1044, CB_GETCURSEL, 0, 0), c.chosen) << c.flags;
  }
}

namespace {

// Draws three lamps in owner-drawn buttons: 0, a quarter and full.
class LampHost : public CWindowImpl<LampHost> {
 public:
  DECLARE_WND_CLASS_EX(L"VKPanelsTestLamps", CS_HREDRAW | CS_VREDRAW, COLOR_BTNFACE)
  BEGIN_MSG_MAP(LampHost)
    MESSAGE_HANDLER(WM_DRAWITEM, OnDrawItem)
  END_MSG_MAP()
  StatusLamp lamps[3];
  LRESULT OnDrawItem(UINT, WPARAM w, LPARAM l, BOOL&) {
    const int i = static_cast<int>(w) - 1521;
    if (i >= 0 && i < 3) lamps[i].Draw(reinterpret_cast<DRAWITEMSTRUCT*>(l));
    return TRUE;
  }
};

}  // namespace

TEST(StatusLamp, ZeroAQuarterAndFull) {
  LampHost host;
  RECT r{40, 40, 40 + 200, 40 + 80};
  host.Create(nullptr, &r, L"lamps", WS_POPUP | WS_VISIBLE);
  const int values[] = {0, 25, 100};
  for (int i = 0; i < 3; ++i) {
    CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10 + i * 64, 10, 60, 60, host,
                    reinterpret_cast<HMENU>(1521 + i), nullptr, nullptr);
    host.lamps[i].SetSecondColour(RGB(0, 255, 0));
    host.lamps[i].SetTotal(100);
    host.lamps[i].SetColour(RGB(255, 0, 0));
    host.lamps[i].SetValue(values[i]);
  }
  RedrawWindow(host, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
  vk::testing::PumpMessages();
  EXPECT_TRUE(vk::testing::SaveScreenshot(host, "status_lamps.png"));
  // Read through each lamp's own window, whose surface holds what was drawn.
  auto at = [&](int lamp, int x, int y) {
    HWND button = GetDlgItem(host, 1521 + lamp);
    HDC dc = GetDC(button);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(button, dc);
    return c;
  };

  // Radius 30 around (30, 30): upper right (45, 15), lower left (15, 45).
  EXPECT_EQ(at(0, 45, 15), RGB(255, 0, 0));
  EXPECT_EQ(at(0, 15, 45), RGB(255, 0, 0));
  EXPECT_EQ(at(1, 45, 15), RGB(0, 255, 0));  // the quarter from 12 to 3 o'clock
  EXPECT_EQ(at(1, 15, 45), RGB(255, 0, 0));
  EXPECT_EQ(at(1, 45, 45), RGB(255, 0, 0));
  EXPECT_EQ(at(2, 15, 45), RGB(0, 255, 0));  // full: the second colour all round
  EXPECT_EQ(at(2, 45, 15), RGB(0, 255, 0));
  // A positive value over no total is the plain circle, not a division by zero; the panel
  // helper sets the lamp and repaints control 1522 at once.
  host.lamps[1].SetTotal(0);
  CPanelViewHelper helper;
  helper.Attach(host);
  helper.SetProgressLamp(&host.lamps[1], RGB(255, 0, 0), 5);
  EXPECT_EQ(host.lamps[1].GetValue(), 5);
  EXPECT_EQ(at(1, 45, 15), RGB(255, 0, 0));
  host.DestroyWindow();
}

namespace {

const wchar_t kScoreTable[] =
    L"*1*=Round 3|=Targets|=Score\r\n"
    L"-Ann|%1%/0x12/ /1|<12\r\n"
    L"Ben|%1%//x0/21/|<9\r\n"
    L"~Cleo|%1%2/1/x/0/|<11\r\n"
    L"Dan|%1%//////|<6\r\n"
    L"Eve|%1%x/x/x/|<3\r\n"
    L"Finn|%1%/1/2/|<6\r\n"
    L"Gus|%1%//0//|<4\r\n"
    L"#FFFF00Total||<51\r\n"
    L"*1*%2%VK400Colour.png";

}  // namespace

// Paints the picture and the score table over it.
class TableView : public CWindowImpl<TableView> {
 public:
  DECLARE_WND_CLASS_EX(L"VKPanelsTestTable", CS_HREDRAW | CS_VREDRAW, COLOR_BTNFACE)
  BEGIN_MSG_MAP(TableView)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPrintClient)
  END_MSG_MAP()
  CTextTable* table = nullptr;
  CString folder;
  TableRect dest{30, 20, 390, 340};
  int result = -1;
  void Draw(HDC dc) {
    panel_drawing::DrawImage(dc, folder + L"Images\\VK400Colour.png", 0, 0, 420, 360);
    GdiTextTableDevice device(dc);
    table->Measure(device, 0, 360);
    result = table->Draw(device, dest, CTextTable::kBackground);
  }
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    Draw(dc);
    EndPaint(m_hWnd, &ps);
    return 0;
  }
  LRESULT OnPrintClient(UINT, WPARAM wParam, LPARAM, BOOL&) {
    Draw(reinterpret_cast<HDC>(wParam));
    return 0;
  }
};

TEST(TextTable, ScoreTableOverAPicture) {
  const CString folder(BinFolder().c_str());
  CTextTable table(nullptr, nullptr, 0);
  table.installFolder = folder;
  LOGFONTW lf{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  lf.lfHeight = -18;
  lf.lfWeight = FW_BOLD;
  HFONT big = CreateFontIndirectW(&lf);
  table.SetFont(0, GetStockObject(DEFAULT_GUI_FONT));
  table.SetFont(1, big);
  table.Reset(kScoreTable, 360);
  EXPECT_EQ(table.GetRowCount(), 10);
  TableView view;
  view.table = &table;
  view.folder = folder;
  RECT r{40, 40, 460, 400};
  view.Create(nullptr, &r, L"table", WS_POPUP | WS_VISIBLE);
  RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  vk::testing::PumpMessages();
  EXPECT_EQ(view.result, 0);
  EXPECT_EQ(table.GetTotalWidth(), 360);
  EXPECT_TRUE(vk::testing::SaveScreenshot(view, "score_table.png"));
  // A result box of the first player's row: white with a black outline at its top-left.
  const TableRect targets = table.GetCellRect(1, 1);
  const ResultBoxRow boxes = LayoutResultBoxes(9, targets, 0);
  // Drawn into memory, not read from the screen, where other tests' windows may lie.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 420, 360);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(memory, bitmap);
  SendMessageW(view, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  EXPECT_EQ(GetPixel(memory, view.dest.left + boxes.left + 1, view.dest.top + targets.top + 1), RGB(255, 255, 255));
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  view.DestroyWindow();
  DeleteObject(big);
}

// The program's end drops the pictures and shuts GDI+ down; a later drawing starts GDI+ again and
// reads the picture afresh, its pixels drawn.
TEST(PanelDrawing, APictureIsDrawnAgainAfterGdiplusWasShutDown) {
  const CString picture = CString(BinFolder().c_str()) + L"Images\\VK400Colour.png";
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 64, 64);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const RECT all{0, 0, 64, 64};
  int width = 0, height = 0;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ASSERT_TRUE(panel_drawing::DrawImage(memory, picture, 0, 0, 64, 64));
    EXPECT_TRUE(panel_drawing::ImageSize(picture, width, height));
    EXPECT_GT(width, 0);
    bool drawn = false;
    for (int y = 0; y < 64 && !drawn; y += 4)
      for (int x = 0; x < 64 && !drawn; x += 4) drawn = GetPixel(memory, x, y) != RGB(0, 0, 0);
    EXPECT_TRUE(drawn);
    panel_drawing::ForgetImages();
    vk::controls::ShutdownGdiplus();
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

// Benchmark (printed, not timed): a ten-row score table measured and drawn into a memory device
// context, as the overlays do each frame.
TEST(TextTable, MeasureAndDrawIntoMemory) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 420, 360);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(memory, bitmap);
  CTextTable table(nullptr, nullptr, 0);
  table.installFolder = CString(BinFolder().c_str());
  table.SetFont(0, GetStockObject(DEFAULT_GUI_FONT));
  table.SetFont(1, GetStockObject(DEFAULT_GUI_FONT));
  GdiTextTableDevice device(memory);
  const int frames = 50;
  std::vector<double> times;
  for (int i = 0; i < frames; ++i) {
    const auto start = std::chrono::steady_clock::now();
    table.Reset(kScoreTable, 360);
    table.Measure(device, 0, 360);
    table.Draw(device, TableRect{30, 20, 390, 340}, CTextTable::kBackground);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  std::printf("ten-row score table, measured and drawn into memory: median %.3f ms, worst %.3f ms (%d frames)\n",
              times[times.size() / 2], times.back(), frames);
  EXPECT_EQ(table.GetRowCount(), 10);
  EXPECT_GT(table.GetTotalHeight(), 0);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

TEST(InfoPopup, RedWithItsText) {
  CInfoPopupWindow popup;
  EXPECT_TRUE(popup.HasLayeredWindowAttributes());
  RECT r{60, 60, 260, 120};
  ASSERT_TRUE(popup.Create(nullptr, &r, L"info", WS_POPUP | WS_VISIBLE));
  RedrawWindow(popup, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  vk::testing::PumpMessages();
  // The popup's own pixels: read from the screen, another test's window running beside this one
  // may lie over it.
  HDC dc = GetDC(popup);
  EXPECT_EQ(GetPixel(dc, 3, 3), RGB(255, 0, 0));
  ReleaseDC(popup, dc);
  popup.DestroyWindow();
}

// Records the message pane's notifications.
class PaneListener : public CWindowImpl<PaneListener> {
 public:
  DECLARE_WND_CLASS_EX(L"VKPanelsTestPaneListener", 0, COLOR_WINDOW)
  BEGIN_MSG_MAP(PaneListener)
    MESSAGE_RANGE_HANDLER(kMessagePaneClicked, kMessagePaneButton, OnNotice)
  END_MSG_MAP()
  std::vector<std::pair<UINT, WPARAM>> notices;
  PaneListener() {
    RECT r{0, 0, 10, 10};
    Create(HWND_MESSAGE, &r, nullptr, 0);
  }
  ~PaneListener() override {
    if (m_hWnd) DestroyWindow();
  }
  LRESULT OnNotice(UINT message, WPARAM w, LPARAM, BOOL&) {
    notices.emplace_back(message, w);
    return 0;
  }
};

TEST(PanelViewHelper, MessagePaneWithAndWithoutItsButton) {
  Panel p;
  PaneListener listener;
  PanelMessage message;
  message.notify = listener;
  message.text = L"Squad finished: scores are ready";
  message.buttonText = L"Results";
  message.value = 7;
  p.helper.ShowPanelMessage(p.host, message);
  CMessageWindow* pane = p.helper.GetMessagePane();
  ASSERT_NE(pane, nullptr);
  wchar_t className[64] = {};
  GetClassNameW(*pane, className, 64);
  EXPECT_EQ(std::wstring(className), L"PANELMESSAGECLASSNAME");
  // Its text is its window text, as screen readers read a window.
  wchar_t shown[64] = {};
  GetWindowTextW(*pane, shown, 64);
  EXPECT_EQ(std::wstring(shown), L"Squad finished: scores are ready");
  RECT r = ChildRect(p.host, *pane);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 95);
  EXPECT_EQ(r.right, 320);
  EXPECT_EQ(r.bottom - r.top, 27);
  HWND button = pane->GetButton();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(IsWindowVisible(button));
  EXPECT_EQ(GetDlgCtrlID(button), CMessageWindow::kButtonId);
  RECT b = ChildRect(*pane, button);
  EXPECT_EQ(b.left, 320 - 130);
  EXPECT_EQ(b.right - b.left, 120);
  RedrawWindow(p.host, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  vk::testing::PumpMessages();
  EXPECT_TRUE(vk::testing::SaveScreenshot(p.host, "message_pane.png"));
  // The pane drawn into memory (not read from the screen, where other tests' windows may lie).
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 320, 27);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(memory, bitmap);
  SendMessageW(*pane, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  EXPECT_EQ(GetPixel(memory, 2, 25), RGB(255, 255, 160));
  EXPECT_EQ(GetPixel(memory, 300, 2), RGB(255, 255, 160));
  int dark = 0;  // the bold text's pixels
  for (int x = 10; x < 120; ++x) {
    for (int y = 5; y < 25; ++y) dark += GetPixel(memory, x, y) == RGB(0, 0, 0) ? 1 : 0;
  }
  EXPECT_GT(dark, 50);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);

  // A click on the pane, then on the button: each sends its notice with the value.
  SendMessageW(*pane, WM_LBUTTONUP, 0, MAKELPARAM(20, 10));
  SendMessageW(button, BM_CLICK, 0, 0);
  EXPECT_EQ(listener.notices,
            (std::vector<std::pair<UINT, WPARAM>>{{kMessagePaneClicked, 7}, {kMessagePaneButton, 7}}));

  // Without a button the same button window hides; the pane is the same; no notify window, no
  // notice.
  message.buttonText = nullptr;
  message.notify = nullptr;
  message.text = L"Next: Bob";
  p.helper.ShowPanelMessage(p.host, message);
  EXPECT_EQ(p.helper.GetMessagePane(), pane);
  EXPECT_EQ(pane->GetButton(), button);
  EXPECT_FALSE(IsWindowVisible(button));
  EXPECT_EQ(std::wstring(pane->GetText().GetString()), L"Next: Bob");
  SendMessageW(*pane, WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(listener.notices.size(), 2U);
}

// A dialog template names the class (the window made by name, no object waiting): the pane gets
// an object of its own showing the template's text, and answers as the panel helper's panes do.
TEST(PanelViewHelper, APaneThatATemplateNamesIsAWorkingMessagePane) {
  Host host(320, 120);
  WNDPROC unhandled = nullptr;
  ASSERT_NE(CMessageWindow::GetWndClassInfo().Register(&unhandled, true), 0);
  HWND made = CreateWindowExW(0, L"PANELMESSAGECLASSNAME", L"Squad finished", WS_CHILD | WS_VISIBLE, 0, 0, 320, 27,
                              host, reinterpret_cast<HMENU>(1500), nullptr, nullptr);
  ASSERT_NE(made, nullptr);
  CMessageWindow* pane = CMessageWindow::FromHandle(made);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->m_hWnd, made);
  EXPECT_EQ(std::wstring(pane->GetText().GetString()), L"Squad finished");
  EXPECT_EQ(CMessageWindow::FromHandle(host), nullptr);

  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 320, 27);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(memory, bitmap);
  SendMessageW(made, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  EXPECT_EQ(GetPixel(memory, 300, 2), RGB(255, 255, 160));
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);

  PaneListener listener;
  PanelMessage message;
  message.notify = listener;
  message.text = L"Next: Bob";
  message.buttonText = L"Results";
  message.value = 3;
  pane->SetMessage(message);
  SendMessageW(made, WM_LBUTTONUP, 0, MAKELPARAM(20, 10));
  SendMessageW(pane->GetButton(), BM_CLICK, 0, 0);
  EXPECT_EQ(listener.notices,
            (std::vector<std::pair<UINT, WPARAM>>{{kMessagePaneClicked, 3}, {kMessagePaneButton, 3}}));
  // The object goes with its window.
  EXPECT_TRUE(DestroyWindow(made));
  EXPECT_EQ(CMessageWindow::FromHandle(made), nullptr);
}

TEST(WaitingDlg, ShowsItsTextCentredWithCloseGreyedOnlyWhenAsked) {
  Host parent(600, 400);
  HWND window = nullptr;
  {
    CWaitingDlg wait;
    ASSERT_TRUE(wait.Show(parent, L"Programming", L"Please wait...", true));
    window = wait.m_hWnd;
    ASSERT_TRUE(IsWindow(window));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetWindow(window, GW_OWNER), static_cast<HWND>(parent));
    wchar_t text[64] = L"";
    GetWindowTextW(window, text, 64);
    EXPECT_STREQ(text, L"Programming");
    GetDlgItemTextW(window, CWaitingDlg::kTextId, text, 64);
    EXPECT_STREQ(text, L"Please wait...");
    EXPECT_NE(SendDlgItemMessageW(window, CWaitingDlg::kIconId, STM_GETICON, 0, 0), 0);
    const UINT closed = GetMenuState(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND);
    EXPECT_NE(closed & MF_GRAYED, 0U);
    RECT p{}, d{};
    GetWindowRect(parent, &p);
    GetWindowRect(window, &d);
    EXPECT_NEAR((d.left + d.right) / 2, (p.left + p.right) / 2, 2);
    EXPECT_NEAR((d.top + d.bottom) / 2, (p.top + p.bottom) / 2, 2);

    // Shown again on the same window, this time with Close.
    ASSERT_TRUE(wait.Show(parent, L"Saving", L"Writing the users file", false));
    EXPECT_EQ(wait.m_hWnd, window);
    GetDlgItemTextW(window, CWaitingDlg::kTextId, text, 64);
    EXPECT_STREQ(text, L"Writing the users file");
    EXPECT_EQ(GetMenuState(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0U);
  }
  EXPECT_FALSE(IsWindow(window));  // gone with the object
}

TEST(InsetViewToolWindow, OpensBesideTheViewThenWhereItWasMovedAndAsItWasLeft) {
  CInsetViewToolWindow::ForgetLastPlace();
  Host frame(800, 600);  // at 40, 40
  HWND mainView =
      CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 100, 20, 600, 500, frame, nullptr, nullptr, nullptr);
  RECT view{};
  GetWindowRect(mainView, &view);
  POINT moved{};
  {
    CInsetViewToolWindow tool;
    ASSERT_NE(tool.CreateFor(frame, mainView, L"Stand view"), nullptr);
    RECT r{};
    GetWindowRect(tool, &r);
    EXPECT_EQ(r.right, view.right);
    EXPECT_EQ(r.top, view.top + 156);
    EXPECT_EQ(r.right - r.left, 360);
    EXPECT_EQ(r.bottom - r.top, 240);
    EXPECT_NE(GetWindowLongW(tool, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    EXPECT_EQ(GetWindow(tool, GW_OWNER), static_cast<HWND>(frame));
    EXPECT_FALSE(IsWindowVisible(tool));
    EXPECT_EQ(CInsetViewToolWindow::LastPosition().x, 0);  // creating is not moving

    HWND inset = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, tool, nullptr, nullptr, nullptr);
    tool.SetView(inset);
    RECT client{}, fitted{};
    GetClientRect(tool, &client);
    GetClientRect(inset, &fitted);
    EXPECT_EQ(fitted.right, client.right);
    EXPECT_EQ(fitted.bottom, client.bottom);

    tool.ShowWindow(SW_SHOW);
    EXPECT_TRUE(CInsetViewToolWindow::LastShown());
    // The focus goes on to the view. Other tests' windows on the shared display may take the
    // foreground for a moment: ask again a few times before judging.
    for (int i = 0; i < 20 && GetFocus() != inset; ++i) {
      SetForegroundWindow(tool);
      SetFocus(tool);
      vk::testing::PumpMessages();
      if (GetFocus() != inset) Sleep(50);
    }
    EXPECT_EQ(GetFocus(), inset);

    SetWindowPos(tool, nullptr, 300, 250, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetWindowRect(tool, &r);
    moved = POINT{r.left, r.top};
    EXPECT_EQ(CInsetViewToolWindow::LastPosition().x, moved.x);
    EXPECT_EQ(CInsetViewToolWindow::LastPosition().y, moved.y);

    // Closing hides: the window and its view stay.
    SendMessageW(tool, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(tool));
    EXPECT_TRUE(IsWindow(inset));
    EXPECT_FALSE(IsWindowVisible(tool));
    EXPECT_FALSE(CInsetViewToolWindow::LastShown());
  }
  // Reopened: at the moved place, and hidden as it was left.
  CInsetViewToolWindow again;
  ASSERT_NE(again.CreateFor(frame, mainView, L"Stand view"), nullptr);
  RECT r{};
  GetWindowRect(again, &r);
  EXPECT_EQ(r.left, moved.x);
  EXPECT_EQ(r.top, moved.y);
  EXPECT_FALSE(CInsetViewToolWindow::LastShown());
  CInsetViewToolWindow::ForgetLastPlace();
}
