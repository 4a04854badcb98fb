// The picture of the frame being drawn, read from the current OpenGL context's back buffer in the
// frame's overlay (before the swap): rows top first, each pixel 0x00RRGGBB. For the renderer's
// window tests and its frame benchmark.
#pragma once
#include <windows.h>
#include <GL/gl.h>

#include <cstddef>
#include <vector>

struct FramePicture {
  int width = 0, height = 0;
  std::vector<unsigned> rgb;
  unsigned At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

inline FramePicture ReadFramePicture(int width, int height) {
  FramePicture picture;
  if (width <= 0 || height <= 0) return picture;
  std::vector<unsigned char> raw(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  picture.width = width;
  picture.height = height;
  picture.rgb.assign(static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = &raw[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
      picture.rgb[static_cast<size_t>(y) * width + x] = (p[0] << 16) | (p[1] << 8) | p[2];
    }
  return picture;
}

inline int Red(unsigned p) { return static_cast<int>(p >> 16) & 0xFF; }
inline int Green(unsigned p) { return static_cast<int>(p >> 8) & 0xFF; }
inline int Blue(unsigned p) { return static_cast<int>(p) & 0xFF; }
