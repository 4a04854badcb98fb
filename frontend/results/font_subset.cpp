/*
 * Cuts a TrueType font down to the glyphs of a character list and rebuilds it as a complete font
 * file. SubsetFont opens the source bytes; WriteSubset then has the reader load the glyph
 * locations, pick the characters' glyphs, find the metrics and add components before it writes any
 * table. The order matters, since glyph lookup needs the locations and the tables need the final
 * glyph count. The reader's glyph list is the shared numbering: an entry's position is its glyph
 * number in the subset, and component references, metrics, loca and cmap follow it. The subsetter
 * brings the characters in and takes units per em and advances back for its width methods.
 */
#include "results/font_subset.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/big_endian.h"

using vk::ReadBe16;
using vk::ReadBe32;
using vk::WriteBe16;
using vk::WriteBe32;

namespace {

// Packs four characters high byte first, so "head" becomes 0x68656164, the value ReadBe32 gives
// for the same bytes in a table directory. Exactly four characters are read, hence the trailing
// space in "cvt ".
constexpr uint32_t Tag(const char* t) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(t[0])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 8) | static_cast<uint32_t>(static_cast<uint8_t>(t[3]));
}

// Subset glyph numbers and the count in maxp are 16-bit, so a longer list could not be written.
constexpr uint32_t kMaxGlyphs = 0xFFFF;
constexpr uint16_t kComponentWords = 0x0001;
constexpr uint16_t kComponentScale = 0x0008;
constexpr uint16_t kComponentMore = 0x0020;
constexpr uint16_t kComponentXYScale = 0x0040;
constexpr uint16_t kComponentTwoByTwo = 0x0080;

// The size of one component record from its flags.
size_t ComponentSize(uint16_t flags) {
  // Flags and glyph index take 4 bytes, the two arguments 4 as words or 2 as bytes, and the
  // optional transform 2, 4 or 8. Flags 0x0081 give 4 + 4 + 8 = 16.
  size_t size = 4 + ((flags & kComponentWords) != 0 ? 4 : 2);
  if ((flags & kComponentScale) != 0) {
    size += 2;
  } else if ((flags & kComponentXYScale) != 0) {
    size += 4;
  } else if ((flags & kComponentTwoByTwo) != 0) {
    size += 8;
  }
  return size;
}

// Adds big-endian 32-bit words, wrapping on overflow. A short tail counts as if padded with zeros,
// so the result equals that of the padded table: 00 00 00 01 02 gives 1 + 0x02000000 = 0x02000001.
uint32_t Checksum(const uint8_t* p, size_t length) {
  uint32_t sum = 0;
  size_t i = 0;
  for (; i + 4 <= length; i += 4) sum += ReadBe32(p + i);
  if (i < length) {
    uint8_t last[4] = {0, 0, 0, 0};
    std::memcpy(last, p + i, length - i);
    sum += ReadBe32(last);
  }
  return sum;
}

void Pad(std::vector<uint8_t>& out) {
  while (out.size() % 4 != 0) out.push_back(0);
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v >> 16));
  Put16(out, static_cast<uint16_t>(v));
}

}  // namespace

// The advance list has its full 256 entries from the start; SetAdvance and Advance index it after
// a range check alone.
void FontSubsetter::Reset() {
  m_characters.clear();
  m_characters.reserve(kMaxCharacters);
  m_advances.assign(kMaxCharacters, 0);
}

// Duplicates are not merged: a repeated character takes another place, and CodeOf finds the first
// one.
void FontSubsetter::AddCharacter(char16_t c) {
  if (m_characters.size() < static_cast<size_t>(kMaxCharacters)) m_characters.push_back(c);
}

// With codes starting at 32, the third character listed gets 34, and 0 cannot be mistaken for a
// listed character's code.
int FontSubsetter::CodeOf(char16_t c, int first) const {
  const auto at = std::find(m_characters.begin(), m_characters.end(), c);
  return at == m_characters.end() ? 0 : first + static_cast<int>(at - m_characters.begin());
}

// Glyph numbers from 256 up are ignored. Only components can have them, because coded characters
// end at glyph 224, and no text code refers to a component directly.
void FontSubsetter::SetAdvance(int glyph, int advance) {
  if (glyph >= 0 && glyph < kMaxCharacters) m_advances[static_cast<size_t>(glyph)] = advance;
}

int FontSubsetter::Advance(int glyph) const {
  return glyph >= 0 && glyph < kMaxCharacters ? m_advances[static_cast<size_t>(glyph)] : 0;
}

