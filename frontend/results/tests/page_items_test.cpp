/*
 * Checks the item list that page drawing starts from, by printing the items as text and comparing
 * whole strings, so a wrong kind, order or number shows at once. One test calls the adders one
 * after another and then reuses the list after clearing it. The other checks how a single score
 * mark expands into several plain items.
 */
#include "results/page_items.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Prints an item as kind:text@x,y,w,h/value,size. Characters are narrowed to char, so texts used
// here have to stay ASCII.
std::string Dump(const PageItemList& page) {
  std::ostringstream out;
  for (const PageItem& item : page.Items()) {
    out << item.kind << ":";
    for (const wchar_t c : item.text.View()) out << static_cast<char>(c);
    out << "@" << item.x << "," << item.y << "," << item.w << "," << item.h << "/" << item.value << "," << item.size
        << "\n";
  }
  return out.str();
}

TEST(PageItemList, EveryAdderAppendsItsItem) {
  PageItemList page;
  page.SetFont(2, 160);
  page.SetColour(0x18C000);
  page.BeginViewport(100, 200, 300, 400);
  page.EndViewport();
  page.AddRectangle(1, 2, 3, 4);
  page.AddBox(1, 2, 3, 4, 77);
  EXPECT_EQ(page.AddText(L"t", 1, 2, 3, 4, kPageAlignRight).kind, kPageText);
  page.AddTextBox(L"b", 1, 2, 3, 4, kPageAlignCentre);
  page.AddFrame(L"f", 1, 2, 3, 4);
  page.AddLine(1, 2, 3, -4);
  page.AddFilledRectangle(1, 2, 3, 4);
  page.AddImage(L"p.png", 1, 2, 3, 4);
  page.AddEllipse(5, 6, 7, 8);
  page.AddFilledEllipse(5, 6, 7, 8);
  page.AddCircle(5, 6, 7);
  page.AddFilledCircle(5, 6, 7);
  page.AddItem(9, L"x", 1, 2, 3, 4, 5, 6);
  // Colour 0x18C000 appears as decimal 1622016, and alignment appears in the value field: 2 for
  // right, 6 for centre. A circle's one radius fills both w and h.
  EXPECT_EQ(Dump(page),
            "0:@0,0,0,0/2,160\n"
            "1:@0,0,0,0/1622016,0\n"
            "2:@100,200,300,400/0,0\n"
            "3:@0,0,0,0/0,0\n"
            "10:@1,2,3,4/-1,-1\n"
            "11:@1,2,3,4/77,-1\n"
            "12:t@1,2,3,4/2,-1\n"
            "13:b@1,2,3,4/6,-1\n"
            "14:f@1,2,3,4/-1,-1\n"
            "15:@1,2,3,-4/-1,-1\n"
            "16:@1,2,3,4/-1,-1\n"
            "17:p.png@1,2,3,4/-1,-1\n"
            "19:@5,6,7,8/-1,-1\n"
            "20:@5,6,7,8/-1,-1\n"
            "21:@5,6,7,7/-1,-1\n"
            "22:@5,6,7,7/-1,-1\n"
            "9:x@1,2,3,4/5,6\n");
  page.Clear();
  EXPECT_TRUE(page.Items().empty());
  page.AddLine(0, 0, 1, 1);
  EXPECT_EQ(page.Items().size(), 1u);
}

TEST(PageItemList, ScoreMarksItemByItem) {
  // Marks other than '3' set a colour, draw, then set colour 0 again so that later items are not
  // tinted. In the split marks the second half starts where the first ends: 102 + 7 = 109.
  const struct {
    wchar_t mark;
    const char* items;
  } cases[] = {
      {L'/', "10:@100,200,20,20/-1,-1\n1:@0,0,0,0/1622016,0\n16:@102,203,15,13/-1,-1\n1:@0,0,0,0/0,0\n"},
      {L'0',
       "10:@100,200,20,20/-1,-1\n1:@0,0,0,0/192,0\n15:@102,202,15,14/-1,-1\n15:@102,216,15,-14/-1,-1\n"
       "1:@0,0,0,0/0,0\n"},
      {L'x',
       "10:@100,200,20,20/-1,-1\n1:@0,0,0,0/192,0\n15:@102,202,15,14/-1,-1\n15:@102,216,15,-14/-1,-1\n"
       "1:@0,0,0,0/0,0\n"},
      {L'1',
       "10:@100,200,20,20/-1,-1\n1:@0,0,0,0/1622016,0\n16:@102,203,7,13/-1,-1\n1:@0,0,0,0/192,0\n"
       "16:@109,203,7,13/-1,-1\n1:@0,0,0,0/0,0\n"},
      {L'2',
       "10:@100,200,20,20/-1,-1\n1:@0,0,0,0/192,0\n16:@102,203,7,13/-1,-1\n1:@0,0,0,0/1622016,0\n"
       "16:@109,203,7,13/-1,-1\n1:@0,0,0,0/0,0\n"},
      {L'3', "10:@100,200,20,20/-1,-1\n"},
  };
  for (const auto& c : cases) {
    PageItemList page;
    page.AddScoreMark(c.mark, 100, 200, 20, 20);
    EXPECT_EQ(Dump(page), c.items) << static_cast<char>(c.mark);
  }
  // An odd width: the halves are the integer half.
  PageItemList odd;
  // Item 4 is the second half, after outline, colour, first half and colour. It starts at 2 + 6 =
  // 8.
  odd.AddScoreMark(L'1', 0, 0, 19, 18);
  EXPECT_EQ(odd.Items()[4].x, 8);
  EXPECT_EQ(odd.Items()[4].w, 6);
}

}  // namespace
