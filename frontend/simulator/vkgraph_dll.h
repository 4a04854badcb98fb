// CVKGraphDLL: the engine library bound at run time. Its entry table holds one pointer per
// entry of VKGRAPH_ENTRIES (vkgraph_entries.h), typed from the export's declaration in vkgraph.h;
// each entry has a forwarding operation named after the export without "VK" (Render, SimOpen,
// GetClayPositionEx ...; VKSimSaveMemory's is SimBackupMemory) that takes the export's arguments
// and returns its answer.
//
//   CVKGraphDLL engine(loader);           // the library "VKGraph.dll" beside the program
//   if (!engine.Load()) ...               // refused unless all 25 required entries are there
//   engine.Look(0, -2, 1.7f, 0, 30, 1);   // refused (0) for a coordinate at or beyond 10000
//
// A missing optional entry is never called: its operation answers kMissingEntry, except those
// that answer 0 (CopyView, SetView, FieldOfView, FallingBird, LaunchGameTrap,
// SetTrapCameraPosition, SimGetTrapTime, SimExerciseServos, SimImagerV4) and RenderEx, which
// renders through VKRender. No operation checks that the library is loaded: the caller loads
// it once and uses the object only when that succeeded.
#pragma once
#include <cstdint>
#include <utility>

#include "foundation/load_dll.h"
#include "simulator/vkgraph_entries.h"
#include "vkgraph.h"

// <windows.h> defines DrawText, TextOut and PlaySound as macros; the operations keep their own
// names in every file (Windows code calls them as (engine.DrawText)(...)).
#pragma push_macro("DrawText")
#pragma push_macro("TextOut")
#pragma push_macro("PlaySound")
#undef DrawText
#undef TextOut
#undef PlaySound

class CVKGraphDLL : public CLoadDLL {
 public:
  // The answer of an optional entry the library does not have.
  static constexpr std::uint16_t kMissingEntry = 999;
  // The coordinates Look passes on lie strictly inside +-kLookLimit.
  static constexpr float kLookLimit = 10000.0f;

  explicit CVKGraphDLL(ModuleLoader& loader, const wchar_t* library = L"VKGraph.dll");

  // The entry table, in VKGRAPH_ENTRIES order; meaningful only while loaded.
  struct EntryTable {
// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument is a name declared, not an expression
#define VK_ENTRY_FIELD(name, operation, required, forwarding) decltype(&::name) name = nullptr;
    VKGRAPH_ENTRIES(VK_ENTRY_FIELD)
#undef VK_ENTRY_FIELD
  };
  const EntryTable& Entries() const { return m_entries; }

  // ---- forwarding operations ----
#define VK_FORWARD_BODY(name, operation, missing)                                                \
  template <class... A>                                                                          \
  auto operation(A&&... a)->decltype(std::declval<decltype(&::name)>()(std::forward<A>(a)...)) { \
    if (!m_entries.name) return missing;                                                         \
    return m_entries.name(std::forward<A>(a)...);                                                \
  }
#define VK_FORWARD_F(name, operation) VK_FORWARD_BODY(name, operation, kMissingEntry)
#define VK_FORWARD_Z(name, operation) VK_FORWARD_BODY(name, operation, 0)
#define VK_FORWARD_S(name, operation)
#define VK_FORWARD(name, operation, required, forwarding) VK_FORWARD_##forwarding(name, operation)
  VKGRAPH_ENTRIES(VK_FORWARD)
#undef VK_FORWARD
#undef VK_FORWARD_S
#undef VK_FORWARD_Z
#undef VK_FORWARD_F
#undef VK_FORWARD_BODY

  // Refused (0, the engine not called) unless the eye's three coordinates lie strictly between
  // -10000 and 10000.
  std::uint16_t Look(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ);
  // Without VKRenderEx: VKRender with the window alone.
  std::uint16_t RenderEx(void* window, std::int16_t renderNow, std::int16_t mode, OverlayCallback callback,
                         std::uint32_t parameter);
  // First asks VKGetLaserPositionEx for the target's point and head (its answer is not used),
  // then aims the head.
  std::uint16_t SimTarget(const SimTargetRecord* target);
  std::uint16_t PrepareStreams(std::uint16_t count);
  // The head mask is not passed on: VKSimStop stops every head.
  std::uint16_t SimStop(int headMask);
  std::uint16_t SimBackupMemory(SimBackupRequest* request, SimProgressCallback progress, std::int32_t user);

 protected:
  int BindEntries() override;

 private:
  EntryTable m_entries;
};

#pragma pop_macro("PlaySound")
#pragma pop_macro("TextOut")
#pragma pop_macro("DrawText")
