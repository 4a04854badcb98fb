// Message sections over Textor32: texts, items, dialogs, tabs, menus, boxes, anchor errors.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "foundation/win/anchor_error_list.h"
#include "foundation/win/message_section.h"
#include "foundation_test_support.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "sample_gun_dlg.h"

namespace t = vk::testing;

namespace {

std::wstring W(const wchar_t* s) { return s ? s : L"(null)"; }

TEST(MessageSection, TextsAreUtf16AndShareOneBuffer) {
  LoadTestRoot();
  CMessageSection s;
  ASSERT_TRUE(s.LoadSubSection(RootMessageSection, L"Sample"));
  EXPECT_EQ(s.GetCodePage(), CP_UTF8);
  const wchar_t* first = s.GetText(1);
  EXPECT_EQ(W(first), L"Gun (sample)");
  const wchar_t* alt = s.GetAltText(500);
  s.GetText(120);
  EXPECT_EQ(W(first), L"Trap");  // the first pointer shows the second text
  EXPECT_EQ(W(alt), L"OK");      // the second buffer keeps its own
  EXPECT_EQ(W(s.GetText(600)), L"Sch\u00f6n, gr\u00f6\u00dfer, \u20acuro \u2713");
  EXPECT_EQ(W(s.GetText(999)), L"");  // no such message

  wchar_t small[5];
  EXPECT_GT(s.CopyText(500, small, sizeof small), 0);
  EXPECT_EQ(std::wstring(small), L"OK");
  // 10 bytes: the library fills at most 9 and the end; 5 characters hold 4 and the end.
  EXPECT_GT(s.CopyText(1, small, sizeof small), 0);
  EXPECT_EQ(std::wstring(small), L"Gun ");

  CMessageSection empty;
  EXPECT_FALSE(empty.IsLoaded());
  EXPECT_EQ(W(empty.GetText(1)), L"");
  EXPECT_FALSE(empty.LoadSubSection(CMessageSection(), L"Sample"));
}

TEST(MessageSection, ItemsFillTheTextsPlaceholders) {
  LoadTestRoot();
  CMessageSection s;
  ASSERT_TRUE(s.LoadSubSection(RootMessageSection, L"Sample"));
  EXPECT_EQ(s.GetTextWithItems(150).ToStdWString(), L"Count: ");  // an item never set is empty
  s.SetStringItem(1, L"Ren\u00e9e");
  s.SetIntItem(2, -5);
  s.SetIntItem(20, 7);  // no such item: ignored
  s.SetIntItem(-1, 7);
  EXPECT_EQ(s.GetTextWithItems(140).ToStdWString(), L"Guns of Ren\u00e9e: -5");
  EXPECT_EQ(W(s.GetText(140)), L"Guns of !1: !2");
  struct Case {
    double value;
    const wchar_t* format;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {2.5, nullptr, L"Price 2.50"}, {2.5, L"%0.3f", L"Price 2.500"}, {-0.125, L"%0.1f", L"Price -0.1"}};
  for (const Case& c : cases) {
    s.SetFloatItem(1, c.value, c.format);
    EXPECT_EQ(s.GetTextWithItems(141).ToStdWString(), c.expected);
  }
  const char raw[] = "raw bytes";
  s.SetRawStringItem(1, raw);
  EXPECT_EQ(s.GetTextWithItems(150).ToStdWString(), L"Count: raw bytes");

  // Without a section the text is empty, also after a text was fetched before.
  CMessageSection other;
  ASSERT_TRUE(other.LoadSubSection(RootMessageSection, L"Sample"));
  const wchar_t* buffer = other.GetText(1);
  other.Reset();
  EXPECT_EQ(other.GetTextWithItems(150).ToStdWString(), L"");
  EXPECT_EQ(W(buffer), L"");
}

TEST(MessageSection, FailedLoadsLeaveTheSectionEmpty) {
  t::UiRecorder ui;
  CMessageSection s;
  ASSERT_TRUE(s.LoadUtf8(FixturePath(L"foundation_test.cmf"), L"Velkora", 0));
  EXPECT_FALSE(s.LoadUtf8(FixturePath(L"no_such_file.cmf"), L"Velkora", 0));
  EXPECT_FALSE(s.IsLoaded());  // the earlier section was freed first
  EXPECT_EQ(W(s.GetText(1)), L"");
  EXPECT_TRUE(ui.boxes().empty());
  // With flag 1 the library reports the failure in its own box.
  EXPECT_FALSE(s.LoadUtf8(FixturePath(L"foundation_test.cmf"), L"NoSuchSection", TEXTOR_SHOW_LOAD_ERRORS));
  EXPECT_EQ(ui.boxes().size(), 1u);
  // A path that has no form in the ANSI code page goes as null: no load, no crash.
  EXPECT_FALSE(s.LoadUtf8(L"C:\\\u4e2d\u6587\\x.cmf", L"Velkora", 0));
}

TEST(MessageSection, RootSectionFallsBackToTheEnglishFile) {
  // The programs' folder holds the shipped Messages\vkeng.cmf only.
  for (const wchar_t* language : {L"eng", L"xyz", L"..\\..\\evil", L"C:\\x"}) {
    RootMessageSection.Reset();
    EXPECT_TRUE(LoadRootMessageSection(L".\\", language)) << CString(language).ToUtf8();
    EXPECT_EQ(W(RootMessageSection.GetText(1)), L"Velkora");
  }
  // The settings' language: a path is never adopted, another plain code is.
  CString current = L"eng";
  EXPECT_FALSE(ApplyUserLanguage(L".\\", L"..\\..\\x", current));
  EXPECT_EQ(current.ToStdWString(), L"eng");
  EXPECT_FALSE(ApplyUserLanguage(L".\\", L"ENG", current));
  EXPECT_TRUE(ApplyUserLanguage(L".\\", L"ger", current));  // no German file: the English one
  EXPECT_EQ(current.ToStdWString(), L"ger");
  EXPECT_EQ(W(RootMessageSection.GetText(1)), L"Velkora");
}

TEST(MessageSection, DialogTabAndMenuPlaceholdersAreReplaced) {
  LoadTestRoot();
  CSampleGunDlg dlg;
  HWND h = dlg.Create(nullptr);
  ASSERT_TRUE(h);
  struct Case {
    int id;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {IDC_SG_NAME_LABEL, L"&Name:"},
      {IDC_SG_GROUP, L"Gun details"},
      {IDC_SG_NOT_A_NUMBER, L"!x12"},               // not a digit after the mark
      {IDC_SG_NO_MARK, L"12"},                      // no mark
      {IDC_SG_OCTAL, L"Ten, by its octal number"},  // !012 is message 10
      {IDC_SG_EDIT_PLACEHOLDER, L"!100"},           // edits keep their text
      {IDC_SG_UTF8, L"Sch\u00f6n, gr\u00f6\u00dfer, \u20acuro \u2713"},
      {IDOK, L"OK"},
  };
  for (const Case& c : cases) EXPECT_EQ(t::GetText(h, c.id), c.expected) << c.id;
  EXPECT_EQ(CWindow(h).GetWindowText().ToStdWString(), L"Gun (sample)");
  HWND tabs = GetDlgItem(h, IDC_SG_TABS);
  const wchar_t* tabTexts[] = {L"Trap", L"Skeet"};
  for (int i = 0; i < 2; ++i) {
    wchar_t text[64] = L"";
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::wstring(text), tabTexts[i]);
  }
  dlg.DestroyWindow();

