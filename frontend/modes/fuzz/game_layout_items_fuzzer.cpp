// libFuzzer target: a layout's "#HITZONE" line (the input's first line) and "#GAME" line (the
// rest), cut into fields at commas as the layout reader gives them. A hit-zone set answers a
// zone index inside its list, its draw steps are finite for finite zones, and a game target
// keeps at most 100 shooter-position codes and answers only codes it holds; its pictures and its
// flight are never opened by a device's name. The "#GAME" line's first line read by the layout
// reader as a "#TRAPIMAGE" line (a game trap's picture) and as an "#IMAGE" line's picture name
// (the wall picture) leads the projector to no device's name either.
#include <string>
#include <vector>

#include "data/layout_pictures.h"
#include "data/world_definition.h"
#include "foundation/file_system.h"
#include "fuzz_input.h"
#include "modes/game_items.h"
#include "modes/game_target.h"
#include "modes_test_support.h"

namespace {

std::vector<CString> Fields(const CString& keyword, const CString& line) {
  std::vector<CString> fields{keyword};
  int start = 0;
  for (;;) {
    const int comma = line.Find(L',', start);
    fields.push_back(line.Mid(start, comma < 0 ? line.GetLength() - start : comma - start));
    if (comma < 0) break;
    start = comma + 1;
  }
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vk::testing;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t cut = bytes.find('\n');
  const CString zones = CString::FromUtf8(bytes.substr(0, cut));
  const CString game = cut == std::string::npos ? CString() : CString::FromUtf8(bytes.substr(cut + 1));
  vk::fuzz::Choices choices(vk::fuzz::Hash(data, size));

  CTargetShapeSet set(Fields(L"#HITZONE", zones));
  for (int i = 0; i < 8; ++i) {
    const float x = static_cast<float>(static_cast<int>(choices.Next() % 2001) - 1000) / 500.0F;
    const float y = static_cast<float>(static_cast<int>(choices.Next() % 2001) - 1000) / 500.0F;
    float offset[2] = {0, 0}, rim[2] = {0, 0};
    const int zone = set.FindNearestZone(x, y, i & 1, offset, rim);
    VK_FUZZ_CHECK(zone >= -1 && zone < set.Count());
  }
  std::vector<DrawStep> steps;
  set.Draw(steps, ShapeRect{0, 0, 100, 100}, 0.5, 0, 0);
  VK_FUZZ_CHECK(steps.size() <= static_cast<size_t>(set.Count()));

  // One configuration for every input: making it is most of a run.
  static ModesFixture& f = []() -> ModesFixture& {
    auto* made = new ModesFixture;
    // Flights shipped under devices' names: a game named so must not read them (on Windows the
    // name opens the device).
    for (const wchar_t* device : {L"Game\\COM1.gam", L"Game\\nul.gam", L"Game\\Lpt1.gam", L"Game\\CON.gam"})
      made->AddInstallFile(device, "{pos 1, 1, 1}\n");
    return *made;
  }();
  f.Files().log.clear();
  f.pictures.loaded.clear();
  GameModeItems items(f.context);
  CWorldDefinition layout(*f.app.app);
  layout.SetItemFactory(items);
  std::vector<CString> fields = Fields(L"#GAME", game);
  while (fields.size() < 11) fields.emplace_back();
  CGameTarget target(f.context, &layout, &fields);
  VK_FUZZ_CHECK(target.Codes().size() <= CGameTarget::kMaxCodes + 1);
  VK_FUZZ_CHECK(target.GetSequenceTotal() >= 0);
  for (int i = 0; i < 120; ++i) {
    const int code = target.NextSequenceCode(i == 0 ? 0 : 1);
    bool held = code == 'S';
    for (char c : target.Codes()) held = held || (c != 0 && c == code);
    VK_FUZZ_CHECK(held);
  }
  // Its pictures as the views show the bird: none opened by a device's name (a shared layout's
  // "COM1" would open the port on the window thread).
  target.GetImageAt(1.0, 0);
  for (const CString& path : f.pictures.loaded) VK_FUZZ_CHECK(!IsDeviceFileName(path.Mid(path.ReverseFind(L'\\') + 1)));
  if (IsDeviceFileName(target.GetName())) VK_FUZZ_CHECK(target.AttachFlight(&layout) <= 0);
  std::vector<DrawStep> own;
  if (target.GetHitModel() != nullptr)
    target.GetHitModel()->Draw(own, ShapeRect{0, 0, 64, 64}, target.GetImageWidth(), 1, 0);

  // The pictures a layout names for the projector: every path it would open names no device,
  // whichever files exist.
  const int end = game.FindOneOf(L"\r\n");
  const CString line = end < 0 ? game : game.Left(end);
  CWorldDefinition named(*f.app.app);
  const CString text = L"#VERSION 4\r\n#TRAPIMAGE " + line + L"\r\n#IMAGE 1, " + line + L"\r\n";
  if (named.Load(text.GetString(), CWorldDefinition::kLoadText) == CWorldDefinition::kLoadOk) {
    for (int i = 0; i < named.GetTrapImageCount(); ++i) {
      const LayoutTrapImage* image = named.GetTrapImage(i);
      if (image == nullptr) continue;
      const CString path = GameImagePath(f.app.app->installFolder, image->fileName);
      VK_FUZZ_CHECK(path.IsEmpty() || !PictureNamesDevice(path));
    }
    if (const CString* wall = named.GetImage(1, nullptr)) {
      const WallPictureFolders folders{f.app.app->installFolder, f.app.app->dataFolder, false};
      for (const bool exists : {true, false}) {
        const CString path = ResolveWallPicture(*wall, folders, PictureNameSource::kLayoutFile,
                                                [exists](const CString&) { return exists; });
        VK_FUZZ_CHECK(!PictureNamesDevice(path));
      }
    }
  }
  return 0;
}
