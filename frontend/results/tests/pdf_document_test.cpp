/*
 * Drives the PDF writer from page items to finished bytes, with a sink in memory and made-up
 * pictures in place of files and text rendering. A document takes Begin with the page count, one
 * WritePage per page and then Finish, and several tests stop after WritePage to compare the page's
 * operators. Others look into the whole file for object numbers and offsets, and outside Windows
 * also hand it to command-line PDF tools. The last test makes the steps fail and checks that the
 * failure is answered.
 */
#include "results/pdf_document.h"

#include <gtest/gtest.h>

#include "font_files.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using results_test::DejaVu;
using results_test::Shell;

// Keeps the bytes; fails every write from byte failAt on.
class MemorySink : public PdfSink {
 public:
  explicit MemorySink(size_t failAt = static_cast<size_t>(-1)) : m_failAt(failAt) {}
  bool Write(const void* data, size_t length) override {
    // A write is taken whole or refused whole. One that ends exactly at failAt still fits, and the
    // default limit is the largest size_t, which no test reaches.
    if (bytes.size() + length > m_failAt) return false;
    bytes.append(static_cast<const char*>(data), length);
    return true;
  }
  std::string bytes;

 private:
  size_t m_failAt;
};

// A 2 by 1 picture for "rgb" paths, 1 by 2 grey for "grey", nothing for others; text pictures
// 10 by 5 grey.
class TestPictures : public PdfPictures {
 public:
  bool LoadPicture(const CString& path, PdfPixels& out) override {
    if (path == L"rgb.png") {
      // The fields are width, height, channels and then the samples, so the bytes must number 2 *
      // 1 * 3 = 6 here and 1 * 2 * 1 = 2 for the grey picture.
      out = PdfPixels{2, 1, 3, {255, 0, 0, 0, 255, 0}};
      return true;
    }
    if (path == L"grey.png") {
      out = PdfPixels{1, 2, 1, {0, 255}};
      return true;
    }
    return false;
  }
  bool RenderText(const CString& text, int size, PdfPixels& out) override {
    // Counts the call before its arguments are judged, so a refused text is counted too.
    ++rendered;
    out = PdfPixels{10, 5, 1, std::vector<uint8_t>(50, 255)};
    return !text.IsEmpty() && size > 0;
  }
  int rendered = 0;
};

// The sink and the pictures are declared before the document that is given them. Members are built
// in this order and destroyed in reverse, so the document does not outlive what it uses.
struct Pdf {
  explicit Pdf(const std::vector<uint8_t>& font = DejaVu(), bool textAsImages = false,
               size_t failAt = static_cast<size_t>(-1))
      : sink(failAt), doc(sink, pictures, font, textAsImages) {}
  MemorySink sink;
  TestPictures pictures;
  CPdfDocument doc;
};

// Writes one page into a new document and returns its operators without finishing the file. The
// checks are EXPECT because ASSERT can only be used in functions that return void.
std::string Content(const PageItemList& page) {
  Pdf pdf;
  EXPECT_TRUE(pdf.doc.Begin(1));
  EXPECT_TRUE(pdf.doc.WritePage(page));
  return pdf.doc.PageContent();
}

