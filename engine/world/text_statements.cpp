// "FONT" and the 3D text statements: scene fonts are GDI logical fonts whose outline glyphs the
// renderer builds into display lists; text objects carry a matrix and their bytes in the world's
// text data and are drawn with their font's glyph lists.
#include <cmath>
#include <cstring>
#include <new>

#include "scene_store.h"
#include "world_run.h"

namespace vk::engine {

namespace {

constexpr uint32_t kMaxFont = 65535;

// Maps a precision of 0 to 1 onto a curve deviation that falls as precision rises: 0 gives (10 -
// 1) * 0.02 / 9 = 0.02, 1 gives 0, and the default 0.9 gives about 0.0046.
float Deviation(float precision) { return (10.0f - std::pow(10.0f, precision)) * 0.02f / 9.0f; }

// Compares field by field, and the face name as a C string, so padding and bytes behind the name's
// terminator cannot make equal fonts look different.
bool SameDescription(const FontDescription& a, const FontDescription& b) {
  return a.height == b.height && a.width == b.width && a.escapement == b.escapement && a.orientation == b.orientation &&
         a.weight == b.weight && a.italic == b.italic && a.underline == b.underline && a.strikeOut == b.strikeOut &&
         a.charSet == b.charSet && a.outPrecision == b.outPrecision && a.clipPrecision == b.clipPrecision &&
         a.quality == b.quality && a.pitchAndFamily == b.pitchAndFamily && std::strcmp(a.faceName, b.faceName) == 0;
}

}  // namespace

bool WorldRun::FontStatement() {
  if (!EvaluateExpression(true)) return false;
  if (!stringFlag_) {
    const float n = value_;
    // Written as a negated range so that NaN, which fails both comparisons, is rejected before the
    // cast to an integer. A fraction is cut off: 2.7 selects font 2.
    if (!(n >= 1 && n <= kMaxFont)) return Fail(kErrInvalidFont);
    const uint32_t number = static_cast<uint32_t>(n);
    if (number >= world_.fonts.size() || world_.fonts[number].defined == 0) return Fail(kErrUndefinedFont);
    world_.drawing.font = static_cast<uint16_t>(number);
    return true;
  }
  // The definition is collected here and copied into the table only once the whole statement has
  // been read, so a syntax error halfway leaves an existing font as it was.
  SceneFont next;
  FontDescription& d = next.description;
  d.height = -100;
  d.weight = 400;
  d.outPrecision = 7;  // TrueType fonts only
  next.extrusion = 1;
  next.outline = 0;
  next.deviation = Deviation(0.9f);
  const std::string face = str_;
  // A name as long as the array is refused too, because the copy below includes the terminating
  // zero.
  if (face.size() >= sizeof d.faceName) return Fail(kErrFaceNameTooLong);
  std::memcpy(d.faceName, face.c_str(), face.size() + 1);
  if (!face.empty()) {
    const FontCharSets sets = platform_.FontCharacterSets(face);
    // Character set 2 is the GDI symbol set; it is chosen only for a face that offers symbols and
    // no ANSI set. The style letters A and X can still override the choice.
    d.charSet = sets.symbol && !sets.ansi ? 2 : 0;
    d.pitchAndFamily = 0;
  } else {
    d.charSet = 0;
    d.pitchAndFamily = 0x22;  // variable pitch, sans-serif
  }
  if (!ExpectComma(kErrExpectingComma)) return false;
  std::string style;
  if (!ReadText(&style)) return false;
  bool extra = false;
  // Letters act from left to right, so a later one overrides an earlier one of the same kind.
  // Lower-case letters, spaces and punctuation are skipped.
  for (char c : style) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) continue;
    const bool afterExtra = extra;
    extra = false;
    switch (c) {
      case '2':
        next.extrusion = 0;
        break;
      case '3':
        next.extrusion = 1;
        break;
      case 'A':
        d.charSet = 0;
        break;
      case 'X':
        d.charSet = 2;
        break;
      case 'B':
        d.weight = afterExtra ? 800 : 700;
        break;
      case 'C':
        // The family sits in the high four bits and the pitch in the low four; each letter
        // replaces its own half and keeps the other. C turns 0x22 into 0x42, and M then makes it
        // 0x41.
        d.pitchAndFamily = static_cast<uint8_t>((d.pitchAndFamily & 0x0F) | 0x40);
        break;
      case 'F':
        d.pitchAndFamily = static_cast<uint8_t>((d.pitchAndFamily & 0x0F) | 0x50);
        break;
      case 'R':
        d.pitchAndFamily = static_cast<uint8_t>((d.pitchAndFamily & 0x0F) | 0x10);
        break;
      case 'S':
        d.pitchAndFamily = static_cast<uint8_t>((d.pitchAndFamily & 0x0F) | 0x20);
        break;
      case 'Z':
        d.pitchAndFamily = static_cast<uint8_t>((d.pitchAndFamily & 0x0F) | 0x30);
        break;
      case 'E':
        extra = true;
        break;
      case 'H':
        d.weight = 900;
        break;
      case 'I':
        d.italic = 1;
        break;
      case 'L':
        d.weight = afterExtra ? 200 : 300;
        break;
      case 'M':
        d.pitchAndFamily = static_cast<uint8_t>((d.pitchAndFamily & 0xF0) | 1);
        break;
      case 'P':
        d.pitchAndFamily = static_cast<uint8_t>((d.pitchAndFamily & 0xF0) | 2);
        break;
      case 'N':
        d.weight = 400;
        break;
      case 'O':
        next.outline = 1;
        break;
      case 'T':
        d.weight = 100;
        break;
      default:
        break;
    }
  }
  uint16_t t = NextToken();
  if (t == kTokFailed) return false;
  if (t == kTokComma) {
    float precision = 0;
    if (!ReadValue(&precision)) return false;
    if (!(precision >= 0 && precision <= 1)) return Fail(kErrInvalidFontPrecision);
    next.deviation = Deviation(precision);
    t = NextToken();
    if (t == kTokFailed) return false;
  }
  if (t != kTokAs) return Fail(kErrExpectingAsFont);
  float n = 0;
  if (!ReadValue(&n)) return false;
  if (!(n >= 1 && n <= kMaxFont)) return Fail(kErrInvalidFont);
  const uint32_t number = static_cast<uint32_t>(n);
  if (number >= world_.fonts.size()) {
    try {
      // The table grows past the requested number, so defining font 10 in a smaller table makes 14
      // entries and the next few definitions need no new allocation.
      world_.fonts.resize(size_t{number} + 4);
    } catch (const std::bad_alloc&) {
      return Fail(kErrInsufficientMemory);
    }
  }
  // Taken only after the resize, which may move the entries.
  SceneFont& f = world_.fonts[number];
  // The same font again keeps its glyph lists (the outline and depth count too: they change the
  // glyphs as much as the description does).
  if (f.defined != 0 && SameDescription(f.description, d) && f.deviation == next.deviation &&
      f.outline == next.outline && f.extrusion == next.extrusion)
    return true;
  // The fields are copied one by one so that lowest and highest survive: a redefined font still
  // has to cover the characters that earlier text objects use.
  f.description = d;
  f.deviation = next.deviation;
  f.outline = next.outline;
  f.extrusion = next.extrusion;
  f.defined = 1;
  // lowest is 0 until a text has used the font. Without such a text there are no glyphs to
  // rebuild, and TextStatement asks for them when the first characters arrive.
  if (f.lowest != 0) {
    f.rebuild = 1;
    world_.store.pending |= kPendingBackgroundLists | kPendingObjectLists;
    world_.fontsChanged = true;
  }
  return true;
}

