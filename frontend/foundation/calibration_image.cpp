/*
 * Converts calibration values to and from the unit's little-endian byte image, and handles the
 * fixed-place short form separately. The reader and writer do not stop at a bad field: they set a
 * flag that stays set, so the long-form functions can list fields in order and test the flag at a
 * few points. Decoding and encoding must list the same fields in the same order and widths. Each
 * builds its result in a local and moves it to the caller only once the checks have passed.
 */
#include "foundation/calibration_image.h"

#include <algorithm>

#include "common/little_endian.h"

namespace {

// Reads little-endian fields and remembers whether any read would have passed the end.
class ImageReader {
 public:
  ImageReader(const std::uint8_t* bytes, std::size_t count) : m_bytes(bytes), m_count(count) {}

  bool cut() const { return m_cut; }

  unsigned U8() { return static_cast<unsigned>(Take(1)); }
  unsigned U16() { return static_cast<unsigned>(Take(2)); }
  int I16() { return static_cast<std::int16_t>(static_cast<std::uint16_t>(Take(2))); }
  // A "w" field: one byte on the first generation, two after it.
  unsigned W(int width) { return static_cast<unsigned>(Take(width)); }

 private:
  const std::uint8_t* m_bytes;
  std::size_t m_count;
  std::size_t m_at = 0;
  bool m_cut = false;

  // Once a read is cut, every later one returns 0 too, even where a smaller field would still fit.
  // With 5 bytes and m_at at 4, U16 finds 1 byte left, sets the flag and leaves m_at at 4; a
  // following U8 also gives 0. m_at never passes m_count, so the subtraction cannot wrap.
  std::uint32_t Take(int width) {
    const auto n = static_cast<std::size_t>(width);
    if (m_cut || m_count - m_at < n) {
      m_cut = true;
      return 0;
    }
    const std::uint32_t v = vk::ReadLe(m_bytes + m_at, n);
    m_at += n;
    return v;
  }
};

class ImageWriter {
 public:
  explicit ImageWriter(std::vector<std::uint8_t>& out) : m_out(out) {}

  bool failed() const { return m_failed; }

  void U8(int v) { Put(v, 0, 0xFF, 1); }
  void U16(int v) { Put(v, 0, 0xFFFF, 2); }
  void I16(int v) { Put(v, -32768, 32767, 2); }
  void W(int v, int width) { Put(v, 0, width == 1 ? 0xFF : 0xFFFF, width); }

 private:
  std::vector<std::uint8_t>& m_out;
  bool m_failed = false;

  // A value out of range still writes its low bytes and only sets the flag, so the caller must ask
  // failed() before using the bytes: U8(300) appends 0x2C. Negative values go out in two's
  // complement, I16(-2) as FE FF.
  void Put(int v, int low, int high, int width) {
    if (v < low || v > high) m_failed = true;
    const auto bits = static_cast<std::uint32_t>(v);
    for (int i = 0; i < width; ++i) m_out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  }
};

int FieldWidth(int deviceType) { return deviceType == 1 ? 1 : 2; }

}  // namespace

CalibrationImageError DecodeCalibrationImage(const std::uint8_t* bytes, std::size_t count, int deviceType,
                                             CalibrationValues& values) {
  const int w = FieldWidth(deviceType);
  ImageReader in(bytes, count);
  // Working on a copy keeps the caller's values untouched on an error and carries over what the
  // image does not hold, such as valueLists and servoOffsets.
  CalibrationValues v = values;

  for (int& g : v.general) g = in.I16();
  const unsigned pointCount = in.U8();
  const unsigned headLength = in.U8();
  if (in.cut()) return CalibrationImageError::kCut;
  if (pointCount > CalibrationValues::kMaxPoints) return CalibrationImageError::kTooManyPoints;
  // This bound must come before the table loops, which index arrays of kMaxHeadTable rows.
  if (headLength > CalibrationValues::kMaxHeadTable) return CalibrationImageError::kHeadTableTooLong;
  for (int head = 0; head < 2; ++head) {
    int* limits = v.headLimits + 4 * head;
    limits[0] = static_cast<int>(in.U16());
    limits[1] = static_cast<int>(in.W(w));
    limits[2] = static_cast<int>(in.U16());
    limits[3] = static_cast<int>(in.W(w));
    v.groupCounts[2 * head] = static_cast<int>(in.U8());
    v.groupCounts[2 * head + 1] = static_cast<int>(in.U8());
  }
  if (in.cut()) return CalibrationImageError::kCut;
  int rowCount = 0;
  for (int g : v.groupCounts) rowCount += g;
  if (rowCount > CalibrationValues::kMaxTargetRows) return CalibrationImageError::kTooManyTargetRows;

  // Fresh points replace the old ones, so letter, value and text go back to their defaults.
  v.points.assign(pointCount, CalibrationPoint());
  for (CalibrationPoint& p : v.points) {
    p.x = in.I16();
    p.y = in.I16();
    p.kind = static_cast<int>(in.U8());
  }
  v.headTableLength = static_cast<int>(headLength);
  // Rows from headLength up keep what the caller had.
  for (auto& table : v.headTables) {
    for (unsigned i = 0; i < headLength; ++i) {
      table[i].x = in.I16();
      table[i].y = static_cast<int>(in.W(w));
    }
  }
  v.targetRows.assign(static_cast<std::size_t>(rowCount), CalibrationTargetRow());
  for (CalibrationTargetRow& r : v.targetRows) {
    r.servoOffset = in.I16();
    r.pointIndex = static_cast<int>(in.U8());
    r.spotX = in.I16();
    r.spotY = static_cast<int>(in.W(w));
  }
  for (unsigned char& f : v.headFlags) f = static_cast<unsigned char>(in.U8());
  // One test covers all reads since the head blocks. For device type 1 with 4 points, 3 head-table
  // rows and 10 target rows the image needs 26 + 20 + 18 + 60 + 4 = 128 bytes; with two-byte w
  // fields it needs 148. Bytes beyond that are not looked at.
  if (in.cut()) return CalibrationImageError::kCut;
  values = std::move(v);
  return CalibrationImageError::kNone;
}