std::string SaveTemp(const std::string& bytes, const char* name) {
  const std::string path = std::string(::testing::TempDir()) + name;
  // The stream is a temporary that ends with this statement, so the bytes are flushed and the file
  // is closed before an outside tool opens the path.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(PdfDocument, OperatorsKindByKind) {
  // The page is 612 by 792 points and items are in thousandths of it, cut to whole points. PDF
  // counts y from the bottom: a frame at y 100 with height 250 gives 79 and 198 points, so its
  // lower edge is 792 - 79 - 198 = 515. A text of height 20 takes 15 points and sits at 713 - 15 =
  // 698.
  const struct {
    const char* what;
    void (*add)(PageItemList&);
    const char* content;
  } cases[] = {
      {"frame", [](PageItemList& p) { p.AddRectangle(100, 100, 500, 250); }, "\n61.0 515.0 306.0 198.0 re\nS\n"},
      {"box", [](PageItemList& p) { p.AddBox(100, 100, 500, 250, 9); }, "\n61.0 515.0 306.0 198.0 re\nS\n"},
      {"frame text", [](PageItemList& p) { p.AddFrame(L"no", 100, 100, 500, 250); },
       "\n61.0 515.0 306.0 198.0 re\nS\n"},
      {"text", [](PageItemList& p) { p.AddText(L"Ab", 100, 100, 500, 20); },
       "BT\n61 698 Td\n/F1 12.0 Tf\n[<4162>] TJ\nET\n"},
      {"bold text",
       [](PageItemList& p) {
         // The font item holds for the texts after it. Size is in tenths of a point, so 160
         // becomes 16.0, while a page without a font item writes 12.0.
         p.SetFont(2, 160);
         p.AddText(L"A", 100, 100, 500, 20);
       },
       "BT\n61 698 Td\n/F2 16.0 Tf\n[<41>] TJ\nET\n"},
      {"empty text", [](PageItemList& p) { p.AddText(L"", 100, 100, 500, 20); }, ""},
      {"framed text", [](PageItemList& p) { p.AddTextBox(L"A", 100, 100, 500, 20); },
       "\n59 695 306 15 re\nS\nBT\n61 698 Td\n/F1 12.0 Tf\n[<41>] TJ\nET\n"},
      {"framed empty text", [](PageItemList& p) { p.AddTextBox(L"", 100, 100, 500, 20); }, "\n59 695 306 15 re\nS\n"},
      {"line", [](PageItemList& p) { p.AddLine(100, 100, 500, 0); }, "61 713 m\n367 713 l\nS\n"},
      {"line upwards", [](PageItemList& p) { p.AddLine(100, 100, 500, -100); }, "61 713 m\n367 792 l\nS\n"},
      {"filled", [](PageItemList& p) { p.AddFilledRectangle(0, 0, 1000, 1000); }, "\n0.0 0.0 612.0 792.0 re\nf\n"},
      {"ellipse", [](PageItemList& p) { p.AddEllipse(500, 500, 100, 50); },
       "\n306.0 357.0 m\n387.0 357.0 387.0 435.0 306.0 435.0 c\n225.0 435.0 225.0 357.0 306.0 357.0 c\n306.0 396.0 "
       "m\nS\n"},
      {"filled circle", [](PageItemList& p) { p.AddFilledCircle(500, 500, 100); },
       "\n306.0 335.0 m\n387.0 335.0 387.0 457.0 306.0 457.0 c\n225.0 457.0 225.0 335.0 306.0 335.0 c\n306.0 396.0 "
       "m\nf\n"},
      {"kinds 4 to 9 and 23",
       [](PageItemList& p) {
         // Kinds the writer does not draw add nothing to the page, even when they carry a text.
         p.AddItem(4, L"x", 1, 1, 1, 1, 0, 0);
         p.AddItem(23, L"x", 1, 1, 1, 1, 0, 0);
       },
       ""},
      {"viewport",
       [](PageItemList& p) {
         // Inside the viewport a full-size rectangle becomes the viewport's square, 306 points a
         // side because 500 thousandths are taken of the page's smaller side. After the end, items
         // are placed on the whole page again, where 1 thousandth is cut to 0 points.
         p.BeginViewport(100, 100, 500, 500);
         p.AddRectangle(0, 0, 1000, 1000);
         p.EndViewport();
         p.AddRectangle(0, 0, 1, 1);
       },
       "\n61.0 407.0 306.0 306.0 re\nS\n\n0.0 792.0 0.0 0.0 re\nS\n"},
      {"first colour black",
       [](PageItemList& p) {
         // Black is what a page starts with, so setting it first writes no colour operator.
         p.SetColour(0);
         p.AddFilledRectangle(0, 0, 1, 1);
       },
       "\n0.0 792.0 0.0 0.0 re\nf\n"},
      {"fill colour",
       [](PageItemList& p) {
         // The colour word has red in its low byte. 0x18C000 is therefore red 0, green 0xC0 / 255
         // = 0.753 and blue 0x18 / 255 = 0.094.
         p.SetColour(0x18C000);
         p.AddFilledRectangle(0, 0, 1, 1);
       },
       "\n0.0 792.0 0.0 0.0 re\n/DeviceRGB cs\n0.000 0.753 0.094 scn\nf\n"},
      {"stroke colour",
       [](PageItemList& p) {
         // Lines and outlines take the stroking operators CS and SCN where fills take cs and scn.
         // Going back to black after another colour has to be written out, unlike black at the
         // start.
         p.SetColour(0x0000C0);
         p.AddLine(0, 0, 0, 0);
         p.SetColour(0);
         p.AddRectangle(0, 0, 0, 0);
       },
       "0 792 m\n0 792 l\n/DeviceRGB CS\n0.753 0.000 0.000 SCN\nS\n\n0.0 792.0 0.0 0.0 re\n/DeviceRGB CS\n0.000 0.000 "
       "0.000 SCN\nS\n"},
  };
  for (const auto& c : cases) {
    // Each case has its own list and its own document, so no font, colour or viewport carries over
    // to the next one.
    PageItemList page;
    c.add(page);
    EXPECT_EQ(Content(page), std::string("q\n0.5 w\n") + c.content + "Q") << c.what;
  }
}

