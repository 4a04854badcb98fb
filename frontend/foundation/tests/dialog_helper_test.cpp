// The dialog helper on a real dialog, and the sample gun dialog driven as a user would.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "foundation/win/dialog_helper.h"
#include "foundation_test_support.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "sample_gun_dlg.h"

namespace t = vk::testing;

namespace {

// Read through ReadImperialSetting, so a test can change the setting between two questions to the
// same helper.
int g_imperialSetting = 0;
int ReadImperialSetting() { return g_imperialSetting; }

// The screen rectangle is mapped as two points into the dialog's client coordinates, so positions
// taken before and after an operation can be compared even if the dialog itself has moved.
RECT RectInDialog(HWND dlg, int id) {
  RECT r;
  GetWindowRect(GetDlgItem(dlg, id), &r);
  MapWindowPoints(HWND_DESKTOP, dlg, reinterpret_cast<LPPOINT>(&r), 2);
  return r;
}

// A sample dialog, modeless, for the helper's operations.
struct SampleDialog {
  CSampleGunDlg dlg;
  HWND h = nullptr;
  // Loads the test root again for each dialog and does not rely on an earlier test, since one test
  // below empties the message texts.
  SampleDialog() {
    LoadTestRoot();
    h = dlg.Create(nullptr);
  }
  // The handle is null when creation failed or the window is already gone. The window must go
  // here, while the dialog object it belongs to still exists.
  ~SampleDialog() {
    if (dlg.m_hWnd) dlg.DestroyWindow();
  }
  CDialogHelper& helper() { return dlg.Helper(); }
};

TEST(DialogHelper, ValidatorsAcceptTheRangeAndWarnOutsideIt) {
  SampleDialog s;
  ASSERT_TRUE(s.h);
  ShowWindow(s.h, SW_SHOW);
  enum Kind { Int, Float, Length };
  struct Case {
    Kind kind;
    const wchar_t* text;
    double min, max;
    bool warn;
    bool ok;
    const wchar_t* box;  // expected warning text, or null for none
    bool focused;        // the control has the focus and its text selected afterwards
  };
  // Both bounds belong to the range. The ranges for the empty integer and for "abc" leave out 0,
  // so these cases fail whether such text is read as 0 or rejected outright. A failed number check
  // moves the focus to the control, a failed length check does not, and with warn off nothing
  // visible happens at all.
  const Case cases[] = {
      {Int, L"5", 1, 10, true, true, nullptr, false},
      {Int, L"1", 1, 10, true, true, nullptr, false},
      {Int, L"10", 1, 10, true, true, nullptr, false},
      {Int, L"-3", -5, 0, true, true, nullptr, false},
      {Int, L"", 1, 10, true, false, L"Name must lie between 1 and 10.", true},
      {Int, L"11", 1, 10, true, false, L"Name must lie between 1 and 10.", true},
      {Int, L"0", 1, 10, false, false, nullptr, false},  // silent
      {Float, L"2.5", 0, 2.5, true, true, nullptr, false},
      {Float, L"0", 0, 2.5, true, true, nullptr, false},
      {Float, L"2.50001", 0, 2.5, true, false, L"Name must lie between 0.0000 and 2.5000.", true},
      {Float, L"abc", 0.5, 1.5, true, false, L"Name must lie between 0.5000 and 1.5000.", true},
      {Float, L"-0.5", -1, 0, true, true, nullptr, false},
      {Length, L"Ann", 1, 3, true, true, nullptr, false},
      {Length, L"", 1, 120, true, false, L"Name must have 1 to 120 characters.", false},
      {Length, L"Anna", 1, 3, true, false, L"Name must have 1 to 3 characters.", false},
      {Length, L"Anna", 1, 3, false, false, nullptr, false},
  };
  for (const Case& c : cases) {
    // A recorder for each case, so that the box count below belongs to this case alone.
    t::UiRecorder ui;
    t::SetText(s.h, IDC_SG_NAME, c.text);
    // The focus goes to OK and the selection is emptied before the check; otherwise the state left
    // by a failed case before this one could pass for the validator's work.
    SetFocus(GetDlgItem(s.h, IDOK));
    SendDlgItemMessageW(s.h, IDC_SG_NAME, EM_SETSEL, 0, 0);
    bool got = false;
    const wchar_t* label = L"&Name:";  // shown without '&' and ':'
    if (c.kind == Int)
      got = s.helper().ValidateIntRange(IDC_SG_NAME, label, static_cast<int>(c.min), static_cast<int>(c.max), c.warn);
    if (c.kind == Float) got = s.helper().ValidateFloatRange(IDC_SG_NAME, label, c.min, c.max, c.warn);
    if (c.kind == Length)
      got = s.helper().ValidateTextLength(IDC_SG_NAME, label, static_cast<int>(c.min), static_cast<int>(c.max), c.warn);
    std::string what = CString(c.text).ToUtf8() + " kind " + std::to_string(c.kind);
    EXPECT_EQ(got, c.ok) << what;
    auto boxes = ui.boxes();
    if (c.box) {
      // Stops the test here when no box came, because boxes[0] would then not exist.
      ASSERT_EQ(boxes.size(), 1u) << what;
      EXPECT_EQ(boxes[0].text, c.box) << what;
      EXPECT_EQ(boxes[0].caption, L"Please check the value");
      EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_ICONWARNING));
      EXPECT_EQ(boxes[0].owner, s.h);
    } else {
      EXPECT_TRUE(boxes.empty()) << what;
    }
    DWORD start = 0, end = 0;
    SendDlgItemMessageW(s.h, IDC_SG_NAME, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // For an empty text start and end are both 0, so there the focus alone decides. For "11" the
    // selection must run from 0 to 2.
    bool focusedAndSelected = GetFocus() == GetDlgItem(s.h, IDC_SG_NAME) && start == 0 && end == wcslen(c.text);
    EXPECT_EQ(focusedAndSelected, c.focused) << what;
  }

