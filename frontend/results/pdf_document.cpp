/*
 * Writes a PDF straight to a sink, object by object, from lists of page items. Begin must come
 * first with the page count, then one WritePage for each page, then Finish, which adds the
 * pictures and the cross-reference table. Objects refer to others not yet written, so their
 * numbers are worked out beforehand: five fixed ones, seven for each page, then one for each
 * image. Put counts the bytes written, from which the table's offsets come, and writes nothing
 * more once m_failed is set.
 */
#include "results/pdf_document.h"

#include <zlib.h>

#include <algorithm>
#include <cstdarg>

namespace {

#include "results/helvetica_widths.inc"

// Codes 32 to 255 are the 224 a one-byte page font offers here. Width tables start at code 32, and
// the /FirstChar and /LastChar written out in WritePage must agree with these two.
constexpr int kFirstCode = 32;
constexpr int kLastCode = 255;

// The result is cut at 511 characters, so text of open length, such as streams and the list of
// pages, is joined on outside the call. A formatting error gives an empty string.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return std::string(buffer, n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof buffer - 1));
}

// A UTF-16 code unit (always, where wchar_t has 16 bits).
template <typename Unit>
bool InBasicPlane(Unit unit) {
  if constexpr (sizeof(Unit) == 2) {
    return true;
  } else {
    return static_cast<uint32_t>(unit) <= 0xFFFFu;
  }
}

// The kinds whose text is drawn: their characters make the page's character list.
bool IsText(int kind) { return kind == kPageText || kind == kPageTextBox; }

const char kToUnicodeHead[] =
    "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo <<\n/Registry (Adobe)\n"
    "/Ordering (UCS)\n/Supplement 0\n>> def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
    "1 begincodespacerange\n<00><ff>\nendcodespacerange\n";
const char kToUnicodeTail[] = "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";

}  // namespace

void COutputList::Append(const void* data, size_t length) {
  const auto* p = static_cast<const uint8_t*>(data);
  m_bytes.insert(m_bytes.end(), p, p + length);
}

CPdfDocument::CPdfDocument(PdfSink& sink, PdfPictures& pictures, const std::vector<uint8_t>& font, bool textAsImages,
                           unsigned sequence)
    : m_sink(sink), m_pictures(pictures), m_font(font), m_textAsImages(textAsImages), m_sequence(sequence) {}

bool CPdfDocument::Put(const void* data, size_t length) {
  if (m_failed) return false;
  if (!m_sink.Write(data, length)) return Fail();
  // Counted after a successful write, so m_written is the offset at which the next byte goes.
  m_written += static_cast<long>(length);
  return true;
}

bool CPdfDocument::Put(const std::string& text) { return Put(text.data(), text.size()); }

// The offset is noted before the object's first byte, and the number is the count of offsets so
// far, from 1. Numbers thus follow the order of the calls: an added, dropped or moved object
// breaks the references that WritePage and Begin work out in advance.
int CPdfDocument::WriteObject(const std::string& body) {
  m_offsets.push_back(m_written);
  const int number = static_cast<int>(m_offsets.size());
  Put(Printf("%d 0 obj\n", number));
  Put(body);
  Put("\nendobj\n");
  return number;
}

int CPdfDocument::WriteStreamObject(const std::string& stream) {
  // The length covers the stream alone, without the line break before "endstream".
  return WriteObject(Printf("<< /Length %d\n>>\nstream\n", static_cast<int>(stream.size())) + stream + "\nendstream");
}

int CPdfDocument::WriteBinaryStreamObject(const uint8_t* data, size_t length) {
  m_offsets.push_back(m_written);
  const int number = static_cast<int>(m_offsets.size());
  Put(Printf("%d 0 obj\n<< /Length %d\n>>\nstream\n", number, static_cast<int>(length)));
  Put(data, length);
  Put("\nendstream\n\nendobj\n");
  return number;
}