// The glyph is k + 1 because glyph 0 is .notdef. The division truncates: advance 1366 at 2048
// units per em gives 666. SetUnitsPerEm replaces zero and negative values, so the divisor is
// positive.
int FontSubsetter::Width(int code, int first) const {
  const int k = code - first;
  if (k < 0 || k >= Count() || k + 1 >= kMaxCharacters) return 600;
  return Advance(k + 1) * 1000 / m_unitsPerEm;
}

void FontSubsetter::WidthsArray(std::string& out, int first, int last) const {
  out += "[";
  for (int code = first; code <= last; ++code) {
    if (code > first) out += " ";
    out += std::to_string(Width(code, first));
  }
  out += "]";
}

// Each line pairs a one-byte code with its UTF-16 unit, as in "<20> <0041>" for an A listed first
// with first = 32. A full list of 224 makes blocks of 100, 100 and 24.
void FontSubsetter::ToUnicodeEntries(std::string& out, int first) const {
  const int count = std::min(Count(), kMaxCodedCharacters);
  for (int block = 0; block < count; block += 100) {
    const int n = std::min(100, count - block);
    out += std::to_string(n) + " beginbfchar\n";
    for (int k = block; k < block + n; ++k) {
      char line[32];
      std::snprintf(line, sizeof line, "<%02x> <%04x>\n", first + k,
                    static_cast<unsigned>(m_characters[static_cast<size_t>(k)]));
      out += line;
    }
    out += "endbfchar\n";
  }
}

// Offsets count from the start of the font. A read past the end gives 0 instead of failing, so
// callers check lengths wherever 0 would be a plausible value.
uint16_t TrueTypeReader::U16(size_t offset) const { return Range(offset, 2) ? ReadBe16(m_data + offset) : 0; }

uint32_t TrueTypeReader::U32(size_t offset) const { return Range(offset, 4) ? ReadBe32(m_data + offset) : 0; }

// Closing first drops the tables and glyphs of a font opened earlier. The reader keeps only a
// pointer to the bytes and never frees them.
bool TrueTypeReader::Open(const uint8_t* data, size_t size) {
  Close();
  m_data = data;
  m_size = size;
  if (data == nullptr || !Range(0, 12)) return false;
  m_version = U32(0);
  const size_t count = U16(4);
  if (!Range(12, count * 16)) return false;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = 12 + i * 16;
    TrueTypeTable table{U32(at), U32(at + 4), U32(at + 8), U32(at + 12)};
    // Since every listed table lies inside the buffer, later code may copy from a table's offset
    // after checking only the table's own length.
    if (!Range(table.offset, table.length)) return false;
    m_tables.push_back(table);
  }
  return true;
}

void TrueTypeReader::Close() {
  m_data = nullptr;
  m_size = 0;
  m_tables.clear();
  m_loca.clear();
  m_glyphs.clear();
  m_glyphCount = 0;
  m_hhea = nullptr;
  m_hmtxOffset = m_hmtxLength = 0;
  m_metricCount = 0;
  m_cmap4 = 0;
}

// The result points into m_tables and is valid until the next Open or Close. With duplicate tags
// the first entry wins.
const TrueTypeTable* TrueTypeReader::FindTable(const char* tag) const {
  const uint32_t wanted = Tag(tag);
  for (const TrueTypeTable& table : m_tables) {
    if (table.tag == wanted) return &table;
  }
  return nullptr;
}

// Needs head up to its location format at offset 50 and maxp up to its glyph count at offset 4.
bool TrueTypeReader::ReadLoca(const TrueTypeTable& loca) {
  const TrueTypeTable* head = FindTable("head");
  const TrueTypeTable* maxp = FindTable("maxp");
  if (head == nullptr || head->length < 54 || maxp == nullptr || maxp->length < 6) return false;
  const bool longForm = U16(head->offset + 50) != 0;
  m_glyphCount = U16(maxp->offset + 4);
  const size_t entry = longForm ? 4 : 2;
  // There must be one entry more than there are glyphs, since a glyph ends where the next one
  // starts. Dividing the table length avoids a multiplication that could overflow.
  if (m_glyphCount == 0 || loca.length / entry < m_glyphCount + size_t{1}) return false;
  m_loca.resize(m_glyphCount + size_t{1});
  for (size_t g = 0; g < m_loca.size(); ++g) {
    // The short form stores half the byte offset: an entry of 150 means byte 300.
    m_loca[g] = longForm ? U32(loca.offset + g * 4) : U16(loca.offset + g * 2) * 2u;
  }
  return true;
}

