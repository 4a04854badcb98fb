// The scene language's files, clock and error box on Windows.
#pragma once

#include "world_platform.h"

namespace vk::engine {

class WinWorldPlatform : public WorldPlatform {
 public:
  FileRead ReadWholeFile(const std::string& name, size_t limit, std::vector<uint8_t>* bytes) override;
  uint32_t Milliseconds() override;
  // "VKGRAPH WDF Error", through the modal seam so that tests answer it.
  void ShowWorldError(void* owner, const std::string& text) override;
  // Enumerates the face's fonts in every character set.
  FontCharSets FontCharacterSets(const std::string& face) override;
};

}  // namespace vk::engine
