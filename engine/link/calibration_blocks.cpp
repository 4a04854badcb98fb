/*
 * Turns the three calibration records into byte images and back. Each Build function fills a
 * Writer in layout order and leaves the length word at offset 4 as zero until Finish sets it and
 * appends the CRC. Each Parse function checks length, magic, point counts and CRC before reading
 * fields through Reader at fixed offsets, and assigns the caller's record as its last step, so
 * refused input leaves that record unchanged. Builder and parser spell out the same layout
 * separately: a field that moves must move in both, and in the size constants.
 */
#include "calibration_blocks.h"

#include <cstring>

#include "common/crc32.h"

namespace vk::link {

namespace {

// Multi-byte values go out low byte first by shifting, so the byte order of the host does not
// matter.
class Writer {
 public:
  explicit Writer(size_t reserve) { bytes_.reserve(reserve); }
  void U8(uint8_t v) { bytes_.push_back(v); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
  }
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
  }
  // The argument is the total size to reach, not a number of zeros to add; a value below the
  // current size would cut bytes off.
  void Zeros(size_t upTo) { bytes_.resize(upTo, 0); }
  void Points(const std::vector<StoredServoPoint>& points) {
    for (const StoredServoPoint& p : points) {
      F32(p.angle);
      I16(p.value);
    }
  }
  // Overwrites two bytes that must already have been appended.
  void SetU16(size_t at, uint16_t v) {
    bytes_[at] = static_cast<uint8_t>(v);
    bytes_[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  // Sets the length word at 4 and closes with the CRC.
  std::vector<uint8_t> Finish() {
    // The added 4 stands for the CRC still to come: a VKC block without points has 74 bytes here
    // and stores 78. This must precede the CRC, which covers the length word too. The word has 16
    // bits, so the whole block has to stay below 65536 bytes.
    SetU16(4, static_cast<uint16_t>(bytes_.size() + 4));
    U32(Crc32(bytes_.data(), bytes_.size()));
    // The buffer is moved out, so nothing may be written after Finish.
    return std::move(bytes_);
  }
  size_t size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
};

// Reads within a length that the caller has checked covers every field read.
class Reader {
 public:
  explicit Reader(const uint8_t* p) : p_(p) {}
  uint8_t U8(size_t at) const { return p_[at]; }
  uint16_t U16(size_t at) const { return static_cast<uint16_t>(p_[at] | (p_[at + 1] << 8)); }
  int16_t I16(size_t at) const { return static_cast<int16_t>(U16(at)); }
  uint32_t U32(size_t at) const { return U16(at) | (static_cast<uint32_t>(U16(at + 2)) << 16); }
  float F32(size_t at) const {
    uint32_t bits = U32(at);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
  }
  void Floats(size_t at, float* out, int n) const {
    for (int i = 0; i < n; ++i) out[i] = F32(at + 4 * static_cast<size_t>(i));
  }
  // Each point takes 6 bytes, a float angle followed by a 16-bit value, matching Writer::Points.
  std::vector<StoredServoPoint> Points(size_t at, size_t n) const {
    std::vector<StoredServoPoint> points(n);
    for (size_t i = 0; i < n; ++i) points[i] = {F32(at + 6 * i), I16(at + 6 * i + 4)};
    return points;
  }

 private:
  const uint8_t* p_;
};

// Compares the closing zero as well as the letters, so the caller must have at least 4 bytes.
bool MagicIs(const uint8_t* data, const char* magic) { return std::memcmp(data, magic, 4) == 0; }

// Needs a length of at least 4, since the subtraction is unsigned and would wrap.
bool CrcHolds(const uint8_t* data, size_t length) { return Reader(data).U32(length - 4) == Crc32(data, length - 4); }

constexpr char kVkcMagic[4] = {'V', 'K', 'C', 0};
constexpr char kVkiMagic[4] = {'V', 'K', 'I', 0};
constexpr char kVksMagic[4] = {'V', 'K', 'S', 0};

}  // namespace

std::vector<uint8_t> BuildVkcBlock(const VkcBlock& b) {
  Writer w(kVkcFixedBytes + kStoredPointBytes * (b.heads[0].pan.size() + b.heads[1].pan.size()));
  w.Bytes(kVkcMagic, 4);
  w.U16(0);
  w.U8(b.acousticBase);
  w.U8(b.panTypes);
  w.I16(b.panOffset[0]);
  w.I16(b.panOffset[1]);
  w.Bytes(b.settings, sizeof b.settings);
  w.U16(static_cast<uint16_t>(b.heads[0].pan.size()));
  w.U16(static_cast<uint16_t>(b.heads[1].pan.size()));
  for (const VkcBlock::Head& h : b.heads) {
    for (float v : h.pivot) w.F32(v);
    w.F32(h.panSlope);
    for (float v : h.imagerOffsets) w.F32(v);
  }
  // Points of both heads come after both fixed parts, so the fixed offsets do not depend on the
  // point counts.
  for (const VkcBlock::Head& h : b.heads) w.Points(h.pan);
  return w.Finish();
}

uint16_t ParseVkcBlock(const uint8_t* data, size_t length, VkcBlock* block) {
  // The size test comes first so that the length word and the counts at 22 and 24 can be read.
  if (length < kVkcPointsAt || Reader(data).U16(4) != length) return kNoCalibrationDataIsDefinedForTheSimulator;
  if (!MagicIs(data, kVkcMagic)) return kCalibrationDataFormatWithinSimulatorIsUnknown;
  const Reader r(data);
  const size_t n1 = r.U16(22), n2 = r.U16(24);
  // With 3 and 4 points the length must be 78 + 6 * 7 = 120. This also rejects lengths of 74 to
  // 77, which pass the first test.
  if (length != kVkcFixedBytes + kStoredPointBytes * (n1 + n2) || !CrcHolds(data, length))
    return kCalibrationDataWithinSimulatorIsInvalid;
  VkcBlock b;
  b.acousticBase = r.U8(6);
  b.panTypes = r.U8(7);
  b.panOffset[0] = r.I16(8);
  b.panOffset[1] = r.I16(10);
  std::memcpy(b.settings, data + 12, sizeof b.settings);
  for (int h = 0; h < 2; ++h) {
    const size_t at = 26 + 24 * static_cast<size_t>(h);
    r.Floats(at, b.heads[h].pivot, 3);
    b.heads[h].panSlope = r.F32(at + 12);
    r.Floats(at + 16, b.heads[h].imagerOffsets, 2);
  }
  b.heads[0].pan = r.Points(kVkcPointsAt, n1);
  // Head 2 starts where head 1 ends: with 3 points in head 1, at 74 + 18 = 92.
  b.heads[1].pan = r.Points(kVkcPointsAt + kStoredPointBytes * n1, n2);
  *block = std::move(b);
  return 0;
}

// The camera list needs 2 to 32 points with strictly rising angles, or ParseVkiBlock refuses the
// result; nothing here checks that.
std::vector<uint8_t> BuildVkiBlock(const VkiBlock& b) {
  Writer w(kVkiFixedBytes + 16 * b.camera.size() + kStoredPointBytes * b.tilt.size());
  w.Bytes(kVkiMagic, 4);
  w.U16(0);
  for (float v : b.laserExit) w.F32(v);
  for (float v : b.imager) w.F32(v);
  w.F32(b.panOffset);
  w.F32(b.tiltOffset);
  for (float v : b.keptCentre) w.F32(v);
  for (float v : b.keptBasis1) w.F32(v);
  w.F32(b.tiltSlope);
  w.Bytes(b.imagerDefaults, sizeof b.imagerDefaults);
  w.U8(b.tiltType);
  w.I16(b.tiltServoOffset);
  w.U16(static_cast<uint16_t>(b.camera.size()));
  w.U16(static_cast<uint16_t>(b.tilt.size()));
  for (const CameraPoint& p : b.camera) {
    w.F32(p.angle);
    w.I16(p.x);
    w.I16(p.y);
    w.F32(p.u);
    w.F32(p.w);
  }
  w.Points(b.tilt);
  return w.Finish();
}

uint16_t ParseVkiBlock(const uint8_t* data, size_t length, VkiBlock* block) {
  // Six bytes are just enough to read the length word, so a block that is absent or cut short is
  // reported as missing before its magic is looked at.
  if (length < 6 || Reader(data).U16(4) != length) return kMissingCalibrationDataForRequiredHead;
  if (!MagicIs(data, kVkiMagic)) return kCalibrationDataFormatWithinSimulatorIsUnknown;
  if (length < kVkiFixedBytes) return kCalibrationDataWithinSimulatorIsInvalid;
  const Reader r(data);
  const size_t n = r.U16(86), m = r.U16(88);
  // With 2 camera and 3 tilt points the length must be 94 + 32 + 18 = 144. The CRC is computed
  // only once the counts fit.
  if (n < kMinCameraPoints || n > kMaxCameraPoints || length != kVkiFixedBytes + 16 * n + kStoredPointBytes * m ||
      !CrcHolds(data, length))
    return kCalibrationDataWithinSimulatorIsInvalid;
  VkiBlock b;
  r.Floats(6, b.laserExit, 3);
  r.Floats(18, b.imager, 3);
  b.panOffset = r.F32(30);
  b.tiltOffset = r.F32(34);
  r.Floats(38, b.keptCentre, 3);
  r.Floats(50, b.keptBasis1, 3);
  b.tiltSlope = r.F32(62);
  std::memcpy(b.imagerDefaults, data + 66, sizeof b.imagerDefaults);
  b.tiltType = r.U8(83);
  b.tiltServoOffset = r.I16(84);
  b.camera.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const size_t at = kVkiPointsAt + 16 * i;
    b.camera[i] = CameraPoint{r.F32(at), r.I16(at + 4), r.I16(at + 6), r.F32(at + 8), r.F32(at + 12)};
    // NaN angles fail this too.
    if (i > 0 && !(b.camera[i].angle > b.camera[i - 1].angle)) return kCalibrationDataWithinSimulatorIsInvalid;
  }
  b.tilt = r.Points(kVkiPointsAt + 16 * n, m);
  *block = std::move(b);
  return 0;
}

std::vector<uint8_t> BuildVksFile(const VksFile& f) {
  Writer w(kVksFixedBytes + kStoredPointBytes * f.points.size());
  w.Bytes(kVksMagic, 4);
  w.U16(0);
  w.U8(f.axis);
  w.U8(f.servoType);
  w.I16(f.servoOffset);
  w.F32(f.slope);
  // Pads from the end of the slope at 14 up to 270, so that the count lands at 270 and the points
  // at 272.
  w.Zeros(kVksPointsAt - 2);
  w.U16(static_cast<uint16_t>(f.points.size()));
  w.Points(f.points);
  return w.Finish();
}

uint16_t ParseVksFile(const uint8_t* data, size_t length, VksFile* file) {
  // Fewer than 4 bytes cannot show a wrong magic, so such a file falls through to the invalid
  // result below.
  if (length >= 4 && !MagicIs(data, kVksMagic)) return kCalibrationDataFormatWithinSimulatorIsUnknown;
  if (length < kVksFixedBytes) return kCalibrationDataWithinSimulatorIsInvalid;
  const Reader r(data);
  const size_t n = r.U16(kVksPointsAt - 2);
  // The axis byte may only be 0 or 1; a larger one is refused even when the CRC holds.
  if (r.U16(4) != length || length != kVksFixedBytes + kStoredPointBytes * n || !CrcHolds(data, length) || r.U8(6) > 1)
    return kCalibrationDataWithinSimulatorIsInvalid;
  VksFile f;
  f.axis = r.U8(6);
  f.servoType = r.U8(7);
  f.servoOffset = r.I16(8);
  f.slope = r.F32(10);
  f.points = r.Points(kVksPointsAt, n);
  *file = std::move(f);
  return 0;
}

}  // namespace vk::link
