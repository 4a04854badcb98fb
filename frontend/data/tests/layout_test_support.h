// Test side of the layouts: a configuration object on the fake platform with the shipped
// message texts, layouts built in code, and random numbers the test chooses.
#pragma once
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/layout_text.h"
#include "data/world_definition.h"
#include "memory_platform.h"
#include "data/random_source.h"

namespace vk::testing {

// The messages of the shipped English message file (root section and the sub-sections named)
// as the fake platform's texts.
void LoadShippedMessages(FakePlatform& platform, const std::vector<std::wstring>& subSections);

class SeededRandom : public RandomSource {
 public:
  explicit SeededRandom(unsigned seed) : m_engine(seed) {}
  int Next() override { return static_cast<int>(m_engine() & 0x7FFF); }

 private:
  std::mt19937 m_engine;
};

// Numbers a test gives in order (then 0).
class ScriptedRandom : public RandomSource {
 public:
  std::vector<int> numbers;
  size_t next = 0;
  int Next() override { return next < numbers.size() ? numbers[next++] : 0; }
};

struct LayoutFixture {
  StartedApp app;
  std::unique_ptr<CWorldDefinition> layout;

  explicit LayoutFixture(const std::vector<std::wstring>& subSections = {}) {
    LoadShippedMessages(app.platform, subSections);
    layout = std::make_unique<CWorldDefinition>(*app.app);
  }
  FakePlatform& Platform() { return app.platform; }
};

inline LayoutTrap* AddTrap(CWorldDefinition& layout, const wchar_t* name = L"Trap") {
  LayoutTrap* trap = layout.AddTrap();
  if (trap != nullptr) CopyLayoutName(trap->name, name);
  return trap;
}

inline void AddTraps(CWorldDefinition& layout, int count) {
  for (int i = 0; i < count; ++i) AddTrap(layout);
}

inline LayoutStand* AddStand(CWorldDefinition& layout, const wchar_t* name, double x, double y, double direction) {
  LayoutStand* stand = layout.AddStand();
  if (stand != nullptr) {
    CopyLayoutName(stand->name, name);
    stand->x = x;
    stand->y = y;
    stand->direction = direction;
  }
  return stand;
}

inline LayoutTarget* AddTarget(CWorldDefinition& layout, int stand, int firstTrap, int secondTrap = 0,
                               int kind = layout::kSingle, const wchar_t* name = L"Target") {
  LayoutTarget* target = layout.AddTarget();
  if (target != nullptr) {
    CopyLayoutName(target->name, name);
    target->stand = stand;
    target->firstTrap = firstTrap;
    target->secondTrap = secondTrap;
    target->kind = kind;
  }
  return target;
}

inline std::string Utf8(const wchar_t* text) { return CString(text).ToUtf8(); }
inline std::string Utf8(const CString& text) { return text.ToUtf8(); }

}  // namespace vk::testing