  t::UiRecorder ui;
  // The result tells whether a warning was shown. Labels lose their '&' and ':' here as well, so
  // "&From:" reads "From" in the message.
  EXPECT_TRUE(s.helper().ShowOrderWarning(L"&From:", L"To"));
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, L"From must come before To.");
  RootMessageSection.Reset();  // no text 545: nothing shown
  EXPECT_FALSE(s.helper().ShowOrderWarning(L"From", L"To"));
  EXPECT_EQ(ui.boxes().size(), 1u);
}

TEST(DialogHelper, UnitsFollowTheSettingAndFormatIntoControls) {
  // The helper asks this source when it is built and keeps the answer; passing true to
  // UsesMetricUnits makes it ask again.
  SetImperialMeasuresSource(ReadImperialSetting);
  g_imperialSetting = 1;
  CDialogHelper imperial;
  EXPECT_FALSE(imperial.UsesMetricUnits());
  g_imperialSetting = 0;
  EXPECT_FALSE(imperial.UsesMetricUnits());     // a snapshot
  EXPECT_TRUE(imperial.UsesMetricUnits(true));  // until refreshed
  // The source is global to the helpers, so it is taken away before the sample dialog below builds
  // its own.
  SetImperialMeasuresSource(nullptr);

  SampleDialog s;
  struct Case {
    double metres;
    int unit;
    bool metric;
    const wchar_t* shown;
  };
  // One metre is 39.37 inches, that is 3 feet and 3.37 inches, shown as 3' 3.4". In metric mode
  // the unit asked for does not matter and metres with two decimals appear. Negative zero must
  // lose its sign, and 0.762 / 0.0254 gives 30.0 inches.
  const Case cases[] = {
      {1.0, kUnitFeetInches, false, L"3' 3.4\""},
      {1.0, kUnitFeetInches, true, L"1.00"},
      {-0.0, kUnitInches, true, L"0.00"},
      {0.762, kUnitInches, false, L"30.0"},
  };
  for (const Case& c : cases) {
    s.helper().SetMetricUnits(c.metric);
    s.helper().SetItemDistance(IDC_SG_LENGTH, c.metres, c.unit);
    EXPECT_EQ(t::GetText(s.h, IDC_SG_LENGTH), c.shown);
  }
  struct Count {
    int count, total;
    const wchar_t* shown;
  };
  // The format receives the count and the percentage, not the total: 7 of 20 is 35.0%. With a
  // total of 0 there is no percentage to compute, so the count stands alone, negative or not.
  const Count counts[] = {{7, 20, L"7 of 35.0%"}, {7, 0, L"7"}, {-3, 0, L"-3"}, {1, 3, L"1 of 33.3%"}};
  for (const Count& c : counts) {
    s.helper().SetItemCountAndPercent(IDC_SG_SHOTS, c.count, c.total, L"%d of %0.1f%%");
    EXPECT_EQ(t::GetText(s.h, IDC_SG_SHOTS), c.shown);
  }
  // 0.125 is exact in binary and needs just three decimals, so the way through the control's text
  // loses nothing.
  s.helper().SetItemDouble(IDC_SG_LENGTH, 0.125, L"%0.3f");
  EXPECT_DOUBLE_EQ(s.helper().GetItemDouble(IDC_SG_LENGTH), 0.125);
  EXPECT_EQ(s.helper().GetItemText(4242).ToStdWString(), L"");  // no such control
}