  // Sections read in the ANSI code page translate through the library.
  CMessageSection ansi;
  ASSERT_TRUE(ansi.Load(FixturePath(L"foundation_test.cmf"), L"Velkora.Sample", 0));
  EXPECT_EQ(ansi.GetCodePage(), 0);
  CWindow label;
  label.Create(L"STATIC", nullptr, nullptr, L"!102", WS_POPUP);
  ansi.SetDialogTexts(label);
  EXPECT_EQ(label.GetWindowText().ToStdWString(), L"Barrel length:");
  label.DestroyWindow();

  HMENU menu = LoadMenuW(CWindow::InstanceOfThisModule(), MAKEINTRESOURCEW(IDR_SAMPLE_MENU));
  ASSERT_TRUE(menu);
  CMessageSection s;
  s.LoadSubSection(RootMessageSection, L"Sample");
  s.SetMenuTexts(menu);
  auto text = [](HMENU m, UINT pos) {
    wchar_t buf[100] = L"";
    GetMenuStringW(m, pos, buf, 100, MF_BYPOSITION);
    return std::wstring(buf);
  };
  HMENU file = GetSubMenu(menu, 0);
  HMENU recent = GetSubMenu(file, 2);
  EXPECT_EQ(text(menu, 0), L"&File");
  EXPECT_EQ(text(file, 0), L"&Open layout");
  EXPECT_EQ(text(file, 2), L"Recent");
  EXPECT_EQ(text(recent, 0), L"Last layout");
  EXPECT_EQ(text(recent, 1), L"plain");
  DestroyMenu(menu);

