// Test side of the exercises and plans: a started configuration object on the fake platform
// with the shipped texts and choke tables, scripted random numbers, a 3D view that records the
// stand markers (and refuses them beyond a limit, as the real view does), and an id counter.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "data/exercise.h"
#include "data/exercise_plan.h"
#include "data/multi_shooter_training.h"
#include "data/sound_cues.h"
#include "foundation/equipment.h"
#include "foundation/text_file.h"
#include "layout_test_support.h"

namespace vk::testing {

struct MarkerView : ExerciseStandView {
  bool engine = true;
  int limit = 240;
  int removals = 0, invalidations = 0;
  struct Marker {
    int id;
    float x, y;
  };
  std::vector<Marker> markers;
  bool HasEngine() override { return engine; }
  void RemoveStandMarkers() override {
    ++removals;
    markers.clear();
  }
  bool AddStandMarker(int id, float x, float y) override {
    if (static_cast<int>(markers.size()) >= limit) return false;
    markers.push_back({id, x, y});
    return true;
  }
  void Invalidate() override { ++invalidations; }
};

struct IdCounter : EngineIdSource {
  std::int32_t last = 0;
  std::int32_t NewId() override { return ++last; }
};

struct RecordedCues : SoundCues {
  std::vector<std::wstring> cues;
  void AddSound(const wchar_t* name) override { cues.emplace_back(name); }
  void AddPause(int ms) override { cues.push_back(L"*" + std::to_wstring(ms)); }
  void AddNumber(int number, const wchar_t* before, const wchar_t* after, int pauseMs) override {
    if (before) cues.emplace_back(before);
    if (pauseMs != 0) AddPause(pauseMs);
    cues.push_back(std::to_wstring(number) + L".wav");
    if (after) cues.emplace_back(after);
  }
};

inline std::unique_ptr<ChokeRecord> MakeChoke(const wchar_t* name, double d1, double p1, double d2, double p2,
                                              int key) {
  auto c = std::make_unique<ChokeRecord>();
  c->name = name;
  c->distance1 = d1;
  c->pattern1 = p1;
  c->distance2 = d2;
  c->pattern2 = p2;
  c->key = key;
  return c;
}

struct TrainingFixture {
  StartedApp app;
  ScriptedRandom random;
  explicit TrainingFixture(bool imperial = false) : app(49, imperial) {
    LoadShippedMessages(app.platform, {});
    app.app->chokes.push_back(MakeChoke(L"Skeet", 20, 0.9, 30, 1.4, 7));
    app.app->chokes.push_back(MakeChoke(L"Full", 30, 0.7, 40, 1.0, 9));
  }
  CAppData& Settings() { return *app.app; }
  MemoryFileSystem& Files() { return app.platform.files; }
  std::unique_ptr<CExercise> Exercise() { return std::make_unique<CExercise>(*app.app, random); }
  std::unique_ptr<ExercisePlan> Plan(int type = 0) { return std::make_unique<ExercisePlan>(*app.app, random, type); }
  CString DataPath(const wchar_t* name) { return app.app->DataFilePath(name); }
};

// An exercise read from the lines of a block (the text's "\n" as line ends).
inline int ReadBlock(CExercise& e, const std::string& text) {
  CTextFile file;
  file.OpenBytes(text);
  return e.Read(file);
}

inline std::string WrittenBlock(CExercise& e) {
  CTextFile file;
  file.OpenMemory();
  e.Write(file);
  return file.WrittenBytes();
}

}  // namespace vk::testing