TEST(DialogHelper, CombosAndListViews) {
  SampleDialog s;
  CDialogHelper& h = s.helper();
  // The search compares the items' data, not their texts, and returns the index found. A value
  // that is not in the list, such as 410, gives -1 and leaves the selection as it was.
  EXPECT_EQ(h.SelectComboByData(IDC_SG_GAUGE, 20), 2);
  EXPECT_EQ(h.GetComboSelData(IDC_SG_GAUGE), 20);
  EXPECT_EQ(h.SelectComboByData(IDC_SG_GAUGE, 410), -1);
  EXPECT_EQ(h.GetComboSelData(IDC_SG_GAUGE), 20);  // unchanged
  // An index without an item returns the default handed in.
  EXPECT_EQ(h.GetComboItemData(IDC_SG_GAUGE, -1, 99), 99);
  EXPECT_EQ(h.GetComboItemText(IDC_SG_GAUGE, 3).ToStdWString(), L"28");
  EXPECT_EQ(h.GetComboItemText(IDC_SG_GAUGE, 9).ToStdWString(), L"");
  // Setting index -1 clears the selection. The data then reads as 0, which a caller cannot tell
  // from an item whose data is 0.
  SendDlgItemMessageW(s.h, IDC_SG_GAUGE, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(h.GetComboSelData(IDC_SG_GAUGE), 0);

  // A list 300 pixels wide inside, holding columns of 120 and 175: the rest (5) is too
  // little, so the new column gets 100; with one column of 120 it gets the 180 left.
  HWND list = GetDlgItem(s.h, IDC_SG_LIST);
  RECT wr, cr;
  GetWindowRect(list, &wr);
  GetClientRect(list, &cr);
  // The difference between window and client width is the frame, so adding it to 300 makes the
  // inside exactly 300 wide. The column widths below are computed from that number, hence the
  // check before going on.
  SetWindowPos(list, nullptr, 0, 0, 300 + (wr.right - wr.left - cr.right), wr.bottom - wr.top,
               SWP_NOMOVE | SWP_NOZORDER);
  GetClientRect(list, &cr);
  ASSERT_EQ(cr.right, 300);
  h.ClearList(IDC_SG_LIST);
  // Deletes column 0 until the message returns FALSE, which means that no column is left.
  while (SendMessageW(list, LVM_DELETECOLUMN, 0, 0)) {
  }
  h.AddListColumn(IDC_SG_LIST, L"A", 120);
  int c = h.AddListColumn(IDC_SG_LIST, L"B", -1);
  EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0), 180);
  SendMessageW(list, LVM_DELETECOLUMN, 1, 0);
  h.AddListColumn(IDC_SG_LIST, L"B", 175);
  c = h.AddListColumn(IDC_SG_LIST, L"C", -1);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 2, 0), 100);

  // The style has to be set before the check marks are used, as the list view draws and keeps them
  // as state images that belong to this style.
  h.SetListCheckBoxStyle(IDC_SG_LIST);
  EXPECT_EQ(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
  // a and b are row positions. After the swap further down they still name the same rows, but
  // those rows hold the other item.
  int a = h.AddListItem(IDC_SG_LIST, L"alpha", 11);
  int b = h.AddListItem(IDC_SG_LIST, L"beta", 22);
  h.SetListSubItemText(IDC_SG_LIST, a, 1, L"a1");
  EXPECT_EQ(h.GetListItemCount(IDC_SG_LIST), 2);
  EXPECT_EQ(h.GetListItemText(IDC_SG_LIST, a, 1).ToStdWString(), L"a1");
  EXPECT_EQ(h.GetListItemData(IDC_SG_LIST, b), 22);
  // A row that does not exist gives 0 and no error.
  EXPECT_EQ(h.GetListItemData(IDC_SG_LIST, 7), 0);
  EXPECT_EQ(h.GetListSelection(IDC_SG_LIST), -1);
  EXPECT_EQ(h.GetListCheck(IDC_SG_LIST, a), 0);
  h.SetListCheck(IDC_SG_LIST, a, true);
  EXPECT_EQ(h.GetListCheck(IDC_SG_LIST, a), 1);
  EXPECT_EQ(h.GetListCheck(IDC_SG_LIST, b), 0);

  LVITEMW sel{};
  // LVM_SETITEMSTATE changes just the bits named in the mask, so the check mark set above stays.
  sel.stateMask = LVIS_SELECTED;
  sel.state = LVIS_SELECTED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(a), reinterpret_cast<LPARAM>(&sel));
  EXPECT_EQ(h.GetListSelection(IDC_SG_LIST), a);
  // The call returns the row where the first item now stands. Text, data and selection travel
  // together; a swap that left the data behind would tie 22 to the wrong text.
  EXPECT_EQ(h.SwapListItems(IDC_SG_LIST, a, b), b);
  EXPECT_EQ(h.GetListItemText(IDC_SG_LIST, a, 0).ToStdWString(), L"beta");
  EXPECT_EQ(h.GetListItemText(IDC_SG_LIST, b, 0).ToStdWString(), L"alpha");
  EXPECT_EQ(h.GetListItemData(IDC_SG_LIST, a), 22);
  EXPECT_EQ(h.GetListSelection(IDC_SG_LIST), b);  // the selection went with the item
  EXPECT_EQ(h.GetListSelectedCount(IDC_SG_LIST), 1);

  RECT cell{};
  // LVM_GETSUBITEMRECT takes its input through the rectangle it fills: the column index in top and
  // the kind of rectangle in left. Both are overwritten by the answer.
  cell.top = 1;
  cell.left = LVIR_BOUNDS;
  SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(b), reinterpret_cast<LPARAM>(&cell));
  POINT inside{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  // The hit test takes screen coordinates, as a cursor position would be, so the middle of the
  // cell is converted first.
  ClientToScreen(list, &inside);
  EXPECT_TRUE(h.HitTestListCell(IDC_SG_LIST, b, 1, inside));
  EXPECT_FALSE(h.HitTestListCell(IDC_SG_LIST, a, 1, inside));
  h.DeleteListItem(IDC_SG_LIST, a);
  EXPECT_EQ(h.GetListItemCount(IDC_SG_LIST), 1);
}