TEST(PdfDocument, CentredAndRightTextsArePlacedByTheirWidth) {
  // The box is 306 points wide, so the centred text starts at (306 - 11) / 2 = 147 and the right
  // one at 306 - 11 = 295. All three share the height 792 - 15 = 777, which leaves x as the only
  // difference to search for.
  PageItemList page;
  // "Hi" in Helvetica at 12 points: H 722, i 222 thousandths, 11 points wide.
  page.AddText(L"Hi", 0, 0, 500, 20, kPageAlignCentre);
  page.AddText(L"Hi", 0, 0, 500, 20, kPageAlignRight);
  page.AddText(L"Hi", 0, 0, 500, 20, kPageAlignLeft);
  const std::string content = Content(page);
  EXPECT_NE(content.find("BT\n147 777 Td"), std::string::npos) << content;
  EXPECT_NE(content.find("BT\n295 777 Td"), std::string::npos) << content;
  EXPECT_NE(content.find("BT\n0 777 Td"), std::string::npos) << content;
}

TEST(PdfDocument, ThreePagesWithImages) {
  Pdf pdf;
  ASSERT_TRUE(pdf.doc.Begin(3));
  PageItemList page;
  page.AddImage(L"rgb.png", 0, 0, 100, 100);
  page.AddText(L"First", 50, 50, 900, 20);
  ASSERT_TRUE(pdf.doc.WritePage(page));
  // The one list is refilled for the next page. The first page's text must still be in the file at
  // the end, so the document may not depend on the list after WritePage returns.
  page.Clear();
  page.AddText(L"Second", 50, 50, 900, 20);
  ASSERT_TRUE(pdf.doc.WritePage(page));
  page.Clear();
  page.AddImage(L"grey.png", 0, 0, 100, 100);
  page.AddImage(L"unreadable.png", 0, 0, 100, 100);
  ASSERT_TRUE(pdf.doc.WritePage(page));
  ASSERT_TRUE(pdf.doc.Finish());
  const std::string& file = pdf.sink.bytes;
  // Page objects lie 7 numbers apart and the last is 26, so images are numbered from 27 on.
  EXPECT_NE(file.find("/Kids [12 0 R 19 0 R 26 0 R]"), std::string::npos);
  // Each page lists only its own images; the first image is object 27.
  EXPECT_NE(file.find("/XObject << /I1 27 0 R \n>>"), std::string::npos);
  // The unreadable picture still gets a name and an object of its own, a form instead of an image,
  // so that the reference on the page leads somewhere.
  EXPECT_NE(file.find("/XObject << /I2 28 0 R /I3 29 0 R \n>>"), std::string::npos);
  EXPECT_NE(file.find("27 0 obj\n<< /ColorSpace /DeviceRGB"), std::string::npos);
  EXPECT_NE(file.find("28 0 obj\n<< /ColorSpace /DeviceGray"), std::string::npos);
  EXPECT_NE(file.find("29 0 obj\n<< /Type /XObject\n/Subtype /Form"), std::string::npos);
  const auto& offsets = pdf.doc.Offsets();
  ASSERT_EQ(offsets.size(), 29u);
  // Entry n holds the byte offset of object n + 1. The compared length is the digits of the number
  // plus the 6 characters of " 0 obj".
  for (size_t n = 0; n < offsets.size(); ++n) {
    EXPECT_EQ(file.compare(static_cast<size_t>(offsets[n]), std::to_string(n + 1).size() + 6,
                           std::to_string(n + 1) + " 0 obj"),
              0)
        << n + 1;
  }
  // The xref lines are the same offsets.
  const size_t xref = file.rfind("xref\n0 30\n0000000000 65535 f \n");
  ASSERT_NE(xref, std::string::npos);
  char line[32];
  std::snprintf(line, sizeof line, "%010ld 00000 n \n", offsets[11]);
  // The searched heading is 30 bytes: 5 for "xref", 5 for "0 30" and 20 for the free entry 0, line
  // ends included. Entries are 20 bytes each, so the one for object 12 starts 11 * 20 bytes
  // further on.
  EXPECT_EQ(file.compare(xref + 30 + 11 * 20, 20, line), 0);
  EXPECT_EQ(file.substr(file.size() - 6), "%%EOF\n");

#ifndef _WIN32  // the checking tools are host programs; results_win_tests' runner checks the Windows build's files
  const std::string path = SaveTemp(file, "three.pdf");
  EXPECT_NE(Shell("qpdf --check " + path + " 2>&1").find("No syntax or stream encoding errors"), std::string::npos);
  const std::string text = Shell("pdftotext " + path + " - 2>&1");
  EXPECT_NE(text.find("First"), std::string::npos) << text;
  EXPECT_NE(text.find("Second"), std::string::npos) << text;
#endif
}