// The list brings its own "stream" and "endstream" lines, so the dictionary must already hold the
// right /Length.
int CPdfDocument::WriteObjectWithList(const std::string& dictionary, const COutputList& list) {
  m_offsets.push_back(m_written);
  const int number = static_cast<int>(m_offsets.size());
  Put(Printf("%d 0 obj\n", number));
  Put(dictionary);
  Put(list.Bytes().data(), list.Total());
  Put("\nendobj\n");
  return number;
}

bool CPdfDocument::Begin(int pages) {
  if (pages < 1 || m_pageCount != 0) return Fail();
  m_pageCount = pages;
  // The comment of four high bytes marks the file as binary for programs that would otherwise
  // treat it as text.
  Put("%PDF-1.3\n%\xFF\xFF\xFF\xFF\n");
  WriteObject("<< /Creator (Velkora)\n/Producer (Velkora)\n>>");
  WriteObject("<< /Pages 3 0 R\n/Type /Catalog\n>>");
  std::string kids;
  // Each page takes seven objects from number 6 on and its page object comes last: two pages have
  // theirs at 12 and 19, and the first image follows at 20.
  for (int p = 0; p < pages; ++p) kids += Printf(p == 0 ? "%d 0 R" : " %d 0 R", 12 + 7 * p);
  WriteObject(Printf("<< /Count %d\n/Kids [", pages) + kids + "]\n/Type /Pages\n>>");
  WriteObject("<< /Subtype /Type1\n/BaseFont /Helvetica\n/Type /Font\n/Encoding /WinAnsiEncoding\n>>");
  WriteObject("<< /Subtype /Type1\n/BaseFont /Helvetica-Bold\n/Type /Font\n/Encoding /WinAnsiEncoding\n>>");
  m_firstImage = 7 * pages + 6;
  return !m_failed;
}