// Needs ReadLoca first; with no locations loaded every lookup fails. Equal start and end are
// accepted as an empty glyph, which is how a space is normally stored.
bool TrueTypeReader::GlyphAt(uint32_t source, Glyph& out) const {
  const TrueTypeTable* glyf = FindTable("glyf");
  if (glyf == nullptr || source + size_t{1} >= m_loca.size()) return false;
  const uint32_t start = m_loca[source];
  const uint32_t end = m_loca[source + 1];
  if (end < start || end > glyf->length) return false;
  out.source = source;
  out.offset = glyf->offset + size_t{start};
  out.length = end - start;
  return true;
}

// Returns the first place, so when several characters share a glyph, component references go to
// the earliest copy.
int TrueTypeReader::PlaceOf(uint32_t source) const {
  for (size_t i = 0; i < m_glyphs.size(); ++i) {
    if (m_glyphs[i].source == source) return static_cast<int>(i);
  }
  return -1;
}

uint32_t TrueTypeReader::MapCharacter(char16_t c) const {
  const size_t at = m_cmap4;
  const size_t segCount = U16(at + 6) / 2u;
  const size_t ends = at + 14;
  const size_t starts = ends + segCount * 2 + 2;
  const size_t deltas = starts + segCount * 2;
  const size_t ranges = deltas + segCount * 2;
  if (!Range(at, 16 + segCount * 8)) return 0;
  for (size_t s = 0; s < segCount; ++s) {
    const uint16_t end = U16(ends + s * 2);
    // Segments are sorted by end, so the first one ending at or after c is the only candidate; if
    // it starts after c, the character lies in a gap.
    if (end < c) continue;
    const uint16_t start = U16(starts + s * 2);
    if (start > c) return 0;
    const uint16_t delta = U16(deltas + s * 2);
    const uint16_t range = U16(ranges + s * 2);
    // The sum wraps at 16 bits, which lets a delta act as negative: 0x41 with delta 0xFFE3 gives
    // 0x24, that is 65 - 29 = 36.
    if (range == 0) return static_cast<uint16_t>(c + delta);
    // The range offset counts bytes from its own array entry. With range 8 and the third character
    // of a segment, the glyph index is 8 + 4 = 12 bytes past that entry.
    const size_t index = ranges + s * 2 + range + (static_cast<size_t>(c) - start) * 2;
    if (!Range(index, 2)) return 0;
    const uint16_t glyph = U16(index);
    // The delta applies only to a nonzero entry; adding it to 0 would turn a missing character
    // into some other glyph.
    return glyph == 0 ? 0 : static_cast<uint16_t>(glyph + delta);
  }
  return 0;
}

// Uses the first format 4 subtable found, whatever platform its record names, and fails when there
// is none.
bool TrueTypeReader::SelectGlyphs(const FontSubsetter& subsetter, const TrueTypeTable& cmap) {
  m_glyphs.clear();
  m_cmap4 = 0;
  const size_t records = U16(cmap.offset + 2);
  if (cmap.length < 4 || (cmap.length - 4) / 8 < records) return false;
  for (size_t r = 0; r < records && m_cmap4 == 0; ++r) {
    const size_t sub = U32(cmap.offset + 4 + r * 8 + 4);
    // The subtable and its segment arrays lie inside the table.
    if (sub > cmap.length || cmap.length - sub < 16 || U16(cmap.offset + sub) != 4) continue;
    const size_t segments = U16(cmap.offset + sub + 6) / 2u;
    if ((cmap.length - sub - 16) / 8 >= segments) m_cmap4 = cmap.offset + sub;
  }
  if (m_cmap4 == 0) return false;
  // .notdef must come first: it makes character k the list's entry k + 1, which Width and the
  // written cmap rely on.
  Glyph notdef;
  if (!GlyphAt(0, notdef)) return false;
  m_glyphs.push_back(notdef);
  const int count = std::min(subsetter.Count(), FontSubsetter::kMaxCodedCharacters);
  for (int k = 0; k < count; ++k) {
    Glyph glyph;
    // A character without a glyph keeps its place with a copy of .notdef.
    if (!GlyphAt(MapCharacter(subsetter.Character(k)), glyph) && !GlyphAt(0, glyph)) return false;
    m_glyphs.push_back(glyph);
  }
  return true;
}