bool WorldRun::TextStatement(uint16_t token) {
  if (token == kTokFont) return FontStatement();
  // The alignment codes are 0 for plain text, 1 for both centre keywords and 2 for the remaining
  // text keywords.
  const uint8_t alignment = token == kTokText ? 0 : (token == kTokTextCentre || token == kTokCentre) ? 1 : 2;
  std::string text;
  if (!ReadText(&text)) return false;
  // Empty text creates no object, and since this comes before the font check it succeeds even with
  // no font selected.
  if (text.empty()) return true;
  const uint16_t number = world_.drawing.font;
  if (number == 0 || number >= world_.fonts.size() || world_.fonts[number].defined == 0)
    return Fail(kErrNoFontSelected);
  std::vector<uint8_t>& data = world_.textData;
  const size_t offset = data.size();
  const size_t need = offset + kTextMatrixBytes + text.size();
  // The second test keeps the offset within the 32-bit textOffset field of the object.
  if (need > world_.limits.poolBytes || need > UINT32_MAX) return Fail(kErrInsufficientMemory);
  try {
    // Capacity is reserved first with 1024 bytes to spare, so a run of short texts does not
    // reallocate the pool each time.
    if (need > data.capacity()) data.reserve(need + 1024);
    data.resize(need);
  } catch (const std::bad_alloc&) {
    return Fail(kErrInsufficientMemory);
  }
  if (uint16_t e = BeginSceneObject(world_, kObjectText)) {
    // Takes the appended bytes off again, so a refused object leaves no unowned gap in the text
    // data.
    data.resize(offset);
    return Fail(e);
  }
  SceneObject& o = world_.builder.object;
  o.font = number;
  o.alignment = alignment;
  o.textLength = static_cast<uint32_t>(text.size());
  o.textOffset = static_cast<uint32_t>(offset);
  const DrawingState& d = world_.drawing;
  const Matrix4 placement = MultiplyTransform(d.base, d.current);
  // The matrix is copied as bytes because texts of arbitrary length precede it, so the offset need
  // not be aligned for floats. The characters follow directly, without a terminator; textLength
  // gives their end.
  std::memcpy(&data[offset], placement.m, kTextMatrixBytes);
  std::memcpy(&data[offset + kTextMatrixBytes], text.data(), text.size());

  SceneFont& f = world_.fonts[number];
  uint8_t lowest = f.lowest, highest = f.highest;
  // Read as unsigned so that bytes above 127 sort after ASCII. The range only widens: a font used
  // for "ABC" covers A to C, and a later "Z" extends it to A to Z, gaps included.
  for (unsigned char c : text) {
    if (lowest == 0 || c < lowest) lowest = c;
    if (c > highest) highest = c;
  }
  if (lowest != f.lowest || highest != f.highest) {
    // New characters: the glyph lists are built again, and the offsets with them.
    f.lowest = lowest;
    f.highest = highest;
    f.rebuild = 1;
    world_.fontsChanged = true;
  }
  const uint32_t index = FinishSceneObject(world_);
  SceneObject& placed = world_.store.objects[index];
  // The offset depends on the glyph lists, so it is computed here only when no rebuild is due.
  if (!f.rebuild) placed.alignmentOffset = TextAlignmentOffset(world_, placed);
  return true;
}

}  // namespace vk::engine