// Writes the page's seven objects in a fixed order: font, font file, descriptor, widths, ToUnicode
// map, content, page. The characters are gathered before anything is drawn, because the choice of
// font and the codes hold for the whole page.
bool CPdfDocument::WritePage(const PageItemList& page) {
  if (m_failed || m_pageCount == 0 || m_pagesWritten >= m_pageCount) return Fail();
  ++m_pagesWritten;
  // A new content stream starts in black, so the colour state starts over with it. The font and
  // viewport keep the values they had.
  m_colour = 0;
  m_colourSet = false;
  m_characters.assign(1, u' ');
  m_otherCharacters = 0;
  if (!m_textAsImages) {
    for (const PageItem& item : page.Items()) {
      if (!IsText(item.kind)) continue;
      for (const wchar_t unit : item.text.View()) {
        const auto c = static_cast<char16_t>(unit);
        if (std::find(m_characters.begin(), m_characters.end(), c) != m_characters.end()) continue;
        // One character outside 32 to 255 is enough to set all the page's coded text in the subset
        // font. Characters past the list's limit are not added, and DrawText draws texts without
        // usable codes as pictures.
        if (unit < 32 || unit > 255) ++m_otherCharacters;
        if (m_characters.size() < static_cast<size_t>(FontSubsetter::kMaxCharacters)) m_characters.push_back(c);
      }
    }
  }
  m_subsetInUse = m_otherCharacters > 0;
  m_subsetter.Reset();
  if (m_subsetInUse) {
    for (const char16_t c : m_characters) m_subsetter.AddCharacter(c);
  }
  std::vector<uint8_t> subset;
  // A page that does not set its text in the subset still names it: an empty font file will do.
  if (!SubsetFont(m_font, m_subsetter, subset) && m_subsetInUse) return Fail();

  // The font's number: 6 on the first page, 13 on the second. The references below count on from
  // it.
  const int first = 7 * m_pagesWritten - 1;
  // The prefix joins the sequence and the page number, so the subsets of different pages get
  // different names: sequence 5, page 1 gives 005001. Page numbers above 4095 run into the
  // sequence's bits.
  const std::string name =
      Printf("%06x-DejaVuSans", ((m_sequence << 12) + static_cast<unsigned>(m_pagesWritten)) & 0xFFFFFFu);
  WriteObject(
      Printf("<< /Type /Font\n/BaseFont /%s\n/Subtype /TrueType\n/FontDescriptor %d 0 R\n/FirstChar 32\n"
             "/LastChar 255\n /Widths %d 0 R\n /ToUnicode %d 0 R\n>>",
             name.c_str(), first + 2, first + 3, first + 4));
  WriteBinaryStreamObject(subset.data(), subset.size());
  WriteObject(
      Printf("<< /Type /FontDescriptor\n/FontName /%s\n/FontFile2 %d 0 R\n/FontBBox [-1020 -462 1793 1232]\n"
             "/Flags 4\n/StemV 0\n/ItalicAngle 0.0\n/Ascent %d\n/Descent %d\n/CapHeight %d\n/XHeight 0\n>>",
             name.c_str(), first + 1, 759, -240, 759));
  std::string widths;
  m_subsetter.WidthsArray(widths, kFirstCode, kLastCode);
  WriteObject(widths);
  std::string cmap = kToUnicodeHead;
  m_subsetter.ToUnicodeEntries(cmap, kFirstCode);
  WriteStreamObject(cmap + kToUnicodeTail);

  // Images are numbered through the whole document, and those added while drawing this page are
  // the ones its resources must name. Their objects come later, in Finish: with two pages /I1 is
  // object 20.
  const size_t imagesBefore = m_images.size();
  m_content = "q\n0.5 w\n";
  for (const PageItem& item : page.Items()) DrawItem(item);
  m_content += "Q";
  const int content = WriteStreamObject(m_content);

  std::string images;
  if (m_images.size() > imagesBefore) {
    images = "/XObject << ";
    for (size_t k = imagesBefore + 1; k <= m_images.size(); ++k) {
      images += Printf("/I%d %d 0 R ", static_cast<int>(k), m_firstImage - 1 + static_cast<int>(k));
    }
    images += "\n>>\n";
  }
  WriteObject(
      Printf("<< /Parent 3 0 R\n/Resources << /ProcSet [/PDF /Text /ImageB /ImageC /ImageI]\n"
             "/Font << /F1 4 0 R /F2 5 0 R /F3 %d 0 R >>\n",
             first) +
      images +
      Printf(">>\n/Contents %d 0 R\n/MediaBox [0 0 %d.0 %d.0]\n/Type /Page\n>>", content, kPageWidth, kPageHeight));
  return !m_failed;
}

// Turns thousandths from the top left into points from the bottom left, yb being the lower edge.
// On a page 800 high, y 100 and h 50 give hp 40 and yb 800 - 80 - 40 = 680. In a viewport both
// directions scale by the page's smaller side, so equal sizes in the viewport stay square.
void CPdfDocument::Box(const PageItem& item, int& x, int& yb, int& wp, int& hp) const {
  if (m_viewportW > 0 && m_viewportH > 0) {
    const int m = std::min(kPageWidth, kPageHeight);
    const int sw = m_viewportW * m / 1000;
    const int sh = m_viewportH * m / 1000;
    x = m_viewportX + sw * item.x / 1000;
    wp = sw * item.w / 1000;
    hp = sh * item.h / 1000;
    yb = kPageHeight - sh * item.y / 1000 - m_viewportY - hp;
    return;
  }
  x = kPageWidth * item.x / 1000;
  wp = kPageWidth * item.w / 1000;
  hp = kPageHeight * item.h / 1000;
  yb = kPageHeight - kPageHeight * item.y / 1000 - hp;
}

