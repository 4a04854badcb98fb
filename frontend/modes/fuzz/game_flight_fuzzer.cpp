// libFuzzer target: game flight text, read as a ".gam" file and as a layout's inline "#Flight"
// text. A flight holds at most 100 points, its record points at them exactly when it has some,
// and what it writes (the file and the inline form) reads back to as many points.
#include <string>

#include "fuzz_input.h"
#include "modes/game_flight.h"
#include "modes_test_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vk::testing;
  // One configuration for every input: making it is most of a run.
  static ModesFixture& f = *new ModesFixture;
  f.Files().log.clear();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  f.AddInstallFile(L"Game\\fuzz.gam", bytes);

  for (int source = 0; source < 2; ++source) {
    const CString text = CString::FromUtf8(bytes);
    CGameFlight flight(f.context, L"fuzz", source == 0 ? nullptr : text.GetString());
    const int count = flight.PointCount();
    VK_FUZZ_CHECK(count >= 0 && count <= CGameFlight::kMaxPoints);
    VK_FUZZ_CHECK((flight.FlightRecord().points != nullptr) == (count > 0));
    VK_FUZZ_CHECK(flight.HighestHeight() >= 0 || flight.HighestHeight() != flight.HighestHeight());

    VK_FUZZ_CHECK(flight.Write(L"back") == 0);
    const CGameFlight back(f.context, L"back");
    VK_FUZZ_CHECK(back.PointCount() == count);
    const CGameFlight inlined(f.context, L"inline", flight.FormatInline(nullptr, nullptr, nullptr, 0).GetString());
    VK_FUZZ_CHECK(inlined.PointCount() == count);
    // A copy owns its points: changing it leaves the flight as it was.
    CGameFlight copy(flight);
    VK_FUZZ_CHECK(copy.PointCount() == count);
    if (count > 0) {
      const float height = flight.Point(0)->position[2];
      copy.SetPointHeight(0, height + 1);
      VK_FUZZ_CHECK(flight.Point(0)->position[2] == height || height != height);
    }
  }
  return 0;
}