TEST(DialogHelper, GroupsCollapseMoveAndTheDialogTurnsReadOnly) {
  SampleDialog s;
  CDialogHelper& h = s.helper();
  RECT group;
  // A client rectangle starts at 0, so its bottom is the group's height, the distance by which
  // everything below it should move.
  GetClientRect(GetDlgItem(s.h, IDC_SG_GROUP), &group);
  int height = group.bottom;
  RECT dlgBefore, below = RectInDialog(s.h, IDC_SG_IMPERIAL), okBefore = RectInDialog(s.h, IDOK);
  GetWindowRect(s.h, &dlgBefore);
  // The first child of a combo box with an edit field is that field. Without one the handle is
  // null and the checks on it are skipped.
  HWND comboEdit = GetWindow(GetDlgItem(s.h, IDC_SG_DROPDOWN), GW_CHILD);
  RECT innerBefore{};
  if (comboEdit) {
    GetWindowRect(comboEdit, &innerBefore);
    MapWindowPoints(HWND_DESKTOP, GetDlgItem(s.h, IDC_SG_DROPDOWN), reinterpret_cast<LPPOINT>(&innerBefore), 2);
  }

  h.HideGroup(IDC_SG_GROUP, 1);
  // IsWindowVisible is also false when just the parent is hidden; the WS_VISIBLE bit tells whether
  // the control itself was hidden.
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(s.h, IDC_SG_NAME)) ||
               (GetWindowLongW(GetDlgItem(s.h, IDC_SG_NAME), GWL_STYLE) & WS_VISIBLE));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(s.h, IDC_SG_GAUGE)));
  EXPECT_FALSE(GetWindowLongW(GetDlgItem(s.h, IDC_SG_GROUP), GWL_STYLE) & WS_VISIBLE);  // the group itself
  RECT after = RectInDialog(s.h, IDC_SG_IMPERIAL);
  EXPECT_EQ(after.top, below.top - height);
  EXPECT_EQ(after.left, below.left);
  RECT okAfter = RectInDialog(s.h, IDOK);  // beside the group, not below it: stays
  EXPECT_EQ(okAfter.top, okBefore.top);
  RECT dlgAfter;
  GetWindowRect(s.h, &dlgAfter);
  // The dialog gives up exactly the height by which the controls below the group moved up, so no
  // gap remains at its bottom.
  EXPECT_EQ(dlgAfter.bottom - dlgAfter.top, dlgBefore.bottom - dlgBefore.top - height);
  if (comboEdit) {  // a control's inner window moves with its control, not on its own
    RECT innerAfter;
    GetWindowRect(comboEdit, &innerAfter);
    // Measured relative to the combo box: moving the inner window a second time on its own would
    // change this rectangle.
    MapWindowPoints(HWND_DESKTOP, GetDlgItem(s.h, IDC_SG_DROPDOWN), reinterpret_cast<LPPOINT>(&innerAfter), 2);
    EXPECT_TRUE(EqualRect(&innerAfter, &innerBefore));
  }

  h.ShowGroup(IDC_SG_GROUP, SW_SHOW, 1, 0);
  EXPECT_TRUE(GetWindowLongW(GetDlgItem(s.h, IDC_SG_NAME), GWL_STYLE) & WS_VISIBLE);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(s.h, IDC_SG_GAUGE)));

  RECT nameBefore = RectInDialog(s.h, IDC_SG_NAME), groupBefore = RectInDialog(s.h, IDC_SG_GROUP);
  // GetGroupRect takes no id. The differences of 3 and 20 below come out right only if it
  // describes the group just shown, so the call has to follow ShowGroup for that group.
  RECT gr = h.GetGroupRect();
  // MoveGroup takes a target position and not a distance, so the shift is added to the present
  // corner. The controls inside must move by the same amount as the frame.
  h.MoveGroup(IDC_SG_GROUP, gr.left + 3, gr.top + 20);
  RECT nameAfter = RectInDialog(s.h, IDC_SG_NAME), groupAfter = RectInDialog(s.h, IDC_SG_GROUP);
  EXPECT_EQ(nameAfter.left - nameBefore.left, 3);
  EXPECT_EQ(nameAfter.top - nameBefore.top, 20);
  EXPECT_EQ(groupAfter.top - groupBefore.top, 20);

  t::SetText(s.h, IDC_SG_NAME, L"Kept");
  // Edits become read-only and keep their text, whereas combo boxes and the check box, which have
  // no such state, are disabled. IDCANCEL and 9 must stay usable, or the dialog could not be left.
  h.SetReadOnly();
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(s.h, IDOK)) || !t::GetText(s.h, IDC_SG_NAME).empty());
  for (int id : {IDCANCEL, 9}) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(s.h, id))) << id;
  EXPECT_TRUE(GetWindowLongW(GetDlgItem(s.h, IDC_SG_NAME), GWL_STYLE) & ES_READONLY);
  EXPECT_EQ(t::GetText(s.h, IDC_SG_NAME), L"Kept");
  for (int id : {IDC_SG_GAUGE, IDC_SG_IMPERIAL, IDC_SG_DROPDOWN})
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(s.h, id))) << id;
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(s.h, IDC_SG_LIST)));  // other classes stay

  t::UiRecorder ui;
  h.ShowNotCompleted();
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, L"This function has not been completed yet");
  EXPECT_EQ(ui.boxes()[0].caption, L"Velkora");
  EXPECT_EQ(ui.boxes()[0].owner, s.h);
  // An empty caption is passed on as it is and not replaced by the default one seen above.
  h.SetCaption(L"");
  h.ShowMessage(L"plain", MB_OK);
  EXPECT_EQ(ui.boxes()[1].caption, L"");  // the system's default caption
}