// Empty until a colour item has changed the initial black. The lowest byte is red, so 0x18C000
// becomes 0.000 0.753 0.094. Lower-case operators set the fill colour, upper-case ones the stroke
// colour.
std::string CPdfDocument::ColourPrefix(int kind) const {
  if (!m_colourSet) return std::string();
  const bool fill = kind == kPageText || kind == kPageTextBox || kind == kPageFilledRectangle ||
                    kind == kPageFilledEllipse || kind == kPageFilledCircle;
  return Printf("/DeviceRGB %s\n%0.3f %0.3f %0.3f %s\n", fill ? "cs" : "CS", (m_colour & 0xFF) / 255.0,
                ((m_colour >> 8) & 0xFF) / 255.0, ((m_colour >> 16) & 0xFF) / 255.0, fill ? "scn" : "SCN");
}

// Two hex digits stand for one code, so "A" without the subset gives 41. Codes must fit a byte:
// without the subset the page has no character above 255, and with it DrawText checks them first.
std::string CPdfDocument::EncodeText(const CString& text) const {
  std::string out;
  for (const wchar_t unit : text.View()) {
    const int code =
        m_subsetInUse ? m_subsetter.CodeOf(static_cast<char16_t>(unit), kFirstCode) : static_cast<int>(unit);
    out += Printf("%02X", static_cast<unsigned>(code));
  }
  return out;
}

int CPdfDocument::TextWidth(const CString& text) const {
  long thousandths = 0;
  for (const wchar_t unit : text.View()) {
    if (m_subsetInUse) {
      thousandths += m_subsetter.Width(m_subsetter.CodeOf(static_cast<char16_t>(unit), kFirstCode), kFirstCode);
    } else if (unit >= kFirstCode && unit <= kLastCode) {
      const short* widths = m_fontWeight == 1 ? kHelveticaWidths : kHelveticaBoldWidths;
      thousandths += widths[unit - kFirstCode];
    }
  }
  // Widths are thousandths of the font size and the size is in tenths of a point, hence 10000: a
  // sum of 2000 at size 120 gives 24 points.
  return static_cast<int>(thousandths * m_fontSize / 10000);
}

std::string CPdfDocument::EllipsePath(int cx, int cy, int a, int b) {
  // Two curves, right and left, make the outline from the full width a and height b. A curve's
  // middle lies at three quarters of its control points' distance, so k = 2a/3 brings it to a/2:
  // with a 60, k is 40 and the edge is at 30.
  const int k = 2 * a / 3;
  const int half = b / 2;
  std::string out = "\n" + Printf("%d.0 %d.0 m\n", cx, cy - half);
  out += Printf("%d.0 %d.0 %d.0 %d.0 %d.0 %d.0 c\n", cx + k, cy - half, cx + k, cy + half, cx, cy + half);
  out += Printf("%d.0 %d.0 %d.0 %d.0 %d.0 %d.0 c\n", cx - k, cy + half, cx - k, cy - half, cx, cy - half);
  out += Printf("%d.0 %d.0 m\n", cx, cy);
  return out;
}

void CPdfDocument::DrawTextPicture(const CString& text, int x, int yb) {
  auto image = std::make_unique<CPdfImage>();
  image->isText = true;
  // A text that can't be rendered is left out and takes no image number.
  if (!m_pictures.RenderText(text, m_fontSize, image->textPicture)) return;
  const int width = image->textPicture.width;
  const int height = image->textPicture.height;
  m_images.push_back(std::move(image));
  m_content +=
      Printf("\nq\n%d.0 0 0 %d.0 %d.0 %d.0 cm\n/I%d Do\nQ\n", width, height, x, yb, static_cast<int>(m_images.size()));
}