TEST(PdfDocument, NonLatinPagesUseTheEmbeddedSubset) {
  Pdf pdf;
  ASSERT_TRUE(pdf.doc.Begin(2));
  PageItemList page;
  page.SetFont(2, 140);
  page.AddText(L"\u0141\u00f3d\u017a", 50, 50, 900, 30);
  page.AddText(L"\u03a9\u03bc\u03ad\u03b3\u03b1 \u20ac", 50, 100, 900, 30, kPageAlignCentre);
  ASSERT_TRUE(pdf.doc.WritePage(page));
  // Characters get one-byte codes from hex 21 on as they first appear, so the first text's four
  // letters are 21 to 24. The whole text goes through the embedded font, including the plain d,
  // and the size 140 is written as 14.0.
  EXPECT_NE(pdf.doc.PageContent().find("/F3 14.0 Tf\n[<21222324>] TJ"), std::string::npos) << pdf.doc.PageContent();
  page.Clear();
  page.AddText(L"Plain", 50, 50, 900, 30);
  ASSERT_TRUE(pdf.doc.WritePage(page));
  ASSERT_TRUE(pdf.doc.Finish());
#ifndef _WIN32  // the checking tools are host programs; results_win_tests' runner checks the Windows build's files
  const std::string path = SaveTemp(pdf.sink.bytes, "subset.pdf");
  EXPECT_NE(Shell("qpdf --check " + path + " 2>&1").find("No syntax or stream encoding errors"), std::string::npos);
  const std::string text = Shell("pdftotext " + path + " - 2>&1");
  // The literal is split before the d because a hex escape takes in all hex digits that follow it,
  // and "\xb3d" would be read as one character. Finding the real letters proves that the file maps
  // its codes back to Unicode, since the codes alone do not say which letters they stand for.
  EXPECT_NE(text.find("\xc5\x81\xc3\xb3"
                      "d\xc5\xba"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1 \xe2\x82\xac"), std::string::npos) << text;
  EXPECT_NE(text.find("Plain"), std::string::npos) << text;
  const std::string fonts = Shell("pdffonts " + path + " 2>&1");
  EXPECT_NE(fonts.find("001001-DejaVuSans"), std::string::npos) << fonts;
#endif
}

TEST(PdfDocument, BeyondTheCodesTextsBecomePictures) {
  Pdf pdf;
  ASSERT_TRUE(pdf.doc.Begin(1));
  PageItemList page;
  std::wstring many;
  // Makes 230 different characters. The first text uses 100 of them, and the other 130 would bring
  // the total past the codes there are.
  for (wchar_t c = 0x400; c < 0x400 + 230; ++c) many += c;
  page.AddText(many.substr(0, 100).c_str(), 0, 0, 1000, 20);
  page.AddText(many.substr(100).c_str(), 0, 100, 1000, 20);
  ASSERT_TRUE(pdf.doc.WritePage(page));
  // The first text is coded; the second holds characters beyond the 224th and is a picture.
  EXPECT_NE(pdf.doc.PageContent().find("/F3 "), std::string::npos);
  EXPECT_NE(pdf.doc.PageContent().find("/I1 Do"), std::string::npos);
  // One call means that the coded text never went to the renderer and that the second was rendered
  // as one picture, not split into a coded part and a rest.
  EXPECT_EQ(pdf.pictures.rendered, 1);
  ASSERT_TRUE(pdf.doc.Finish());
  const std::string path = SaveTemp(pdf.sink.bytes, "many.pdf");
#ifndef _WIN32
  EXPECT_NE(Shell("qpdf --check " + path + " 2>&1").find("No syntax or stream encoding errors"), std::string::npos);
#endif
}

TEST(PdfDocument, TextAsPictures) {
  Pdf pdf(DejaVu(), true);
  ASSERT_TRUE(pdf.doc.Begin(1));
  PageItemList page;
  page.AddText(L"Zdj\u0119cie", 0, 0, 500, 20);
  page.AddText(L"", 0, 0, 500, 20);
  ASSERT_TRUE(pdf.doc.WritePage(page));
  // The 10 by 5 picture is drawn one point to a pixel, at 792 - 15 = 777. Its inner q and Q keep
  // the cm matrix from moving later items. The empty text leaves no operator behind.
  EXPECT_EQ(pdf.doc.PageContent(), "q\n0.5 w\n\nq\n10.0 0 0 5.0 0.0 777.0 cm\n/I1 Do\nQ\nQ");
  EXPECT_TRUE(pdf.doc.Finish());
}

TEST(PdfDocument, Failures) {
  const std::vector<uint8_t> none;
  PageItemList latin;
  latin.AddText(L"Latin only", 0, 0, 500, 20);
  PageItemList greek;
  greek.AddText(L"\u03a9", 0, 0, 500, 20);
  {
    // Without the font a Latin page still makes a whole file (an empty font stream)...
    Pdf pdf(none);
    ASSERT_TRUE(pdf.doc.Begin(1));
    ASSERT_TRUE(pdf.doc.WritePage(latin));
    ASSERT_TRUE(pdf.doc.Finish());
    const std::string path = SaveTemp(pdf.sink.bytes, "nofont.pdf");
#ifndef _WIN32
    EXPECT_NE(Shell("qpdf --check " + path + " 2>&1").find("No syntax or stream encoding errors"), std::string::npos);
#endif
  }
  {
    // ...a page that needs it fails the save.
    Pdf pdf(none);
    ASSERT_TRUE(pdf.doc.Begin(1));
    EXPECT_FALSE(pdf.doc.WritePage(greek));
    // Finish must answer false after a failed page, so a caller that looks only at the last result
    // still learns of it.
    EXPECT_FALSE(pdf.doc.Finish());
  }
  {
    // A page beyond the count, and a finish after fewer pages.
    Pdf more;
    ASSERT_TRUE(more.doc.Begin(1));
    ASSERT_TRUE(more.doc.WritePage(latin));
    // Begin was told one page, so the second is refused, and the refusal also fails the Finish
    // that follows.
    EXPECT_FALSE(more.doc.WritePage(latin));
    EXPECT_FALSE(more.doc.Finish());
    Pdf fewer;
    ASSERT_TRUE(fewer.doc.Begin(2));
    ASSERT_TRUE(fewer.doc.WritePage(latin));
    EXPECT_FALSE(fewer.doc.Finish());
    // The missing page is noticed before the cross-reference table is written, so the bytes cannot
    // pass for a complete file.
    EXPECT_EQ(fewer.sink.bytes.find("xref"), std::string::npos);
  }
  for (const size_t failAt : {size_t{5}, size_t{900}, size_t{3000}}) {
    // A sink that fails mid-file: the failure reaches the caller, whatever step it hit.
    Pdf pdf(DejaVu(), false, failAt);
    PageItemList page;
    page.AddImage(L"rgb.png", 0, 0, 10, 10);
    page.AddText(L"\u03a9", 0, 0, 500, 20);
    // The && stops at the first step that answers false. The image and the Greek letter bring in a
    // picture object and the embedded font, and the file has to grow past 3000 bytes for the
    // largest limit to be met.
    const bool whole = pdf.doc.Begin(1) && pdf.doc.WritePage(page) && pdf.doc.Finish();
    EXPECT_FALSE(whole) << failAt;
  }
}

}  // namespace