// What the default answer of a driver leaves: the dialog ends when its OK succeeds.
TEST(SampleGunDialog, ShowsItsSectionsTextsAndIsDrivenToOk) {
  LoadTestRoot();
  t::UiRecorder ui;
  std::wstring caption, nameLabel, tab0;
  // Both start with the opposite of what is expected, so the test fails if the driver below does
  // not run.
  bool okAtStart = true, stayedOpen = false;
  std::wstring inches;
  // The driver has to be registered before DoModal, which does not return until the dialog ends.
  // It copies what it sees into locals, because the window is gone when the checks run.
  ui.Drive([&](HWND dlg) {
    caption = CWindow(dlg).GetWindowText().ToStdWString();
    nameLabel = t::GetText(dlg, IDC_SG_NAME_LABEL);
    okAtStart = t::IsEnabled(dlg, IDOK);
    t::SetText(dlg, IDC_SG_NAME, L"Over-and-under");  // EN_UPDATE from the edit
    t::SelectComboIndex(dlg, IDC_SG_GAUGE, 1);        // 16
    t::Click(dlg, IDC_SG_IMPERIAL);                   // BN_CLICKED: inches
    inches = t::GetText(dlg, IDC_SG_LENGTH);
    t::SaveScreenshot(dlg, "sample_gun_dialog.png");
    t::SetText(dlg, IDC_SG_LENGTH, L"70");  // over 60 inches
    // The refused OK must leave one warning box and an open dialog; the second OK, with 30 inches,
    // ends it.
    t::Click(dlg, IDOK);
    stayedOpen = IsWindowVisible(dlg) != FALSE;
    t::SetText(dlg, IDC_SG_LENGTH, L"30");
    return t::Click(dlg, IDOK);
  });
  CSampleGunDlg dlg;
  dlg.barrelLength = 0.762;  // 30 inches
  EXPECT_EQ(dlg.DoModal(nullptr), IDOK);
  EXPECT_EQ(caption, L"Gun (sample)");
  EXPECT_EQ(nameLabel, L"&Name:");
  EXPECT_FALSE(okAtStart);  // no name yet
  EXPECT_EQ(inches, L"30.0");
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(ui.boxes().size(), 1u);
  // The limits are in inches because the driver switched the unit, and the box shows them with
  // four decimals.
  EXPECT_EQ(ui.boxes()[0].text, L"Barrel length must lie between 18.0000 and 60.0000.");
  EXPECT_EQ(dlg.name, L"Over-and-under");
  EXPECT_EQ(dlg.gauge, 16);
  // The length went through text and from inches back to metres, 30 * 0.0254, so it is compared
  // with a tolerance.
  EXPECT_NEAR(dlg.barrelLength, 0.762, 1e-9);
}

TEST(SampleGunDialog, ReadOnlyDialogCannotBeConfirmed) {
  LoadTestRoot();
  t::UiRecorder ui;
  // The checks in here are EXPECT and not ASSERT: ASSERT returns without a value, which this
  // lambda cannot do, and Cancel must still be clicked for DoModal to return.
  ui.Drive([&](HWND dlg) {
    t::Click(dlg, IDOK);  // disabled: nothing
    EXPECT_TRUE(IsWindowVisible(dlg));
    EXPECT_TRUE(t::IsEnabled(dlg, IDCANCEL));
    return t::Click(dlg, IDCANCEL);
  });
  CSampleGunDlg dlg;
  dlg.name = L"Someone else's";
  dlg.readOnly = true;
  EXPECT_EQ(dlg.DoModal(nullptr), IDCANCEL);
  EXPECT_EQ(dlg.name, L"Someone else's");
}

}  // namespace