// m_hhea points into the caller's bytes, not at a copy. A count of zero is refused because Metric
// falls back on the last full entry.
bool TrueTypeReader::ReadHorizontalMetrics() {
  const TrueTypeTable* hhea = FindTable("hhea");
  const TrueTypeTable* hmtx = FindTable("hmtx");
  if (hhea == nullptr || hhea->length < 36 || hmtx == nullptr) return false;
  m_hhea = m_data + hhea->offset;
  m_metricCount = U16(hhea->offset + 34);
  m_hmtxOffset = hmtx->offset;
  m_hmtxLength = hmtx->length;
  return m_metricCount > 0 && size_t{m_metricCount} * 4 <= m_hmtxLength;
}

void TrueTypeReader::Metric(uint32_t glyph, uint16_t& advance, uint16_t& bearing) const {
  advance = 0;
  bearing = 0;
  if (m_metricCount == 0) return;
  if (glyph < m_metricCount) {
    advance = U16(m_hmtxOffset + size_t{glyph} * 4);
    bearing = U16(m_hmtxOffset + size_t{glyph} * 4 + 2);
    return;
  }
  advance = U16(m_hmtxOffset + (size_t{m_metricCount} - 1) * 4);
  // Glyphs past the full entries have only a 2-byte bearing. With 3 metrics, glyph 5 takes its
  // advance from entry 2 at offset 8 and its bearing from offset 12 + 2 * 2 = 16. A bearing beyond
  // the table stays 0.
  const size_t at = size_t{m_metricCount} * 4 + (size_t{glyph} - m_metricCount) * 2;
  if (at + 2 <= m_hmtxLength) bearing = U16(m_hmtxOffset + at);
}

int TrueTypeReader::AddComponents(size_t index) {
  // A copy, not a reference: push_back below may move the list's storage.
  const Glyph glyph = m_glyphs[index];
  // Only a negative contour count marks a composite glyph. The component records start after the
  // 10 bytes of contour count and bounding box.
  if (glyph.length < 10 || static_cast<int16_t>(U16(glyph.offset)) >= 0) return 0;
  int added = 0;
  size_t at = 10;
  for (;;) {
    if (at + 4 > glyph.length) return -1;
    const uint16_t flags = U16(glyph.offset + at);
    const uint16_t component = U16(glyph.offset + at + 2);
    // Listing a component only once also ends cycles: a glyph that refers back to itself or a
    // parent adds nothing new.
    if (PlaceOf(component) < 0) {
      Glyph next;
      if (!GlyphAt(component, next) || m_glyphs.size() >= kMaxGlyphs) return -1;
      m_glyphs.push_back(next);
      ++added;
    }
    at += ComponentSize(flags);
    if ((flags & kComponentMore) == 0) break;
  }
  return at <= glyph.length ? added : -1;
}

// Rewrites component indices in the copy only, leaving the source font unchanged. It relies on
// AddComponents having listed the components; an unlisted one would become glyph 0.
bool TrueTypeReader::ReadGlyph(size_t index, std::vector<uint8_t>& out) const {
  const Glyph& glyph = m_glyphs[index];
  if (!Range(glyph.offset, glyph.length)) return false;
  out.assign(m_data + glyph.offset, m_data + glyph.offset + glyph.length);
  if (glyph.length < 10 || static_cast<int16_t>(ReadBe16(out.data())) >= 0) return true;
  size_t at = 10;
  for (;;) {
    if (at + 4 > out.size()) return false;
    const uint16_t flags = ReadBe16(out.data() + at);
    const int place = PlaceOf(ReadBe16(out.data() + at + 2));
    WriteBe16(out.data() + at + 2, static_cast<uint16_t>(place < 0 ? 0 : place));
    at += ComponentSize(flags);
    if ((flags & kComponentMore) == 0) return at <= out.size();
  }
}

