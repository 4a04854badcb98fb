/*
 * Builds a unit's calibration as two kinds of byte block and stores them in the emulated memories.
 * DefaultCalibrationSeed fills the plain values, ControllerBlock and ImagerBlock serialise them
 * through the little-endian writer, and SeedCalibration frames each block with a length and a
 * checksum byte before saving the store. Every block starts with a four-byte tag and a blank
 * length word that Close later fills, so the tag and that word have to be written first and Close
 * called last. The field order in the two block functions is the stored format.
 */
#include "calibration_seed.h"

#include <cstring>

#include "unit_model.h"

namespace simunit {

namespace {

// Bitwise CRC-32 in its reflected form. 0u - (crc & 1u) is either zero or all ones, so the
// polynomial is mixed in exactly when the bit shifted out is 1, without a branch.
uint32_t Crc32(const std::vector<uint8_t>& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Appends values low byte first whatever the host's byte order: U16(0x1234) stores 34 12. Signed
// values are cast to unsigned by the callers, which keeps their two's complement, so -5 goes out
// as FB FF.
class Out {
 public:
  void U8(uint8_t v) { bytes.push_back(v); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void F32(float v) {
    uint32_t bits;
    // Copies the bit pattern of the float; a cast would convert the number instead.
    std::memcpy(&bits, &v, 4);
    U32(bits);
  }
  void Floats(const float* v, int n) {
    for (int i = 0; i < n; ++i) F32(v[i]);
  }
  void Points(const std::vector<SeedPoint>& points) {
    for (const SeedPoint& p : points) {
      F32(p.angle);
      U16(static_cast<uint16_t>(p.value));
    }
  }
  // The length word at 4, then the CRC of everything before it.
  std::vector<uint8_t> Close() {
    // The 4 counts the CRC that is still to come, so the stored length is that of the finished
    // block. It is patched in before the CRC is taken, because the CRC covers it too. The default
    // controller block has 140 bytes here and stores 144.
    const size_t length = bytes.size() + 4;
    bytes[4] = static_cast<uint8_t>(length);
    bytes[5] = static_cast<uint8_t>(length >> 8);
    U32(Crc32(bytes));
    return bytes;
  }
  std::vector<uint8_t> bytes;
};

// Samples a straight line at evenly spaced angles; the cast drops the fraction. With from -0.6,
// step 0.3, centre 9200 and slope 2100 the third point is angle 0, value 9200.
std::vector<SeedPoint> Table(int count, float from, float step, float centre, float slope) {
  std::vector<SeedPoint> points;
  for (int i = 0; i < count; ++i) {
    const float angle = from + step * static_cast<float>(i);
    points.push_back({angle, static_cast<int16_t>(centre + slope * angle)});
  }
  return points;
}

}  // namespace

CalibrationSeed DefaultCalibrationSeed() {
  CalibrationSeed s;
  s.acousticBase = 48;
  s.panTypes = 0x21;
  s.panOffset[0] = 12;
  s.panOffset[1] = -8;
  for (int i = 0; i < 10; ++i) s.settings[i] = static_cast<uint8_t>(i + 1);
  for (int h = 0; h < 2; ++h) {
    CalibrationSeed::Head& head = s.heads[h];
    // The heads as a unit of the nominal set-up has them: 0.1 m either side of its centre, each
    // imager looking straight ahead (-z) with 1187 spot units per unit of tangent (a type-2
    // imager seeing 0.9 m either side of its centre line 3 m away).
    head.pivot[0] = h == 0 ? -0.1f : 0.1f;
    head.pivot[1] = 0;
    head.pivot[2] = 0;
    head.panSlope = 2100.0f;
    head.imagerOffsets[0] = 0.02f * static_cast<float>(h + 1);
    head.imagerOffsets[1] = -0.01f;
    // Five points cover -0.6 to 0.6 and six cover -0.75 to 0.75. The heads differ in count, which
    // is why the controller block carries one count per head.
    head.pan = h == 0 ? Table(5, -0.6f, 0.3f, 9200, 2100) : Table(6, -0.75f, 0.3f, 9200, 2100);
    head.laserExit[0] = 0.01f;
    head.laserExit[1] = 0.02f;
    head.laserExit[2] = 0.03f;
    head.imager[0] = 0.04f;
    head.imager[1] = -0.05f;
    head.imager[2] = 0.06f;
    head.panOffset = 0.01f * static_cast<float>(h + 1);
    head.tiltOffset = -0.02f;
    head.keptCentre[0] = 0;
    head.keptCentre[1] = 0;
    head.keptCentre[2] = -1;
    head.keptBasis1[0] = 1;
    head.keptBasis1[1] = 0;
    head.keptBasis1[2] = 0;
    head.tiltSlope = 1800.0f;
    // Gain 9, exposure 55, DAC offset 3, channel gains 10-13: unlike any type's defaults.
    const uint8_t defaults[17] = {9, 0, 55, 0, 3, 10, 11, 12, 13, 0, 0, 0, 0, 0, 0, 0, 0};
    // The local array must stay at 17 entries like the field, since its size decides how much is
    // copied.
    std::memcpy(head.imagerDefaults, defaults, sizeof defaults);
    head.tiltType = 1;
    head.tiltServoOffset = static_cast<int16_t>(h == 0 ? 5 : -5);
    constexpr float kQuarter = 1.5707964f;
    constexpr int16_t kScale = 1187;
    head.camera = {{-kQuarter, 0, -kScale, 0, 1}, {0, kScale, 0, 1, 0}, {kQuarter, 0, kScale, 0, -1}};
    head.tilt = Table(4, -0.45f, 0.3f, 7000, 1800);
  }
  return s;
}

std::vector<uint8_t> ControllerBlock(const CalibrationSeed& s) {
  Out o;
  for (char c : {'V', 'K', 'C', '\0'}) o.U8(static_cast<uint8_t>(c));
  // Holds the place of the length at offset 4; Close overwrites it.
  o.U16(0);
  o.U8(s.acousticBase);
  o.U8(s.panTypes);
  o.U16(static_cast<uint16_t>(s.panOffset[0]));
  o.U16(static_cast<uint16_t>(s.panOffset[1]));
  for (uint8_t b : s.settings) o.U8(b);
  // The counts precede the tables because the points are packed without any separator: a reader
  // needs the first count to find where head 2's points begin.
  o.U16(static_cast<uint16_t>(s.heads[0].pan.size()));
  o.U16(static_cast<uint16_t>(s.heads[1].pan.size()));
  for (const CalibrationSeed::Head& h : s.heads) {
    o.Floats(h.pivot, 3);
    o.F32(h.panSlope);
    o.Floats(h.imagerOffsets, 2);
  }
  // A second loop, so that the fixed parts of both heads lie together in the first 74 bytes and
  // the variable tables follow.
  for (const CalibrationSeed::Head& h : s.heads) o.Points(h.pan);
  return o.Close();
}

// Takes the head as index 0 or 1, without a check. The default seed gives 162 bytes before the CRC
// and 166 with it.
std::vector<uint8_t> ImagerBlock(const CalibrationSeed& s, int head) {
  const CalibrationSeed::Head& h = s.heads[head];
  Out o;
  for (char c : {'V', 'K', 'I', '\0'}) o.U8(static_cast<uint8_t>(c));
  o.U16(0);
  o.Floats(h.laserExit, 3);
  o.Floats(h.imager, 3);
  o.F32(h.panOffset);
  o.F32(h.tiltOffset);
  o.Floats(h.keptCentre, 3);
  o.Floats(h.keptBasis1, 3);
  o.F32(h.tiltSlope);
  for (uint8_t b : h.imagerDefaults) o.U8(b);
  o.U8(h.tiltType);
  o.U16(static_cast<uint16_t>(h.tiltServoOffset));
  o.U16(static_cast<uint16_t>(h.camera.size()));
  o.U16(static_cast<uint16_t>(h.tilt.size()));
  for (const SeedCameraPoint& p : h.camera) {
    o.F32(p.angle);
    o.U16(static_cast<uint16_t>(p.x));
    o.U16(static_cast<uint16_t>(p.y));
    o.F32(p.u);
    o.F32(p.w);
  }
  o.Points(h.tilt);
  return o.Close();
}

bool SeedCalibration(UnitModel& unit, const CalibrationSeed& seed) {
  const UnitConfig& c = unit.config();
  UnitStore& store = unit.store();
  // The flash file: a header page (length, checksum byte) and the data pages, summing to 0xAA.
  const std::vector<uint8_t> vkc = ControllerBlock(seed);
  const size_t page = c.flashPageSize;
  // The store's flash begins at the header page, so unit addresses are made relative to it.
  const size_t dataAt = static_cast<size_t>(c.flashDataStart - c.flashHeaderPage);
  const size_t padded = (vkc.size() + page - 1) / page * page;
  if (page == 0 || vkc.size() > c.flashCapacity || dataAt + padded > store.flash.size()) return false;
  // Header and data pages are cleared first because FlashCorrupt sums whole pages: leftovers
  // behind the block would spoil the checksum computed below from the length and block bytes
  // alone.
  std::fill(store.flash.begin(), store.flash.begin() + static_cast<long>(page), 0);
  std::fill(store.flash.begin() + static_cast<long>(dataAt), store.flash.begin() + static_cast<long>(dataAt + padded),
            0);
  std::copy(vkc.begin(), vkc.end(), store.flash.begin() + static_cast<long>(dataAt));
  store.flash[0] = static_cast<uint8_t>(vkc.size());
  store.flash[1] = static_cast<uint8_t>(vkc.size() >> 8);
  uint32_t sum = store.flash[0] + store.flash[1];
  for (uint8_t b : vkc) sum += b;
  store.flash[2] = static_cast<uint8_t>((c.firmware >= 40 ? 0xAA : 0x55) - sum);

  // Each imager's block: a 16-byte header at its calibration word, the data padded with 0xFF.
  for (int h = 0; h < 2; ++h) {
    // Type 0 means that the head has no imager, so nothing is written for it.
    if (c.imagerType[h] == 0) continue;
    const std::vector<uint8_t> vki = ImagerBlock(seed, h);
    std::vector<uint8_t>& memory = store.imagerProgram[h];
    const size_t at = c.imagerCalibration[h];
    // The data is rounded up to whole 16-byte pages behind the header: 166 bytes take 176, so the
    // area ends at + 192.
    const size_t end = at + 16 + (vki.size() + 15) / 16 * 16;
    if (end > memory.size()) return false;
    std::fill(memory.begin() + static_cast<long>(at), memory.begin() + static_cast<long>(end), 0xFF);
    memory[at] = static_cast<uint8_t>(vki.size());
    memory[at + 1] = static_cast<uint8_t>(vki.size() >> 8);
    std::copy(vki.begin(), vki.end(), memory.begin() + static_cast<long>(at + 16));
    // The checksum byte must be zero while the area is summed, as the fill left 0xFF there. The
    // sum includes the 0xFF padding and the unused header bytes.
    memory[at + 2] = 0;
    uint32_t imagerSum = 0;
    for (size_t i = at; i < end; ++i) imagerSum += memory[i];
    memory[at + 2] = static_cast<uint8_t>(0xAA - imagerSum);
  }
  return store.Save();
}

}  // namespace simunit
