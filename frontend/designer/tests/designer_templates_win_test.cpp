// The course designer's dialog templates, as the program links them: each one opens as a
// window with every control its pane or dialog uses (the picture controls, trackbars, list view
// and rich edits registered as the program registers them).
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <vector>

#include "foundation/controls/win/interactive_picture_control.h"

namespace designer::testing {
namespace {

// Answering TRUE to WM_INITDIALOG lets the dialog manager set the default focus. FALSE for the
// rest leaves default handling in place, so no command closes a dialog before the test destroys
// it.
INT_PTR CALLBACK QuietTemplateProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

struct Template {
  int id;
  std::vector<int> controls;
};

TEST(DesignerTemplates, EveryTemplateOpensWithItsControls) {
  // These control classes must be registered before the first template is created, since a dialog
  // normally fails to open when one of its controls has an unknown class.
  INITCOMMONCONTROLSEX common{sizeof(common), ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES};
  ASSERT_TRUE(InitCommonControlsEx(&common));
  // Loading the library registers the rich edit window class, so it has to stay loaded while
  // dialogs exist.
  HMODULE richEdit = LoadLibraryW(L"riched20.dll");
  ASSERT_NE(richEdit, nullptr);
  CInteractivePictureControl::RegisterControlClass();
  HWND owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 600, nullptr, nullptr, nullptr, nullptr);

  // Ids are unique only within one dialog, so numbers such as 1001 and 1585 recur between rows.
  // The check runs one way: a listed control must exist, while an extra one in the template goes
  // unnoticed.
  const Template templates[] = {
      {257, {1190, 1191, 1599, 1600, 1601, 1602, 1603, 1606, 1607, 1609, 1005, 1003, 1006, 1009, 1001}},
      {34200, {1187}},
      {311,
       {1623, 1365, 1001, 1638, 1002, 1003, 1640, 1641, 1642, 1645, 1644, 1646, 1647, 1648, 1643, 1649, 1381, 1445}},
      {312, {1631, 1625, 1628, 1626, 1629, 1627, 1630, 1001, 1003}},
      {314, {1632, 1635, 1585, 1633, 1378, 1634, 1800, 1433, 1773, 1637, 1139, 1652, 1003, 1001, 1002, 1636}},
      {315, {1378, 1379, 1585, 1433, 1138, 1139, 1712}},
      {317, {1673, 1662, 1587, 1656, 1658, 1585, 1659, 1660, 1586, 1661, 1445, 1444, 1003}},
      {318, {1664, 1683, 1684, 1655, 1378, 1654, 1379, 1621, 1585, 1444}},
      {321,
       {1664, 1655, 1378, 1654, 1379, 1622, 1586, 1676, 1587, 1677, 1588, 1675, 1585, 1678, 1433, 1681, 1679, 1680}},
      {309, {1662, 1615, 1585, 1589, 1616, 1586, 1445}},
      {308, {1585}},
      {252, {1187, 1295, 1297, 1298, 1011, 1296, 9, IDOK, IDCANCEL}},
      {256, {1311, 1312, 1378, 1003, 1012, IDOK, IDCANCEL, 9}},
      {320, {1378, IDOK, IDCANCEL}},
  };
  for (const Template& t : templates) {
    // The null module name means the running executable, so the templates must be linked into the
    // test program itself.
    HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(t.id), owner, QuietTemplateProc, 0);
    ASSERT_NE(dialog, nullptr) << t.id << " error " << GetLastError();
    // A missing control is reported without stopping, so one run names each gap, whereas a dialog
    // that fails to open ends the test.
    for (int id : t.controls) EXPECT_NE(GetDlgItem(dialog, id), nullptr) << t.id << " control " << id;
    DestroyWindow(dialog);
  }
  // Hidden until their page shows them.
  HWND targets = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(311), owner, QuietTemplateProc, 0);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(targets, 1644)));
  EXPECT_EQ(GetWindowLongW(targets, GWL_STYLE) & WS_VSCROLL, WS_VSCROLL);
  DestroyWindow(targets);
  DestroyWindow(owner);
  // Freed last, after the windows whose class lives in this library are gone.
  FreeLibrary(richEdit);
}

}  // namespace
}  // namespace designer::testing
