/*
 * Turns the caller's packed stamp record into StampLine values and supplies the pixels for them.
 * Decode walks the record and converts a line's own bitmap handle to grey at once, through
 * GreyOfBitmap. Glyph shapes come from GdiStampGlyphs::Fetch, and the picture beside the module
 * from FileStampPictures::Load. Decoded lines hold plain pointers into the separate bitmaps
 * vector, so that vector has to outlive them.
 */
#include "ballistics/win/stamp_gdi.h"

#include <cstring>

namespace trajex {

namespace {

// Ten 4-byte fields fill offsets 0 to 39 and the 2-byte flags sit at 40; the last two bytes are
// padding that Decode does not read.
constexpr size_t kLineBytes = 44;
constexpr size_t kFaceLimit = 64;  // longer names are cut here; 32 characters already fail

// One pointer-sized field of the caller's 32-bit record.
const char* TextAt(const uint8_t* line, size_t offset) {
  // The four bytes are zero-extended to pointer width, so the result is a usable address only
  // where the caller's pointers fit in 32 bits.
  uint32_t value;
  std::memcpy(&value, line + offset, 4);
  return reinterpret_cast<const char*>(static_cast<uintptr_t>(value));
}
float FloatAt(const uint8_t* line, size_t offset) {
  float value;
  std::memcpy(&value, line + offset, 4);
  return value;
}

struct FaceSets {
  bool symbol = false;
  bool other = false;
};

// Returning 1 keeps the enumeration going, so both flags are complete when it ends. Fonts that are
// not TrueType are passed over because Fetch creates its font with OUT_TT_ONLY_PRECIS.
int CALLBACK CountSets(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM data) {
  auto* sets = reinterpret_cast<FaceSets*>(data);
  if (!(type & TRUETYPE_FONTTYPE)) return 1;
  if (font->lfCharSet == SYMBOL_CHARSET)
    sets->symbol = true;
  else
    sets->other = true;
  return 1;
}

// The first conversion call only measures. The length is passed explicitly, so no terminator is
// counted, and empty text returns early because the API treats a length of 0 as an error.
std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

}  // namespace

// A return of MAX_PATH means the path was cut short, so it is answered with an empty string, as a
// failure is.
std::wstring BesideModule(HMODULE module, const wchar_t* name) {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  std::wstring full(path, n);
  const size_t slash = full.find_last_of(L"\\/");
  full.resize(slash == std::wstring::npos ? 0 : slash + 1);
  return full + name;
}

// On success glyphs holds one entry per UTF-16 unit of the converted text, in order, spaces
// included. On failure it may hold only the characters before the one that failed.
bool GdiStampGlyphs::Fetch(const FontRequest& request, const std::string& face, int height, const std::string& text,
                           std::vector<StampGlyph>* glyphs) {
  glyphs->clear();
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return false;
  const std::wstring wideFace = Wide(face);
  // A face that exists only in the symbol character set is asked for in it.
  bool symbol = request.symbol;
  if (!wideFace.empty()) {
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    // The zeroed query keeps its terminator because at most LF_FACESIZE - 1 characters are copied.
    wcsncpy(query.lfFaceName, wideFace.c_str(), LF_FACESIZE - 1);
    FaceSets sets;
    EnumFontFamiliesExW(dc, &query, CountSets, reinterpret_cast<LPARAM>(&sets), 0);
    if (sets.symbol && !sets.other) symbol = true;
  }
  static const BYTE kPitch[3] = {DEFAULT_PITCH, FIXED_PITCH, VARIABLE_PITCH};
  static const BYTE kFamily[6] = {FF_DONTCARE, FF_ROMAN, FF_SWISS, FF_MODERN, FF_SCRIPT, FF_DECORATIVE};
  // An out-of-range pitch or family falls back to entry 0, the "don't care" value.
  const BYTE pitch = kPitch[request.pitch >= 0 && request.pitch < 3 ? request.pitch : 0];
  const BYTE family = kFamily[request.family >= 0 && request.family < 6 ? request.family : 0];
  HFONT font = CreateFontW(height, 0, 0, 0, request.weight, request.italic, FALSE, FALSE,
                           symbol ? SYMBOL_CHARSET : ANSI_CHARSET, OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS,
                           ANTIALIASED_QUALITY, static_cast<BYTE>(pitch | family), wideFace.c_str());
  if (!font) {
    DeleteDC(dc);
    return false;
  }
  HGDIOBJ old = SelectObject(dc, font);
  // Each FIXED lists its fraction before its whole part, so {0, 1} is 1.0.
  const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  bool ok = true;
  for (wchar_t c : Wide(text)) {
    StampGlyph g;
    g.space = c == L' ';
    if (!g.space) {
      GLYPHMETRICS metrics{};
      // With no buffer the call returns the size needed and fills metrics. A size of 0 is a glyph
      // without pixels, whose bitmap stays blank.
      const DWORD size = GetGlyphOutlineW(dc, c, GGO_GRAY8_BITMAP, &metrics, 0, nullptr, &identity);
      if (size == GDI_ERROR) {
        ok = false;
        break;
      }
      g.ascent = metrics.gmptGlyphOrigin.y;
      const int w = static_cast<int>(metrics.gmBlackBoxX), h = static_cast<int>(metrics.gmBlackBoxY);
      g.bitmap.width = w;
      g.bitmap.height = h;
      g.bitmap.bits.assign(static_cast<size_t>(w) * h, 0);
      if (size > 0) {
        std::vector<uint8_t> raw(size);
        if (GetGlyphOutlineW(dc, c, GGO_GRAY8_BITMAP, &metrics, size, raw.data(), &identity) == GDI_ERROR) {
          ok = false;
          break;
        }
        // Rows are padded to whole double words.
        const size_t stride = (static_cast<size_t>(w) + 3) & ~static_cast<size_t>(3);
        // For w = 5 the stride is 8: row 2 is read from raw offset 16 and written at offset 10.
        // The second condition stops before a row the buffer does not wholly contain.
        for (int y = 0; y < h && stride * (y + 1) <= raw.size(); ++y)
          std::memcpy(&g.bitmap.bits[static_cast<size_t>(y) * w], &raw[stride * y], static_cast<size_t>(w));
      }
    }
    glyphs->push_back(std::move(g));
  }
  // Both error breaks also end up here. The font has to be out of the DC before DeleteObject can
  // free it.
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return ok;
}

bool FileStampPictures::Load(GreyBitmap* out) {
  if (path_.empty()) return false;
  HANDLE file = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  // Empty files and those of 64 MiB or more are refused before any memory is reserved; the limit
  // also keeps the size within ReadFile's DWORD count.
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (64 << 20);
  std::vector<uint8_t> bytes;
  if (ok) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) && got == bytes.size();
  }
  CloseHandle(file);
  return ok && ParseStampBitmap(bytes.data(), bytes.size(), out);
}

