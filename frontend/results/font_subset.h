// The TrueType subset a PDF page embeds: only the glyphs of the page's characters, renumbered so
// that the page's text uses one-byte codes. Character k of the list has code 32 + k and subset
// glyph k + 1 (a copy of .notdef when the font has no glyph for it, a copy of the shared glyph
// when an earlier character maps to the same one); the components of composite glyphs follow.
// The source font is read from memory and every read is checked against its size: a font that
// lacks a needed table, or whose tables or glyphs lie outside the file, gives no subset.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The characters of one subset and the advance widths of its glyphs.
class FontSubsetter {
 public:
  static constexpr int kMaxCharacters = 256;
  // Codes run from 32 to 255: the characters a one-byte font can name.
  static constexpr int kMaxCodedCharacters = 224;

  FontSubsetter() { Reset(); }
  void Reset();
  // Appends the character while the list holds fewer than 256.
  void AddCharacter(char16_t c);
  // first + the character's place in the list; 0 when it is not listed.
  int CodeOf(char16_t c, int first = 32) const;
  void SetAdvance(int glyph, int advance);
  int Advance(int glyph) const;
  void SetUnitsPerEm(int units) { m_unitsPerEm = units > 0 ? units : 1000; }
  int UnitsPerEm() const { return m_unitsPerEm; }
  int Count() const { return static_cast<int>(m_characters.size()); }
  char16_t Character(int k) const { return m_characters[static_cast<size_t>(k)]; }
  // The width of code's glyph in thousandths of the em; 600 for a code of no listed character.
  int Width(int code, int first = 32) const;
  // "[w32 w33 ... wlast]".
  void WidthsArray(std::string& out, int first, int last) const;
  // The ToUnicode lines of the listed characters, in blocks of at most 100.
  void ToUnicodeEntries(std::string& out, int first) const;

 private:
  std::vector<char16_t> m_characters;
  std::vector<int> m_advances;
  int m_unitsPerEm = 1000;
};

struct TrueTypeTable {
  uint32_t tag = 0;
  uint32_t checksum = 0;
  uint32_t offset = 0;
  uint32_t length = 0;
};

// Reads a TrueType font held in memory (the caller keeps the bytes alive while it is open).
class TrueTypeReader {
 public:
  struct Glyph {
    uint32_t source = 0;  // glyph index in the source font
    size_t offset = 0;    // of its data in the file
    size_t length = 0;
  };

  // Reads the offset table and the table directory; false for a file too short for them or a
  // table that lies outside it.
  bool Open(const uint8_t* data, size_t size);
  void Close();
  const TrueTypeTable* FindTable(const char* tag) const;
  // Reads the glyph locations (short or long form, as head says) for maxp's glyph count.
  bool ReadLoca(const TrueTypeTable& loca);
  // Starts the glyph list with .notdef, then one glyph per character of the subsetter.
  bool SelectGlyphs(const FontSubsetter& subsetter, const TrueTypeTable& cmap);
  bool ReadHorizontalMetrics();
  // Appends the components of glyph list entry index not yet listed; how many, or -1 for a
  // glyph whose component records run past its end.
  int AddComponents(size_t index);
  // The glyph's bytes, its component indices renumbered to their places in the list.
  bool ReadGlyph(size_t index, std::vector<uint8_t>& out) const;
  // The source's advance and left side bearing of a glyph (the last advance for glyphs beyond
  // the metrics).
  void Metric(uint32_t glyph, uint16_t& advance, uint16_t& bearing) const;

  const std::vector<Glyph>& Glyphs() const { return m_glyphs; }
  const std::vector<TrueTypeTable>& Tables() const { return m_tables; }
  const uint8_t* Data() const { return m_data; }
  uint32_t Version() const { return m_version; }
  uint32_t GlyphCount() const { return m_glyphCount; }
  const uint8_t* HorizontalHeader() const { return m_hhea; }

 private:
  bool Range(size_t offset, size_t length) const { return offset <= m_size && length <= m_size - offset; }
  uint16_t U16(size_t offset) const;
  uint32_t U32(size_t offset) const;
  bool GlyphAt(uint32_t source, Glyph& out) const;
  int PlaceOf(uint32_t source) const;
  uint32_t MapCharacter(char16_t c) const;

  const uint8_t* m_data = nullptr;
  size_t m_size = 0;
  uint32_t m_version = 0;
  std::vector<TrueTypeTable> m_tables;
  std::vector<uint32_t> m_loca;
  uint32_t m_glyphCount = 0;
  const uint8_t* m_hhea = nullptr;
  size_t m_hmtxOffset = 0;
  size_t m_hmtxLength = 0;
  uint32_t m_metricCount = 0;
  size_t m_cmap4 = 0;  // the format 4 subtable's offset, 0 when none
  std::vector<Glyph> m_glyphs;
};

// Writes the subset font file.
class TrueTypeSubsetWriter {
 public:
  // The subset of the subsetter's characters (at most the first 224) in out; false, out empty,
  // when the font lacks what the subset needs. Takes the font's units per em and the subset's
  // advances into the subsetter.
  static bool WriteSubset(FontSubsetter& subsetter, TrueTypeReader& reader, std::vector<uint8_t>& out);
  // The same into a file (the font checks read it).
  static bool WriteSubset(FontSubsetter& subsetter, TrueTypeReader& reader, const char* path);
};

// Opens the font bytes, subsets the subsetter's characters into out and closes the reader.
bool SubsetFont(const std::vector<uint8_t>& font, FontSubsetter& subsetter, std::vector<uint8_t>& out);
