/*
 * Turns the bytes of an uncompressed bitmap into top-down grey pixels and resamples such pictures
 * to a requested size. The parser finishes its bounds checks before it writes the result, so the
 * pixel loop indexes without further tests. StampPictures puts the caller's own picture ahead of
 * the shared standard one, which is loaded on first need under a lock and dropped by Forget.
 */
#include "ballistics/stamp_picture.h"

#include <algorithm>

#include "common/little_endian.h"

namespace trajex {

namespace {

constexpr size_t kFileHeader = 14;
constexpr int kMaxSide = 4096;

}  // namespace

uint8_t GreyOf(uint8_t red, uint8_t green, uint8_t blue) {
  // The weights add up to 100 and the 50 rounds to nearest, so white stays 255 and pure red gives
  // (7650 + 50) / 100 = 77.
  return static_cast<uint8_t>((red * 30 + green * 59 + blue * 11 + 50) / 100);
}

bool ParseStampBitmap(const uint8_t* file, size_t size, GreyBitmap* out) {
  // 54 bytes cover every fixed field read below, the last being the colour count at info + 32.
  if (!file || size < kFileHeader + 40 || file[0] != 'B' || file[1] != 'M') return false;
  const uint8_t* info = file + kFileHeader;
  const uint32_t headerSize = vk::ReadLe32(info);
  if (headerSize < 40 || headerSize > kBitmapHeaderLimit || kFileHeader + headerSize > size) return false;
  const int32_t width = static_cast<int32_t>(vk::ReadLe32(info + 4));
  const int32_t rawHeight = static_cast<int32_t>(vk::ReadLe32(info + 8));
  const uint16_t bits = vk::ReadLe16(info + 14);
  const uint32_t compression = vk::ReadLe32(info + 16);
  const uint32_t imageSize = vk::ReadLe32(info + 20);
  uint32_t colours = vk::ReadLe32(info + 32);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  if (compression != 0) return false;
  // The range test comes before the negation below, which would overflow for the lowest 32-bit
  // value.
  if (width <= 0 || width > kMaxSide || rawHeight == 0 || rawHeight < -kMaxSide || rawHeight > kMaxSide) return false;
  const int height = rawHeight < 0 ? -rawHeight : rawHeight;
  // The bits < 32 test must come first, because shifting a 32-bit one by 32 is undefined.
  if (colours > 256 || (bits < 32 && colours > (1u << bits))) return false;
  if (colours == 0 && bits <= 8) colours = 1u << bits;
  const size_t paletteBytes = static_cast<size_t>(colours) * 4;
  if (headerSize + paletteBytes > kBitmapHeaderLimit) return false;
  const size_t pixelsAt = kFileHeader + headerSize + paletteBytes;
  // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, which take 16 bytes.
  const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  const size_t needed = stride * static_cast<size_t>(height);
  // pixelsAt is compared with size before the subtraction, which would otherwise wrap around to a
  // huge value.
  if (needed == 0 || (imageSize != 0 && imageSize < needed) || pixelsAt > size || size - pixelsAt < needed)
    return false;
  const uint8_t* palette = info + headerSize;
  const uint8_t* pixels = file + pixelsAt;
  out->width = width;
  out->height = height;
  out->bits.assign(static_cast<size_t>(width) * height, 0);
  for (int row = 0; row < height; ++row) {
    // Rows are stored from the bottom unless the height is negative.
    const uint8_t* line = pixels + stride * static_cast<size_t>(rawHeight > 0 ? height - 1 - row : row);
    for (int x = 0; x < width; ++x) {
      uint8_t grey;
      if (bits >= 24) {
        const uint8_t* p = line + static_cast<size_t>(x) * (bits / 8);
        grey = GreyOf(p[2], p[1], p[0]);
      } else {
        const size_t bit = static_cast<size_t>(x) * bits;
        // The leftmost pixel sits in the highest bits: with 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0.
        const unsigned shift = 8 - bits - bit % 8;
        const unsigned index = (line[bit / 8] >> shift) & ((1u << bits) - 1);
        // A table may hold fewer than 2^bits colours, so an index beyond it takes the last entry.
        const uint8_t* c = palette + static_cast<size_t>(std::min<unsigned>(index, colours - 1)) * 4;
        grey = GreyOf(c[2], c[1], c[0]);
      }
      out->bits[static_cast<size_t>(row) * width + x] = grey;
    }
  }
  return true;
}

bool StretchGrey(const GreyBitmap& source, int width, int height, GreyBitmap* out) {
  if (width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0) return false;
  // out must not be the source itself, as its size and pixels are overwritten before the source is
  // read.
  out->width = width;
  out->height = height;
  out->bits.assign(static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    const int y0 = static_cast<int>(static_cast<int64_t>(y) * source.height / height);
    // Shrinking 5 rows to 2 averages rows 0-1, then 2-4. When enlarging, the range could be empty,
    // so at least one row is kept and count is never zero.
    const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(y + 1) * source.height / height));
    for (int x = 0; x < width; ++x) {
      const int x0 = static_cast<int>(static_cast<int64_t>(x) * source.width / width);
      const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<int64_t>(x + 1) * source.width / width));
      unsigned sum = 0;
      for (int v = y0; v < y1; ++v)
        for (int u = x0; u < x1; ++u) sum += source.At(u, v);
      const unsigned count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      out->bits[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>((sum + count / 2) / count);
    }
  }
  return true;
}

const GreyBitmap* StampPictures::Standard() {
  // Held through Load, so threads asking together load the picture once.
  std::lock_guard<std::mutex> hold(lock_);
  if (!loaded_) {
    GreyBitmap picture;
    if (!Load(&picture)) return nullptr;  // tried again next time: the file may come
    standard_ = std::move(picture);
    loaded_ = true;
  }
  return &standard_;
}

bool StampPictures::Stretch(const GreyBitmap* own, int width, int height, GreyBitmap* out) {
  const GreyBitmap* picture = own ? own : Standard();
  return picture && StretchGrey(*picture, width, height, out);
}

bool StampPictures::Size(const GreyBitmap* own, int* width, int* height) {
  const GreyBitmap* picture = own ? own : Standard();
  if (!picture) return false;
  *width = picture->width;
  *height = picture->height;
  return true;
}

void StampPictures::Forget() {
  std::lock_guard<std::mutex> hold(lock_);
  loaded_ = false;
  standard_ = GreyBitmap{};
}

}  // namespace trajex
