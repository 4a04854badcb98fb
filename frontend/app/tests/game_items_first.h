// The layout's game items (its "#GAME" lines become game targets) made live before a frame makes
// its first layout, as VK2's start-up sets them, and the lines of the birds the tests fly.
#pragma once
#include <string>

#include "data/world_definition.h"
#include "memory_platform.h"
#include "modes/game_items.h"
#include "modes/game_target.h"
#include "modes_test_support.h"

namespace vk::testing {

// Made before the frame, gone after it. Their own settings (no game flight is read with them).
struct GameItemsFirst {
  StartedApp itemsApp;
  RecordingReporter itemsReporter;
  FakePictures itemsPictures;
  GameModeContext itemsContext{*itemsApp.app, itemsReporter, itemsPictures};
  GameModeItems items{itemsContext};
  GameItemsFirst() { SetDefaultLayoutItems(&items); }
  ~GameItemsFirst() { SetDefaultLayoutItems(nullptr); }
};

// A pheasant's "#GAME" line: the bird of target t flying from trap p after its start delay, with
// its fall picture ("*" for none).
inline std::wstring BirdLine(int target, int trap, const std::wstring& delay,
                             const std::wstring& fallPicture = L"fall") {
  return L"#GAME " + std::to_wstring(target) + L", " + std::to_wstring(trap) + L", bird, " + delay +
         L", 0.05, pheasant, 1, 0.8, 0.4, 0.2, 0, 0, 0, 0, 0, 0, 0, 0, 0, " + fallPicture + L"\r\n";
}

// The layout's bird of target t on trap p, as the target's selection finds it (null: none).
inline CGameTarget* LayoutBirdOf(const CWorldDefinition& layout, int target, int trap) {
  return dynamic_cast<CGameTarget*>(layout.FindScoringRule(target, trap));
}

}  // namespace vk::testing