void CPdfDocument::DrawText(const PageItem& item, int x, int yb, int wp) {
  if (item.text.IsEmpty()) return;
  bool coded = true;
  if (m_subsetInUse) {
    for (const wchar_t unit : item.text.View()) {
      const int code = m_subsetter.CodeOf(static_cast<char16_t>(unit), kFirstCode);
      // CodeOf gets 16 bits, so where wchar_t is wider 0x1F600 would be looked up as 0xF600;
      // InBasicPlane keeps such a character from being drawn as another.
      coded = coded && code != 0 && code <= kLastCode && InBasicPlane(unit);
    }
  }
  // Characters beyond the font's 224 codes, or a language whose texts are pictures.
  if (m_textAsImages || !coded) {
    DrawTextPicture(item.text, x, yb);
    return;
  }
  if (item.value == kPageAlignCentre || item.value == kPageAlignRight) {
    const int width = TextWidth(item.text);
    // In a box 100 wide a text of 24 moves by 38 when centred and by 76 when set right. A text
    // wider than its box starts left of it.
    x += item.value == kPageAlignCentre ? (wp - width) / 2 : wp - width;
  }
  m_content += ColourPrefix(item.kind) +
               Printf("BT\n%d %d Td\n/F%d %0.1f Tf\n[<", x, yb, m_subsetInUse ? 3 : (m_fontWeight == 1 ? 1 : 2),
                      m_fontSize / 10.0) +
               EncodeText(item.text) + ">] TJ\nET\n";
}

void CPdfDocument::DrawItem(const PageItem& item) {
  int x = 0;
  int yb = 0;
  int wp = 0;
  int hp = 0;
  Box(item, x, yb, wp, hp);
  switch (item.kind) {
    case kPageFont:
      m_fontWeight = item.value;
      m_fontSize = item.size;
      break;
    case kPageColour:
      // A first item asking for black changes nothing and leaves the prefix empty. After another
      // colour, black has to be written out, since the content stream keeps the last colour set.
      if (item.value != m_colour) {
        m_colour = item.value;
        m_colourSet = true;
      }
      break;
    case kPageBeginViewport:
      m_viewportX = x;
      // Measured from the page's top, not taken from yb, because Box subtracts it from the page
      // height itself.
      m_viewportY = kPageHeight * item.y / 1000;
      m_viewportW = item.w;
      m_viewportH = item.h;
      break;
    case kPageEndViewport:
      m_viewportX = m_viewportY = 0;
      // Sizes not above 0 send Box back to the whole page.
      m_viewportW = m_viewportH = -1;
      break;
    case kPageRectangle:
    case kPageBox:
    case kPageFrame:
      m_content += Printf("\n%d.0 %d.0 %d.0 %d.0 re\n", x, yb, wp, hp) + ColourPrefix(item.kind) + "S\n";
      break;
    case kPageTextBox:
      m_content += Printf("\n%d %d %d %d re\n", x - 2, yb - 3, wp, hp) + ColourPrefix(item.kind) + "S\n";
      DrawText(item, x, yb, wp);
      break;
    case kPageText:
      DrawText(item, x, yb, wp);
      break;
    case kPageLine:
      // The line starts at yb + hp, the item's own y, and ends at yb. This holds for a negative h
      // too, which makes it rise, as in a score mark's cross.
      m_content += Printf("%d %d m\n%d %d l\n", x, yb + hp, x + wp, yb) + ColourPrefix(item.kind) + "S\n";
      break;
    case kPageFilledRectangle:
      m_content += Printf("\n%d.0 %d.0 %d.0 %d.0 re\n", x, yb, wp, hp) + ColourPrefix(item.kind) + "f\n";
      break;
    case kPageImage: {
      auto image = std::make_unique<CPdfImage>();
      // The path is kept and the picture is loaded in Finish, since image objects must follow
      // those of the last page. A missing picture still takes its number here.
      image->path = item.text;
      m_images.push_back(std::move(image));
      m_content +=
          Printf("\nq\n%d.0 0 0 %d.0 %d.0 %d.0 cm\n/I%d Do\nQ\n", wp, hp, x, yb, static_cast<int>(m_images.size()));
      break;
    }
    case kPageEllipse:
    case kPageFilledEllipse:
      // For these kinds yb + hp is the centre, and the radii are doubled because EllipsePath takes
      // full width and height.
      m_content += EllipsePath(x, yb + hp, 2 * wp, 2 * hp) + ColourPrefix(item.kind) +
                   (item.kind == kPageEllipse ? "S\n" : "f\n");
      break;
    case kPageCircle:
    case kPageFilledCircle:
      // The horizontal radius serves both directions, so the circle stays round though the page's
      // units differ across and down.
      m_content += EllipsePath(x, yb + hp, 2 * wp, 2 * wp) + ColourPrefix(item.kind) +
                   (item.kind == kPageCircle ? "S\n" : "f\n");
      break;
    default:
      break;
  }
}