  // A section that is not loaded leaves every text as it was.
  menu = LoadMenuW(CWindow::InstanceOfThisModule(), MAKEINTRESOURCEW(IDR_SAMPLE_MENU));
  ASSERT_TRUE(menu);
  CMessageSection empty;
  empty.SetMenuTexts(menu);
  file = GetSubMenu(menu, 0);
  EXPECT_EQ(text(menu, 0), L"!130");
  EXPECT_EQ(text(file, 0), L"!131");
  EXPECT_EQ(text(GetSubMenu(file, 2), 0), L"!133");
  DestroyMenu(menu);
}

TEST(MessageSection, BoxesTakeTextAndCaptionFromTheSection) {
  LoadTestRoot();
  t::UiRecorder ui;
  ui.Answer(IDNO);
  CMessageSection s;
  s.LoadSubSection(RootMessageSection, L"Sample");
  EXPECT_EQ(s.ShowMessageBox(nullptr, 106, 1, MB_YESNO | MB_ICONQUESTION), IDNO);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, L"Barrel length must be filled in");
  EXPECT_EQ(ui.boxes()[0].caption, L"Gun (sample)");
  EXPECT_EQ(ui.boxes()[0].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));

  // The items set for the text fill its placeholders.
  s.SetStringItem(1, L"Ren\u00e9e");
  s.SetIntItem(2, -5);
  EXPECT_EQ(s.ShowMessageBox(nullptr, 140, 1, MB_OK), IDOK);
  ASSERT_EQ(ui.boxes().size(), 2u);
  EXPECT_EQ(ui.boxes()[1].text, L"Guns of Ren\u00e9e: -5");
  EXPECT_EQ(ui.boxes()[1].caption, L"Gun (sample)");
}

TEST(AnchorErrorList, CollectsDistinctErrorsAndShowsOneBox) {
  LoadTestRoot();
  t::UiRecorder ui;
  CAnchorErrorList list;
  EXPECT_EQ(list.Show(nullptr), 0);
  EXPECT_TRUE(ui.boxes().empty());

  const wchar_t* beyond = L"3 m beyond the wall";
  for (int i = 0; i < 3; ++i) list.Add(4 + i, 5, nullptr);  // same code, same detail: once
  list.Add(7, 5, beyond);
  // A pair's second trap failing alike brings its own copy of the text: still one line.
  const std::wstring sameText(beyond);
  list.Add(8, 5, sameText.c_str());
  list.Add(9, 168, L"x");
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetEntry(0).object, 4);  // the first occurrence
  EXPECT_EQ(list.Show(nullptr), 3);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].caption, L"Anchoring problems");
  EXPECT_EQ(ui.boxes()[0].style, static_cast<UINT>(MB_ICONWARNING));
  // The lines go into item 1 of message 2; items 2 and 3 keep the last entry's values.
  EXPECT_EQ(ui.boxes()[0].text,
            L"Object Object 4: Trap not defined (error 5)\r\n"
            L"Object 7: Trap not defined (error 5): 3 m beyond the wall\r\n"
            L"Object 9 lies outside the room: Outside the room (error 168)");

  CAnchorErrorList full;
  for (int code = 1; code <= 10; ++code) full.Add(code, code, nullptr);
  EXPECT_EQ(full.GetCount(), 9);  // the tenth is dropped
  EXPECT_EQ(full.GetEntry(8).code, 9);
  full.Clear();
  EXPECT_EQ(full.GetCount(), 0);
}

}  // namespace
