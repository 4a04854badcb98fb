// The PDF writer's pictures with GDI+: picture files (PNG, JPEG, BMP...) decoded to RGB or grey,
// and texts drawn as pictures in Arial.
#pragma once
#include "results/pdf_document.h"

class GdiplusPictures : public PdfPictures {
 public:
  bool LoadPicture(const CString& path, PdfPixels& out) override;
  bool RenderText(const CString& text, int size, PdfPixels& out) override;
};
