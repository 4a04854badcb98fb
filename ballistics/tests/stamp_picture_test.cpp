// The standard head-stamp picture file: what is read from it, and every header that would make
// the reader go past its header buffer or the file refused.
#include "ballistics/stamp_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

using namespace trajex;

namespace {

// Bitmap fields are little-endian, so the lowest byte goes first whatever the host's byte order.
// The vector must already reach at + 4, as the index isn't checked.
void Put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& f, size_t at, uint16_t v) {
  f[at] = static_cast<uint8_t>(v);
  f[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A bottom-up 8-bit grey file, width x height, pixel (x, y from the top) = 10 y + x.
std::vector<uint8_t> GreyFile(int width, int height) {
  // Bitmap rows are padded to a multiple of four bytes: width 5 takes 8, width 8 stays 8.
  const size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
  // File header, info header, 256 palette entries of four bytes, then the rows. For 5 x 3 that is
  // 1078 + 24 = 1102 bytes.
  std::vector<uint8_t> f(14 + 40 + 1024 + stride * height, 0);
  f[0] = 'B';
  f[1] = 'M';
  Put32(f, 2, static_cast<uint32_t>(f.size()));
  Put32(f, 10, 14 + 40 + 1024);
  Put32(f, 14, 40);
  Put32(f, 18, static_cast<uint32_t>(width));
  Put32(f, 22, static_cast<uint32_t>(height));
  Put16(f, 26, 1);
  Put16(f, 28, 8);
  Put32(f, 34, static_cast<uint32_t>(stride * height));
  // Blue, green and red of entry i all equal i, so the grey read back is the stored index itself.
  // The fourth byte of each entry stays 0.
  for (int i = 0; i < 256; ++i) f[54 + i * 4] = f[55 + i * 4] = f[56 + i * 4] = static_cast<uint8_t>(i);
  // The top row is stored last: with height 3, y = 0 goes to stored row 2.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      f[14 + 40 + 1024 + stride * (height - 1 - y) + x] = static_cast<uint8_t>(10 * y + x);
  return f;
}

// A file that can't be opened gives an empty vector, so a missing picture shows up as a failed
// parse in the test that wanted it.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(StampPicture, AGreyFileReadsRowsFromTheTop) {
  const std::vector<uint8_t> f = GreyFile(5, 3);
  GreyBitmap b;
  ASSERT_TRUE(ParseStampBitmap(f.data(), f.size(), &b));
  EXPECT_EQ(b.width, 5);
  EXPECT_EQ(b.height, 3);
  EXPECT_EQ(b.At(0, 0), 0);
  EXPECT_EQ(b.At(4, 0), 4);
  // 10 * 2 + 2 = 22. This pixel is in the bottom row, which is stored first, so a reader that
  // forgot to flip the rows would give 2.
  EXPECT_EQ(b.At(2, 2), 22);
}

TEST(StampPicture, TheShippedPicturesAreRead) {
  const std::string top = std::string(VK_TEST_SOURCE_DIR) + "/../";
  struct File {
    std::string path;
    int width, height;
    int centre;  // grey at the middle
  } files[] = {
      {top + "content/Karn.BMP", 64, 64, 255},                         // the star's centre is raised
      {top + "ballistics/win/tests/data/Background.bmp", 64, 48, 65},  // slate blue in grey
      {top + "ballistics/fuzz/seeds/stamp_bitmap/one_bit.bmp", 9, 3, 255},
      {top + "ballistics/fuzz/seeds/stamp_bitmap/four_bit.bmp", 5, 2, 34},
  };
  for (const File& file : files) {
    const std::vector<uint8_t> bytes = ReadFile(file.path);
    GreyBitmap b;
    ASSERT_TRUE(ParseStampBitmap(bytes.data(), bytes.size(), &b)) << file.path;
    EXPECT_EQ(b.width, file.width) << file.path;
    EXPECT_EQ(b.height, file.height) << file.path;
    // Integer division picks the pixel: (4, 1) in the 9 x 3 file, (2, 1) in the 5 x 2 one.
    EXPECT_EQ(b.At(file.width / 2, file.height / 2), file.centre) << file.path;
  }
  // The star has an unraised background.
  const std::vector<uint8_t> karn = ReadFile(top + "content/Karn.BMP");
  GreyBitmap b;
  ASSERT_TRUE(ParseStampBitmap(karn.data(), karn.size(), &b));
  EXPECT_EQ(b.At(0, 0), 0);
}

// Each case damages one thing in a file that is otherwise good. The offsets are those of the
// bitmap headers: 14 header size, 18 width, 22 height, 28 bits per pixel, 30 compression, 34 image
// size, 46 colours used.
TEST(StampPicture, HeadersThatWouldReadPastTheBufferOrTheFileAreRefused) {
  struct Case {
    const char* what;
    void (*spoil)(std::vector<uint8_t>&);
  } cases[] = {
      {"no BM", [](std::vector<uint8_t>& f) { f[1] = 'X'; }},
      {"header of 39 bytes", [](std::vector<uint8_t>& f) { Put32(f, 14, 39); }},
      {"header beyond the 1068-byte buffer", [](std::vector<uint8_t>& f) { Put32(f, 14, 1069); }},
      {"header and palette beyond the buffer", [](std::vector<uint8_t>& f) { Put32(f, 14, 124); }},
      {"16 bits per pixel", [](std::vector<uint8_t>& f) { Put16(f, 28, 16); }},
      {"2 bits per pixel", [](std::vector<uint8_t>& f) { Put16(f, 28, 2); }},
      {"257 colours", [](std::vector<uint8_t>& f) { Put32(f, 46, 257); }},
      {"more colours than 4 bits hold",
       [](std::vector<uint8_t>& f) {
         // Four bits allow 16 colours, so 17 is one too many. The narrower rows still fit in the
         // file, which leaves the colour count as the reason for refusal.
         Put16(f, 28, 4);
         Put32(f, 46, 17);
       }},
      {"width 0", [](std::vector<uint8_t>& f) { Put32(f, 18, 0); }},
      {"height 0", [](std::vector<uint8_t>& f) { Put32(f, 22, 0); }},
      {"negative width", [](std::vector<uint8_t>& f) { Put32(f, 18, 0xFFFFFFFB); }},
      {"pixels beyond the file", [](std::vector<uint8_t>& f) { Put32(f, 22, 4); }},
      {"a huge width", [](std::vector<uint8_t>& f) { Put32(f, 18, 0x40000000); }},
      {"a stated size below the pixels", [](std::vector<uint8_t>& f) { Put32(f, 34, 8); }},
      {"run-length compression", [](std::vector<uint8_t>& f) { Put32(f, 30, 1); }},
      {"cut in the header", [](std::vector<uint8_t>& f) { f.resize(30); }},
      {"cut in the pixels", [](std::vector<uint8_t>& f) { f.pop_back(); }},
  };
  for (const Case& c : cases) {
    // A fresh file for each case keeps one case's damage out of the next. Unspoilt it has 24 pixel
    // bytes, so height 4 would need 32, and losing a single byte is already too much.
    std::vector<uint8_t> f = GreyFile(5, 3);
    c.spoil(f);
    GreyBitmap b;
    EXPECT_FALSE(ParseStampBitmap(f.data(), f.size(), &b)) << c.what;
  }
  // A top-down file (negative height) is read as it is.
  std::vector<uint8_t> f = GreyFile(5, 3);
  // This is -3 as a signed number. The size is unchanged, so the file still holds enough pixels
  // and just the row order differs.
  Put32(f, 22, 0xFFFFFFFD);
  GreyBitmap b;
  ASSERT_TRUE(ParseStampBitmap(f.data(), f.size(), &b));
  EXPECT_EQ(b.At(0, 0), 20) << "the first stored row is the top one";
}

TEST(StampPicture, StretchingAveragesWhatEachPixelCovers) {
  GreyBitmap source;
  source.width = 4;
  source.height = 2;
  source.bits = {0, 100, 200, 255, 0, 100, 200, 255};
  GreyBitmap half;
  ASSERT_TRUE(StretchGrey(source, 2, 1, &half));
  // Each target pixel covers a 2 x 2 block: (0 + 100) / 2 = 50, and (200 + 255) / 2 = 227.5, which
  // rounds up to 228.
  EXPECT_EQ(half.At(0, 0), 50);
  EXPECT_EQ(half.At(1, 0), 228);
  GreyBitmap grown;
  ASSERT_TRUE(StretchGrey(source, 8, 4, &grown));
  // At double size, target (2, 3) falls inside source pixel (1, 1) and keeps its value without
  // blending.
  EXPECT_EQ(grown.At(2, 3), 100);
  EXPECT_FALSE(StretchGrey(source, 0, 4, &grown));
}