// Units per em and advances are stored while the tables are built, so a failure in the glyph loop
// leaves the new units per em in the subsetter.
bool TrueTypeSubsetWriter::WriteSubset(FontSubsetter& subsetter, TrueTypeReader& reader, std::vector<uint8_t>& out) {
  out.clear();
  // Tables with other tags, such as kerning or layout tables, are left out of the subset.
  static const char* const kKept[] = {"head", "maxp", "OS/2", "prep", "name", "fpgm", "cvt ",
                                      "glyf", "hhea", "hmtx", "loca", "cmap", "post"};
  static const char* const kCopied[] = {"OS/2", "prep", "name", "fpgm", "cvt "};
  const TrueTypeTable* head = reader.FindTable("head");
  const TrueTypeTable* maxp = reader.FindTable("maxp");
  const TrueTypeTable* loca = reader.FindTable("loca");
  const TrueTypeTable* cmap = reader.FindTable("cmap");
  const TrueTypeTable* post = reader.FindTable("post");
  if (head == nullptr || head->length < 54 || maxp == nullptr || maxp->length < 32 || loca == nullptr ||
      cmap == nullptr || post == nullptr || post->length < 32 || reader.FindTable("glyf") == nullptr) {
    return false;
  }
  // ReadLoca comes first because SelectGlyphs finds each glyph through the locations it loads.
  if (!reader.ReadLoca(*loca) || !reader.SelectGlyphs(subsetter, *cmap) || !reader.ReadHorizontalMetrics()) {
    return false;
  }
  // The size is read again on each turn because AddComponents appends to the list, so components
  // that are themselves composite get theirs listed too.
  for (size_t i = 0; i < reader.Glyphs().size(); ++i) {
    if (reader.AddComponents(i) < 0) return false;
  }
  const auto& glyphs = reader.Glyphs();
  const auto glyphCount = static_cast<uint16_t>(glyphs.size());
  const uint8_t* data = reader.Data();

  // Keeps the source directory's order, so the records stay sorted by tag if they were sorted
  // there.
  std::vector<TrueTypeTable> kept;
  for (const TrueTypeTable& table : reader.Tables()) {
    for (const char* tag : kKept) {
      if (table.tag == Tag(tag)) kept.push_back(table);
    }
  }
  const auto count = static_cast<uint16_t>(kept.size());
  // Ends as the largest power of two not above the count. For 13 tables the selector is 3, the
  // range 16 * 8 = 128 and the last field 208 - 128 = 80.
  uint16_t selector = 0;
  while ((2u << selector) <= count) ++selector;
  const auto range = static_cast<uint16_t>(16u << selector);
  Put32(out, reader.Version());
  Put16(out, count);
  Put16(out, range);
  Put16(out, selector);
  Put16(out, static_cast<uint16_t>(count * 16 - range));
  // Reserves the directory now, because offsets and checksums are known only once the tables are
  // placed.
  out.resize(out.size() + kept.size() * 16, 0);

  // Appends a table on a 4-byte boundary and notes its place for the directory. The recorded
  // length leaves out the padding, and a tag not among the kept tables writes nothing.
  auto place = [&](uint32_t tag, const std::vector<uint8_t>& bytes) {
    for (TrueTypeTable& table : kept) {
      if (table.tag != tag) continue;
      Pad(out);
      table.offset = static_cast<uint32_t>(out.size());
      table.length = static_cast<uint32_t>(bytes.size());
      table.checksum = Checksum(bytes.data(), bytes.size());
      out.insert(out.end(), bytes.begin(), bytes.end());
      Pad(out);
    }
  };
  auto source = [&](const TrueTypeTable& table, size_t length) {
    return std::vector<uint8_t>(data + table.offset, data + table.offset + length);
  };

  std::vector<uint8_t> bytes = source(*head, 54);
  // The checksum adjustment must be zero while head's own checksum and the final whole-file sum
  // are taken.
  WriteBe32(bytes.data() + 8, 0);
  WriteBe16(bytes.data() + 50, 1);  // the subset's loca is always the long form
  subsetter.SetUnitsPerEm(ReadBe16(bytes.data() + 18));
  place(Tag("head"), bytes);
  bytes = source(*maxp, 32);
  WriteBe16(bytes.data() + 4, glyphCount);
  place(Tag("maxp"), bytes);
  // These tables do not depend on the glyph numbering and go over unchanged; one the font lacks is
  // skipped.
  for (const char* tag : kCopied) {
    if (const TrueTypeTable* table = reader.FindTable(tag)) place(Tag(tag), source(*table, table->length));
  }

  std::vector<uint8_t> glyf;
  std::vector<uint8_t> locaBytes;
  std::vector<uint8_t> glyph;
  // The locations begin with 0 and gain each glyph's end: lengths 20, 0 and 34 give 0, 20, 20, 54.
  // Glyphs follow one another without padding, since the long form can hold any byte offset.
  Put32(locaBytes, 0);
  for (size_t g = 0; g < glyphs.size(); ++g) {
    if (!reader.ReadGlyph(g, glyph)) {
      out.clear();
      return false;
    }
    glyf.insert(glyf.end(), glyph.begin(), glyph.end());
    Put32(locaBytes, static_cast<uint32_t>(glyf.size()));
  }
  place(Tag("glyf"), glyf);

  bytes.assign(reader.HorizontalHeader(), reader.HorizontalHeader() + 36);
  // The metric count equals the glyph count because every subset glyph gets a full advance and
  // bearing pair below.
  WriteBe16(bytes.data() + 34, glyphCount);
  place(Tag("hhea"), bytes);
  bytes.clear();
  for (size_t g = 0; g < glyphs.size(); ++g) {
    uint16_t advance = 0;
    uint16_t bearing = 0;
    // Metrics are looked up by the source index, but stored under the subset's number g.
    reader.Metric(glyphs[g].source, advance, bearing);
    Put16(bytes, advance);
    Put16(bytes, bearing);
    subsetter.SetAdvance(static_cast<int>(g), advance);
  }
  place(Tag("hmtx"), bytes);
  place(Tag("loca"), locaBytes);

  bytes.clear();
  // One subtable for platform 1, encoding 0, at offset 12, in format 0: a 6-byte header and 256
  // one-byte glyph numbers, 262 bytes in all.
  Put16(bytes, 0);
  Put16(bytes, 1);
  Put16(bytes, 1);
  Put16(bytes, 0);
  Put32(bytes, 12);
  Put16(bytes, 0);
  Put16(bytes, 262);
  Put16(bytes, 0);
  const size_t map = bytes.size();
  bytes.resize(map + 256, 0);
  const int characters = std::min(subsetter.Count(), FontSubsetter::kMaxCodedCharacters);
  // Code 32 + k maps to glyph k + 1. The largest k, 223, gives code 255 and glyph 224, both within
  // a byte; codes left at 0 show .notdef.
  for (int k = 0; k < characters; ++k) bytes[map + 32 + static_cast<size_t>(k)] = static_cast<uint8_t>(k + 1);
  place(Tag("cmap"), bytes);

  bytes = source(*post, 32);
  // Version 2.0 follows the 32-byte header with a glyph count and one name index per glyph. Index
  // 0 is the standard name ".notdef".
  WriteBe32(bytes.data(), 0x00020000);
  Put16(bytes, glyphCount);
  for (size_t g = 0; g < glyphs.size(); ++g) {
    // Name index 3 is the standard name "space".
    Put16(bytes, g == 1 && characters > 0 && subsetter.Character(0) == u' ' ? 3 : 0);
  }
  place(Tag("post"), bytes);

  // The records follow the 12-byte file header in the order of kept, filling the space reserved
  // earlier.
  for (size_t i = 0; i < kept.size(); ++i) {
    uint8_t* record = out.data() + 12 + i * 16;
    WriteBe32(record, kept[i].tag);
    WriteBe32(record + 4, kept[i].checksum);
    WriteBe32(record + 8, kept[i].offset);
    WriteBe32(record + 12, kept[i].length);
  }
  // Must come last, as the sum covers the finished directory too. The adjustment brings the
  // checksum of the whole file to 0xB1B0AFBA.
  for (const TrueTypeTable& table : kept) {
    if (table.tag == Tag("head"))
      WriteBe32(out.data() + table.offset + 8, 0xB1B0AFBAu - Checksum(out.data(), out.size()));
  }
  return true;
}

// The subset is built in memory first, so a font that cannot be subset creates no file. fclose
// runs even after a short write, and its failure counts as a failed write; either way the partial
// file is removed.
bool TrueTypeSubsetWriter::WriteSubset(FontSubsetter& subsetter, TrueTypeReader& reader, const char* path) {
  std::vector<uint8_t> bytes;
  if (!WriteSubset(subsetter, reader, bytes)) return false;
  FILE* file = std::fopen(path, "w+b");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written) {
    std::remove(path);
    return false;
  }
  return true;
}

bool SubsetFont(const std::vector<uint8_t>& font, FontSubsetter& subsetter, std::vector<uint8_t>& out) {
  TrueTypeReader reader;
  const bool made = reader.Open(font.data(), font.size()) && TrueTypeSubsetWriter::WriteSubset(subsetter, reader, out);
  reader.Close();
  // Needed when Open fails: WriteSubset is then not reached, and out would keep what the caller
  // had in it.
  if (!made) out.clear();
  return made;
}
