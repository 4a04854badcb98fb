// CPdfDocument: page lists written as a PDF 1.3 file in one pass. Every page has seven objects
// (its subset font's dictionary, file, descriptor, widths and ToUnicode map, its content and the
// page itself), so the page tree written first can name pages that come later; the images follow
// the pages. Texts of characters 32 to 255 are set in Helvetica, a page with others in the page's
// subset of DejaVu Sans.
//
//   FilePdfSink sink(file);
//   CPdfDocument pdf(sink, pictures, &fontBytes, false);
//   pdf.Begin(2); pdf.WritePage(first); pdf.WritePage(second); pdf.Finish();
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/cstring.h"
#include "results/font_subset.h"
#include "results/page_items.h"
#include "results/report_output.h"

// Where the file's bytes go; false once a write failed.
class PdfSink {
 public:
  virtual ~PdfSink() = default;
  virtual bool Write(const void* data, size_t length) = 0;
};

class FilePdfSink : public PdfSink {
 public:
  explicit FilePdfSink(FILE* file) : m_file(file) {}
  bool Write(const void* data, size_t length) override {
    return length == 0 || std::fwrite(data, 1, length, m_file) == length;
  }

 private:
  FILE* m_file;
};

// An image's pixels, rows from top to bottom: 3 components (red, green, blue) or 1 (grey).
struct PdfPixels {
  int width = 0;
  int height = 0;
  int components = 0;
  std::vector<uint8_t> bytes;
};

// Image decoding and text pictures (GDI+ in the program).
class PdfPictures {
 public:
  virtual ~PdfPictures() = default;
  // The picture file's pixels; false when it cannot be read.
  virtual bool LoadPicture(const CString& path, PdfPixels& out) = 0;
  // The text in black on white at size (tenths of a point), one pixel a point.
  virtual bool RenderText(const CString& text, int size, PdfPixels& out) = 0;
};

class COutputList {
 public:
  void Append(const void* data, size_t length);
  size_t Total() const { return m_bytes.size(); }
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};

struct CPdfImage {
  CString path;           // the picture file, or
  PdfPixels textPicture;  // a text drawn as a picture
  bool isText = false;
};

class CPdfDocument : public PageOutput {
 public:
  static constexpr int kPageWidth = 612;
  static constexpr int kPageHeight = 792;

  // font: the bytes of the install folder's "Fonts\DejaVuSans.ttf", empty when it is missing.
  // textAsImages: every text drawn as a picture (the language "plk"). sequence: the document's
  // number, which with the page number names each page's subset font.
  CPdfDocument(PdfSink& sink, PdfPictures& pictures, const std::vector<uint8_t>& font, bool textAsImages,
               unsigned sequence = 1);

  // Writes the header and objects 1 to 5; the count binds the pages written.
  bool Begin(int pages) override;
  // False for a page beyond the count, a write that failed, or a page that needs the subset
  // font when there is none.
  bool WritePage(const PageItemList& page) override;
  // The images, the cross-reference table and the trailer; false after fewer pages than Begin's
  // count or any failure.
  bool Finish() override;

  void DrawItem(const PageItem& item);
  std::string EncodeText(const CString& text) const;
  static std::string EllipsePath(int cx, int cy, int a, int b);
  static bool Deflate(const uint8_t* data, size_t length, COutputList& out);
  // The text's width in points at the current font.
  int TextWidth(const CString& text) const;

  const std::string& PageContent() const { return m_content; }
  const std::vector<long>& Offsets() const { return m_offsets; }

 private:
  bool Put(const std::string& text);
  bool Put(const void* data, size_t length);
  int WriteObject(const std::string& body);
  int WriteStreamObject(const std::string& stream);
  int WriteBinaryStreamObject(const uint8_t* data, size_t length);
  int WriteObjectWithList(const std::string& dictionary, const COutputList& list);
  bool WriteImage(CPdfImage& image);
  void Box(const PageItem& item, int& x, int& yb, int& wp, int& hp) const;
  std::string ColourPrefix(int kind) const;
  void DrawText(const PageItem& item, int x, int yb, int wp);
  void DrawTextPicture(const CString& text, int x, int yb);
  bool Fail() {
    m_failed = true;
    return false;
  }

  PdfSink& m_sink;
  PdfPictures& m_pictures;
  const std::vector<uint8_t>& m_font;
  bool m_textAsImages;
  unsigned m_sequence;
  long m_written = 0;
  bool m_failed = false;
  std::vector<long> m_offsets;
  int m_pageCount = 0;
  int m_pagesWritten = 0;
  int m_viewportX = 0, m_viewportY = 0, m_viewportW = -1, m_viewportH = -1;
  std::string m_content;
  int m_fontWeight = 1;
  int m_fontSize = 120;
  bool m_subsetInUse = false;
  FontSubsetter m_subsetter;
  int m_colour = 0;
  bool m_colourSet = false;
  int m_firstImage = 0;
  std::vector<char16_t> m_characters;
  int m_otherCharacters = 0;
  std::vector<std::unique_ptr<CPdfImage>> m_images;
};
