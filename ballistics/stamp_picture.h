// Pictures of the head stamp: the standard picture file ("Karn.BMP") read from its bytes with
// every header field checked before it is used, and pictures stretched to a line's size in grey.
#pragma once

#include "ballistics/head_stamp.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace trajex {

// The most of the file's bitmap header (information header and colour table) that is read.
constexpr size_t kBitmapHeaderLimit = 1068;

// A picture file's pixels in grey (rows from the top). False when the file is not a bitmap this
// reader takes: no "BM", a header shorter than 40 or longer than the limit, a bit count other
// than 1, 4, 8, 24 or 32, compression, a colour count above 256 or 2^bits, no pixels, or pixels
// beyond the file.
bool ParseStampBitmap(const uint8_t* file, size_t size, GreyBitmap* out);

// Grey of a colour pixel.
uint8_t GreyOf(uint8_t red, uint8_t green, uint8_t blue);

// The picture stretched to the size: each target pixel the mean of the source pixels it covers.
bool StretchGrey(const GreyBitmap& source, int width, int height, GreyBitmap* out);

// The pictures of the stamp: a line's own, or the standard picture, which is loaded once through
// Load and kept until Forget (RFClose).
class StampPictures : public IStampPictures {
 public:
  bool Stretch(const GreyBitmap* own, int width, int height, GreyBitmap* out) override;
  bool Size(const GreyBitmap* own, int* width, int* height) override;
  void Forget();

 protected:
  // Reads the standard picture; false when it cannot be had.
  virtual bool Load(GreyBitmap* out) = 0;

 private:
  const GreyBitmap* Standard();

  std::mutex lock_;
  bool loaded_ = false;
  GreyBitmap standard_;
};

}  // namespace trajex
