/*
 * Checks three small parsers of install texts: an item with its bracketed options, the work folder
 * for an item's files, and the action words of a page. Each test is a table of inputs and expected
 * results that prints the input when a row fails, so a new rule is covered by adding a row.
 */
#include "install_items.h"

#include <gtest/gtest.h>

namespace q7 {
namespace {

using Item = std::map<std::string, std::string>;

// The returned count is the number of map entries, _key and path included, so the item with dir
// and setupinf gives 4. Text without an equals sign gives 0 and leaves the map empty.
TEST(InstallItems, Grammar) {
  struct Case {
    const char* text;
    size_t count;
    Item item;
  } cases[] = {
      {"drivers", 0, {}},  // no "="
      {"drivers=usb\\drivers", 2, {{"_key", "drivers"}, {"path", "usb\\drivers"}}},
      {"drivers=usb\\drivers  (dir=usb, setupinf=ftdibus.inf)",
       4,
       {{"_key", "drivers"}, {"path", "usb\\drivers"}, {"dir", "usb"}, {"setupinf", "ftdibus.inf"}}},
      {"d=p(dir)", 2, {{"_key", "d"}, {"path", "p"}}},                        // a pair without "="
      {"d=p(=x, dir=a)", 3, {{"_key", "d"}, {"path", "p"}, {"dir", "a"}}},    // an empty name
      {"d=p(dir=a,dir=b)", 3, {{"_key", "d"}, {"path", "p"}, {"dir", "a"}}},  // the first stays
      {"d=p(path=x)", 2, {{"_key", "d"}, {"path", "p"}}},                     // nor replaces "path"
      {"d=p(dir=a", 3, {{"_key", "d"}, {"path", "p"}, {"dir", "a"}}},         // unclosed
      {"=p", 2, {{"_key", ""}, {"path", "p"}}},
  };
  for (const Case& c : cases) {
    Item item;
    EXPECT_EQ(ParseInstallItem(c.text, &item), c.count) << c.text;
    EXPECT_EQ(item, c.item) << c.text;
  }
}

// Empty path components, a leading slash and a drive are refused along with "..". So are "..." and
// ".. ", since Windows drops trailing dots and spaces from names. For a refusal the folder is not
// compared.
TEST(InstallItems, WorkFolderRefusesWhatLeavesIt) {
  struct Case {
    const char* dir;
    bool ok;
    const char* folder;
  } cases[] = {
      {"", true, "C:\\Temp\\q7inst.velkora"},
      {"usb", true, "C:\\Temp\\q7inst.velkora\\usb"},
      {"usb\\x64", true, "C:\\Temp\\q7inst.velkora\\usb\\x64"},
      {"..", false, ""},
      {"usb\\..\\..\\Windows", false, ""},
      {"\\Windows", false, ""},
      {"/etc", false, ""},
      {"C:\\Windows", false, ""},
      {"C:", false, ""},
      {"usb\\\\x", false, ""},
      {"...", false, ""},
      {".. ", false, ""},
  };
  for (const Case& c : cases) {
    std::string folder;
    EXPECT_EQ(WorkFolderOf("C:\\Temp\\", "velkora", c.dir, &folder), c.ok) << c.dir;
    if (c.ok) {
      EXPECT_EQ(folder, c.folder) << c.dir;
    }
  }
}

// Words match in any case, separated by a comma, blanks or both.
TEST(InstallItems, PageActions) {
  struct Case {
    const char* text;
    bool hide, wait, close, home, show;
  } cases[] = {{"Hide, Wait", true, true, false, false, false},
               {"CLOSE", false, false, true, false, false},
               {"wait home show", false, true, false, true, true},
               {"", false, false, false, false, false}};
  for (const Case& c : cases) {
    const PageActions a = PageActionsOf(c.text);
    EXPECT_EQ(a.hide, c.hide) << c.text;
    EXPECT_EQ(a.wait, c.wait) << c.text;
    EXPECT_EQ(a.close, c.close) << c.text;
    EXPECT_EQ(a.home, c.home) << c.text;
    EXPECT_EQ(a.show, c.show) << c.text;
  }
}

}  // namespace
}  // namespace q7