bool CPdfDocument::Deflate(const uint8_t* data, size_t length, COutputList& out) {
  z_stream stream{};
  if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = static_cast<uInt>(length);
  uint8_t buffer[8192];
  int result = Z_OK;
  do {
    stream.next_out = buffer;
    stream.avail_out = sizeof buffer;
    result = deflate(&stream, Z_FINISH);
    out.Append(buffer, sizeof buffer - stream.avail_out);
  } while (result == Z_OK || (result == Z_BUF_ERROR && stream.avail_out == 0));
  deflateEnd(&stream);
  return result == Z_STREAM_END;
}

bool CPdfDocument::WriteImage(CPdfImage& image) {
  PdfPixels pixels;
  const bool read = image.isText ? true : m_pictures.LoadPicture(image.path, pixels);
  const PdfPixels& p = image.isText ? image.textPicture : pixels;
  const size_t expected =
      static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * static_cast<size_t>(p.components);
  // The byte count must match the dimensions exactly, as the dictionary below states them to the
  // reader. A picture that fails this doesn't fail the document.
  if (!read || p.width <= 0 || p.height <= 0 || (p.components != 1 && p.components != 3) ||
      p.bytes.size() != expected) {
    // Nothing drawn, as in print, and the numbering the pages rely on kept.
    WriteObject("<< /Type /XObject\n/Subtype /Form\n/BBox [0 0 1 1]\n/Length 0\n>>\nstream\n\nendstream");
    return !m_failed;
  }
  COutputList list;
  list.Append("stream\n", 7);
  if (!Deflate(p.bytes.data(), p.bytes.size(), list)) return Fail();
  list.Append("\nendstream\n", 11);
  // The 18 taken off /Length are the 7 bytes of "stream" and the 11 of "endstream" with their line
  // breaks, which the list holds around the compressed data.
  WriteObjectWithList(Printf("<< /ColorSpace %s\n/Type /XObject\n/Subtype /Image\n%s/Width %d\n/Height %d\n"
                             "/BitsPerComponent 8\n/Length %d\n>>\n",
                             p.components == 3 ? "/DeviceRGB" : "/DeviceGray", "/Filter /FlateDecode\n", p.width,
                             p.height, static_cast<int>(list.Total() - 18)),
                      list);
  return !m_failed;
}

bool CPdfDocument::Finish() {
  // Begin has already listed all the pages in the page tree, so the file can't be closed before
  // each one is written.
  if (m_failed || m_pageCount == 0 || m_pagesWritten != m_pageCount) return Fail();
  for (auto& image : m_images) {
    if (!WriteImage(*image)) return false;
    // Frees the picture as soon as it is written, so the pixels of text pictures don't all stay
    // until the end.
    image.reset();
  }
  const long xref = m_written;
  Put(Printf("xref\n0 %d\n0000000000 65535 f \n", static_cast<int>(m_offsets.size()) + 1));
  // Each entry must be exactly 20 bytes, which is why a space stands before the line break. The
  // entries follow object numbers from 1, after the free entry 0 that makes /Size one more than
  // the count of objects.
  for (const long offset : m_offsets) Put(Printf("%010ld 00000 n \n", offset));
  Put(Printf("trailer\n<< /Size %d\n/Root 2 0 R\n/Info 1 0 R\n>>\nstartxref\n%ld\n%%%%EOF\n",
             static_cast<int>(m_offsets.size()) + 1, xref));
  return !m_failed;
}