CalibrationImageError EncodeCalibrationImage(const CalibrationValues& values, int deviceType,
                                             std::vector<std::uint8_t>& image) {
  image.clear();
  const int w = FieldWidth(deviceType);
  if (values.points.size() > CalibrationValues::kMaxPoints) return CalibrationImageError::kTooManyPoints;
  if (values.headTableLength < 0 || values.headTableLength > CalibrationValues::kMaxHeadTable)
    return CalibrationImageError::kHeadTableTooLong;
  if (values.targetRows.size() > CalibrationValues::kMaxTargetRows) return CalibrationImageError::kTooManyTargetRows;
  int rowCount = 0;
  for (int g : values.groupCounts) {
    // Without the range test, counts such as -1, 11, 0, 0 would add up to ten rows and pass the
    // comparison below.
    if (g < 0 || g > 255) return CalibrationImageError::kRowsDisagree;
    rowCount += g;
  }
  if (rowCount != static_cast<int>(values.targetRows.size())) return CalibrationImageError::kRowsDisagree;

  std::vector<std::uint8_t> bytes;
  ImageWriter out(bytes);
  for (int g : values.general) out.I16(g);
  out.U8(static_cast<int>(values.points.size()));
  out.U8(values.headTableLength);
  for (int head = 0; head < 2; ++head) {
    const int* limits = values.headLimits + 4 * head;
    out.U16(limits[0]);
    out.W(limits[1], w);
    out.U16(limits[2]);
    out.W(limits[3], w);
    out.U8(values.groupCounts[2 * head]);
    out.U8(values.groupCounts[2 * head + 1]);
  }
  for (const CalibrationPoint& p : values.points) {
    out.I16(p.x);
    out.I16(p.y);
    out.U8(p.kind);
  }
  for (const auto& table : values.headTables) {
    for (int i = 0; i < values.headTableLength; ++i) {
      out.I16(table[i].x);
      out.W(table[i].y, w);
    }
  }
  for (const CalibrationTargetRow& r : values.targetRows) {
    out.I16(r.servoOffset);
    out.U8(r.pointIndex);
    out.I16(r.spotX);
    out.W(r.spotY, w);
  }
  for (unsigned char f : values.headFlags) out.U8(f);
  if (out.failed()) return CalibrationImageError::kValueOutOfRange;
  image = std::move(bytes);
  return CalibrationImageError::kNone;
}

// Only neighbours are compared: offsets 5, 5 give true, while 5, 7, 5 give false.
bool HasRepeatedServoOffset(const std::vector<CalibrationTargetRow>& rows) {
  int previous = -9999;
  for (const CalibrationTargetRow& r : rows) {
    if (r.servoOffset == previous) return true;
    previous = r.servoOffset;
  }
  return false;
}

namespace {

// Where each head limit L1 .. L8 sits in the short form, from byte 8.
constexpr std::size_t kShortLimitAt[8] = {0, 1, 4, 5, 2, 3, 6, 7};

}  // namespace

// The count is measured from EEPROM byte 0, not from the start of the form. A false return leaves
// the fields as they were.
bool ShortCalibrationForm::Decode(const std::uint8_t* eeprom, std::size_t count) {
  if (count < kEnd) return false;
  const std::uint8_t* f = eeprom + kFirst;
  // The table maps a limit's index to its byte offset: L3, index 2, is at offset 4, EEPROM byte
  // 12.
  for (int i = 0; i < 8; ++i) headLimits[i] = f[kShortLimitAt[i]];
  for (int head = 0; head < 2; ++head)
    for (int axis = 0; axis < 2; ++axis) {
      // Head 2 tilt is at 8 + 4 + 2 = 14, EEPROM byte 22.
      const std::uint8_t* u = f + 8 + 4 * head + 2 * axis;
      servoUnits[head][axis] = vk::ReadLe16(u);
    }
  markDistanceHundredths = f[16];
  return true;
}

// All values are tested before the first write, so a false return leaves the buffer unchanged.
bool ShortCalibrationForm::Encode(std::uint8_t* eeprom, std::size_t count) const {
  if (count < kEnd) return false;
  for (int v : headLimits)
    if (v < 0 || v > 0xFF) return false;
  for (const auto& head : servoUnits)
    for (int v : head)
      if (v < 0 || v > 0xFFFF) return false;
  if (markDistanceHundredths < 0 || markDistanceHundredths > 0xFF) return false;
  std::uint8_t* f = eeprom + kFirst;
  for (int i = 0; i < 8; ++i) f[kShortLimitAt[i]] = static_cast<std::uint8_t>(headLimits[i]);
  for (int head = 0; head < 2; ++head)
    for (int axis = 0; axis < 2; ++axis) {
      std::uint8_t* u = f + 8 + 4 * head + 2 * axis;
      u[0] = static_cast<std::uint8_t>(servoUnits[head][axis]);
      u[1] = static_cast<std::uint8_t>(servoUnits[head][axis] >> 8);
    }
  f[16] = static_cast<std::uint8_t>(markDistanceHundredths);
  return true;
}

bool ShortCalibrationForm::IsBlank(const std::uint8_t* eeprom, std::size_t count) {
  // Too short an image counts as blank, so true does not prove that zeros were read.
  if (count < kEnd) return true;
  return std::all_of(eeprom + kFirst, eeprom + kEnd, [](std::uint8_t b) { return b == 0; });
}