// GetObjectW returns the number of bytes it stored, so a brush, whose record is smaller than
// BITMAP, fails the comparison. On failure out is left untouched.
bool GreyOfBitmap(HBITMAP bitmap, GreyBitmap* out) {
  BITMAP info{};
  if (!bitmap || GetObjectW(bitmap, sizeof info, &info) != sizeof info || info.bmWidth <= 0 || info.bmHeight <= 0)
    return false;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = info.bmWidth;
  bi.bmiHeader.biHeight = -info.bmHeight;  // rows from the top
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  std::vector<uint8_t> pixels(static_cast<size_t>(info.bmWidth) * info.bmHeight * 4);
  HDC dc = GetDC(nullptr);
  const int rows = GetDIBits(dc, bitmap, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  if (rows != info.bmHeight) return false;
  out->width = info.bmWidth;
  out->height = info.bmHeight;
  out->bits.resize(static_cast<size_t>(info.bmWidth) * info.bmHeight);
  // 32-bit DIB pixels lie in memory as blue, green, red, unused, so red is at offset 2. Rows of
  // four-byte pixels need no padding, which lets one index run through the whole picture.
  for (size_t i = 0; i < out->bits.size(); ++i)
    out->bits[i] = GreyOf(pixels[i * 4 + 2], pixels[i * 4 + 1], pixels[i * 4]);
  return true;
}

GdiStampSource::GdiStampSource(HMODULE module) : pictures_(BesideModule(module, L"Karn.BMP")) {}

int GdiStampSource::Decode(const BaseStampHeader* record, std::vector<StampLine>* lines,
                           std::vector<std::unique_ptr<GreyBitmap>>* bitmaps) {
  const auto* base = reinterpret_cast<const uint8_t*>(record) + sizeof(BaseStampHeader);
  for (int32_t i = 0; i < record->lines; ++i) {
    const uint8_t* at = base + kLineBytes * static_cast<size_t>(i);
    StampLine line;
    const char* text = TextAt(at, 0);
    line.picture = text == nullptr;
    if (line.picture) {
      uint32_t handle;
      std::memcpy(&handle, at + 4, 4);
      if (handle) {
        auto grey = std::make_unique<GreyBitmap>();
        if (!GreyOfBitmap(reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(handle)), grey.get()))
          return kNoViewOrBadCaseTable;
        // The GreyBitmap is on the heap, so this pointer stays valid when the vector grows and
        // moves its unique_ptrs.
        line.bitmap = grey.get();
        bitmaps->push_back(std::move(grey));
      }
    } else {
      line.text = text;
      // strnlen looks at no more than 64 characters. A name of 40 keeps its full length, so it
      // still counts as too long later.
      if (const char* face = TextAt(at, 8)) line.face.assign(face, strnlen(face, kFaceLimit));
      if (const char* style = TextAt(at, 12)) line.style = style;
    }
    line.angle = FloatAt(at, 16);
    line.arc = FloatAt(at, 20);
    line.spacing = FloatAt(at, 24);
    line.rimMargin = FloatAt(at, 28);
    line.primerMargin = FloatAt(at, 32);
    std::memcpy(&line.measureWith, at + 36, 4);
    std::memcpy(&line.flags, at + 40, 2);
    lines->push_back(std::move(line));
  }
  return kOk;
}

}  // namespace trajex
