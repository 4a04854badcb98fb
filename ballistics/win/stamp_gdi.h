// The head stamp's window-system side: the record's lines read from the caller's memory (32-bit
// pointers and bitmap handles), glyphs drawn by GDI, and the standard picture "Karn.BMP" read by
// its full path beside Trajex.dll.
#pragma once

#include "ballistics/library.h"
#include "ballistics/stamp_picture.h"

#include <windows.h>

#include <string>

namespace trajex {

class GdiStampGlyphs : public IStampGlyphs {
 public:
  bool Fetch(const FontRequest& font, const std::string& face, int height, const std::string& text,
             std::vector<StampGlyph>* glyphs) override;
};

// The standard picture from a file named by its full path.
class FileStampPictures : public StampPictures {
 public:
  explicit FileStampPictures(std::wstring path) : path_(std::move(path)) {}

 protected:
  bool Load(GreyBitmap* out) override;

 private:
  std::wstring path_;
};

// A bitmap handle's pixels in grey; false when the handle is not a bitmap.
bool GreyOfBitmap(HBITMAP bitmap, GreyBitmap* out);

class GdiStampSource : public IStampSource {
 public:
  // module: the library, beside which "Karn.BMP" lies.
  explicit GdiStampSource(HMODULE module);
  int Decode(const BaseStampHeader* record, std::vector<StampLine>* lines,
             std::vector<std::unique_ptr<GreyBitmap>>* bitmaps) override;
  IStampGlyphs* Glyphs() override { return &glyphs_; }
  IStampPictures* Pictures() override { return &pictures_; }
  void Forget() override { pictures_.Forget(); }

 private:
  GdiStampGlyphs glyphs_;
  FileStampPictures pictures_;
};

// The full path of a file beside the module.
std::wstring BesideModule(HMODULE module, const wchar_t* name);

}  // namespace trajex
