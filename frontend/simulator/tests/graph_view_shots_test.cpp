// The 3D view's shots on the fake engine: the result text and its items, the hit decision, the
// notes, the drawing through the world library, the replay shot and the shot log.
#include <algorithm>
#include <cstring>

#include "graph_view_fixture.h"
#include "data/shot_log.h"
#include "sessions/stats_graph.h"

namespace {

using vk::testing::Entry;
using vk::testing::FakeCall;
using vk::testing::FakeExercise;
using vk::testing::ViewBench;

// Drives ProcessShot from the engine's event to the finished result. An EntrySpec is packed by
// Evaluated into the bytes of a shot record and sent as event 6 to SimEventState, where
// ProcessShot finds it by its index, 0 for the first shot and 1 for the second. The tests then
// read the result text, the replay shot and the logs, or the calls the fake engine recorded.
// SimEventState is one object shared by all tests, so ShotBench clears it before and after each
// use.
struct EntrySpec {
  int trap = 1;
  std::uint16_t flagWord = 0;
  std::uint16_t note = 0;
  // These go into fields with other names: nearMiss into inPattern, patternCount into motionClass
  // and recordFlag into obscured.
  std::uint16_t hit = 1, nearMiss = 0, patternCount = 0, recordFlag = 0;
  // With 0 here the shot counts as not to be shown, and ProcessShot makes neither text nor drawing
  // unless it is asked for text alone.
  std::uint16_t options = 0x8000;
  // 52 floats are 208 bytes, the whole record, so the index is the byte offset divided by four:
  // values[34] lands at +136.
  float values[52] = {};  // floats of the shot record by offset / 4
};

// Copies raw bytes without a bounds check, so at + n must lie within the buffer.
void Put(std::vector<std::uint8_t>& b, std::size_t at, const void* v, std::size_t n) { std::memcpy(&b[at], v, n); }

// Event 6 of the unit: a shot record whose first entry holds the given trap, distances and result.
void Evaluated(const EntrySpec& e) {
  // Starts as zeros, so whatever is not written below reads as 0, including the trap of any later
  // entry.
  std::vector<std::uint8_t> r(kSimShotRecordSize, 0);
  // The first entry starts at byte 20: trap at 20, slot at 24, flag word at 26, note at 28 and the
  // shot record from 32 to 239.
  const std::size_t at = 20;
  Put(r, at, &e.trap, 4);
  const std::uint16_t slot = 1;
  Put(r, at + 4, &slot, 2);
  Put(r, at + 6, &e.flagWord, 2);
  Put(r, at + 8, &e.note, 2);
  ShotRecord shot{};
  // Covers the full 208 bytes, so it must come before the named fields are set; afterwards it
  // would overwrite size, options and the verdict with floats.
  std::memcpy(&shot, e.values, sizeof e.values);
  shot.size = 208;
  shot.options = e.options;
  shot.broken = e.hit;
  shot.inPattern = e.nearMiss;
  shot.motionClass = e.patternCount;
  shot.obscured = e.recordFlag;
  Put(r, at + 12, &shot, 208);
  std::memcpy(&r[24], &slot, 2);
  // Each call delivers one more shot. Tests of the second shot therefore call Evaluated twice and
  // then process index 1.
  SimEventState::Instance().OnSimulatorEvent(6, 0, r.data());
}

// A hit whose distances all differ, so an item built from the wrong field shows at once. The signs
// of the two offsets, 0.1 and -0.2, choose the side words, here 442 and 445.
EntrySpec Typical() {
  EntrySpec e;
  e.values[1] = 0.42f;   // +4 shot time
  e.values[25] = 1.0f;   // +100 pattern centre x
  e.values[26] = 30.0f;  // +104
  e.values[27] = 2.0f;   // +108
  e.values[28] = 0.5f;   // +112
  e.values[29] = 0.6f;   // +116
  e.values[30] = -0.7f;  // +120
  e.values[31] = 0.45f;  // +124
  e.values[34] = 28.5f;  // +136 distance
  e.values[40] = 0.33f;  // +160
  e.values[41] = 0.1f;   // +164 horizontal offset
  e.values[42] = -0.2f;  // +168 vertical offset
  e.values[43] = 0.25f;  // +172 horizontal miss
  e.values[44] = 0.14f;  // +176 vertical miss
  e.values[47] = 4.0f;   // +188
  e.values[48] = 5.0f;   // +192
  e.values[49] = 6.0f;   // +196
  e.values[50] = 7.0f;   // +200
  return e;
}

struct ShotBench : ViewBench {
  // Clears what an earlier test may have left in the shared event state, because an old first shot
  // would push the new one to index 1.
  ShotBench() {
    SimEventState::Instance().Clear();
    // The result message shows every item.
    platform.texts[{L"", 425}] = L"!1|!2|!3|!4|!5|!6|!7|!8|!9|!10|!11|!12";
    // The lead "E " marks the message used for exercise shots, so a test can tell from the first
    // item which of the two messages was taken.
    platform.texts[{L"", 774}] = L"E !1|!2|!3|!4|!5|!6|!7|!8|!9|!10|!11|!12";
    platform.texts[{L"", 449}] = L"+w";
    platform.texts[{L"", 775}] = L"";
  }
  ~ShotBench() { SimEventState::Instance().Clear(); }
  // Item !n of the message ends up at index n - 1. The piece after the last bar is added once the
  // loop has ended, so an empty text gives one empty string, not an empty list.
  std::vector<std::string> Items() const {
    std::vector<std::string> out;
    std::string text = view->ResultText(0).ToUtf8();
    std::size_t start = 0;
    for (std::size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|', start)) {
      out.push_back(text.substr(start, bar - start));
      start = bar + 1;
    }
    out.push_back(text.substr(start));
    return out;
  }
};

// A game rule whose picture the session chooses ("*").
class StarRule : public GameRule {
 public:
  int GetTargetNumber() const override { return 0; }
  int GetTrapNumber() const override { return 1; }
  CString GetImageName() const override { return L"*"; }
  bool HasFlight() const override { return false; }
  void SetTargetRecord(LayoutTarget*) override {}
  LayoutTarget* GetTargetRecord() const override { return nullptr; }
};

// What the world functions were called with: name, file and values.
struct WorldCall {
  std::string function, file;
  std::vector<float> values;
};
// The list is held by reference and must still exist whenever a world function is called. The two
// answers let a test make DrawShot2 or DrawHalo report something other than 0; other functions
// answer 0.
void RecordWorldCalls(vk::testing::FakeEngine& engine, std::vector<WorldCall>& calls, std::uint32_t drawShot2Answer = 0,
                      std::uint32_t haloAnswer = 0) {
  engine.On<Entry::VKLoadWorldFunc>([&calls, drawShot2Answer, haloAnswer](void*, const char* file, const char* function,
                                                                          std::uint16_t count, const float* values,
                                                                          std::uint16_t, const char*, std::uint16_t) {
    calls.push_back({function, file, std::vector<float>(values, values + count)});
    if (std::string(function) == "DrawShot2") return drawShot2Answer;
    if (std::string(function) == "DrawHalo") return haloAnswer;
    return std::uint32_t(0);
  });
}

// Follows the typical hit through to the text and the stored replay shot: values[43] becomes item
// 3, "0.25m", and values[34] item 7, "28.50m". The shot time of 0.42 appears twice, padded with a
// blank in item 8 and without one in item 12.
TEST(GraphViewShots, TheTwelveItemsOfAHit) {
  ShotBench b;
  Evaluated(Typical());
  GraphShotResult result;
  EXPECT_EQ(b.view->ProcessShot(b.layout.get(), 0, &result, 0), 0);
  EXPECT_EQ(b.Items(), (std::vector<std::string>{"1", "440", "0.25m", "442", "0.14m", "445", "28.50m", " 0.42s", "...",
                                                 "0.33m", "", "0.42s"}));
  EXPECT_EQ(b.view->LastShotSlot(), 0);
  const CReplayShot& r = b.view->ReplayShot();
  EXPECT_EQ(r.hit, 1);
  EXPECT_EQ(r.trap, 1);
  // Just the file name is kept, without the folder that the bench's layout path has.
  EXPECT_EQ(r.layoutName.ToUtf8(), "trap-test.wdf");
  // The replay texts start at item 2, so texts[0] is the verdict and texts[7] is item 9.
  EXPECT_EQ(r.texts[0].ToUtf8(), "440");
  EXPECT_EQ(r.texts[7].ToUtf8(), "...");
  EXPECT_EQ(r.day, 13);
  EXPECT_EQ(r.chokeKey, -1);  // no gun
  EXPECT_FLOAT_EQ(r.horizontalMiss, 0.25f);
}

// The offsets stay the same in all rows, so the words change through the count alone: at 1 the
// vertical word goes from 445 to 447, and at 2 the side word also goes from 442 to 438. Verdict
// 650 needs three things together: a near miss, a "*" rule in the layout and a shot that is not a
// bullet.
TEST(GraphViewShots, MissesByPatternCountAndTheNearMissRule) {
  struct Case {
    std::uint16_t patternCount;
    std::uint16_t nearMiss;
    bool wildcard;
    std::uint16_t flagWord;
    unsigned flags;
    const char* verdict;
    const char* side;
    const char* vertical;
  } cases[] = {
      {0, 0, false, 0, 0, "441", "442", "445"},
      {1, 0, false, 0, 0, "441", "442", "447"},
      {2, 0, false, 0, 0, "441", "438", "447"},
      {2, 1, false, 0, 0, "441", "438", "447"},                      // near miss without a "*" rule
      {2, 1, true, 0, 0, "650", "438", "447"},                       // with one: message 650
      {2, 1, true, 3, 0, "650+w", "438", "447"},                     // flagged entry: 449 after it
      {2, 1, true, 0, GraphView::kShotBullet, "441", "438", "447"},  // not for bullets
  };
  for (const Case& c : cases) {
    ShotBench b;
    if (c.wildcard) {
      b.platform.texts[{L"", 650}] = L"650";
      // The layout takes over the rule, so nothing has to be freed here.
      b.layout->AddGameRule(std::make_unique<StarRule>());
    }
    EntrySpec e = Typical();
    e.hit = 0;
    e.nearMiss = c.nearMiss;
    e.patternCount = c.patternCount;
    e.flagWord = c.flagWord;
    Evaluated(e);
    EXPECT_EQ(b.view->ProcessShot(b.layout.get(), 0, nullptr, c.flags), 0);
    const auto items = b.Items();
    ASSERT_EQ(items.size(), 12u);
    EXPECT_EQ(items[1], c.verdict) << c.patternCount << " " << c.nearMiss;
    EXPECT_EQ(items[3], c.side) << c.patternCount;
    EXPECT_EQ(items[5], c.vertical) << c.patternCount;
  }
}

// The record's flag goes before the entry's note: with flag 1 a note of 5 still gives 433, not
// 432. The value 1 is what counts, as flag 2 gives no text. Note 12 depends on the main window,
// 431 without a game and 436 with one.
TEST(GraphViewShots, NotesOfTheEntryAndTheRecord) {
  struct Case {
    std::uint16_t note;
    bool game;
    std::uint16_t recordFlag;
    const char* text;
  } cases[] = {{0, false, 0, ""},    {5, false, 0, "432"}, {12, false, 0, "431"}, {12, true, 0, "436"},
               {0, false, 1, "433"}, {5, false, 1, "433"}, {0, false, 2, ""}};
  for (const Case& c : cases) {
    ShotBench b;
    for (unsigned n : {431u, 432u, 433u, 436u}) b.platform.texts[{L"", n}] = CString(std::to_wstring(n));
    StarRule game;
    if (c.game) b.main.game = &game;
    EntrySpec e = Typical();
    e.note = c.note;
    e.recordFlag = c.recordFlag;
    Evaluated(e);
    b.view->ProcessShot(b.layout.get(), 0, nullptr, 0);
    EXPECT_EQ(b.view->ShotNote().ToUtf8(), c.text) << c.note << " " << c.recordFlag;
  }
}

// The fake engine always turns the record into a miss, so a verdict of 440 after an evaluation
// must come from somewhere else: a forced hit, a restored record or a copy that was evaluated in
// place of the original. The evaluation needs a gun, and its error is returned just for the
// shotgun; the rifle's answer of 7 is dropped. In an exercise the pointing decides, even when a
// miss is forced.
TEST(GraphViewShots, FlagsOfTheHitDecisionAndTheReevaluation) {
  struct Case {
    int gunType;  // -1: none
    unsigned flags;
    std::uint16_t hitIn;
    bool exercise, accurate;
    std::uint16_t engineAnswer;
    int error;
    size_t shots;
    const char* verdict;  // "" when no text is made
  } cases[] = {
      {gun::kShotgun, GraphView::kShotEvaluate, 0, false, false, 0, 0, 1, "441"},
      {gun::kShotgun, GraphView::kShotEvaluate | GraphView::kShotHit, 0, false, false, 0, 0, 1, "440"},
      {gun::kShotgun, GraphView::kShotEvaluate | GraphView::kShotMiss, 1, false, false, 0, 0, 1, "441"},
      {gun::kShotgun, GraphView::kShotEvaluateOnly, 1, false, false, 0, 0, 1, "440"},
      {gun::kShotgun, GraphView::kShotEvaluate, 1, false, false, 7, 7, 1, ""},   // the error ends it: no text
      {gun::kShotgun, 0, 1, false, false, 7, 0, 0, "440"},                       // no evaluation asked
      {gun::kRifle, GraphView::kShotEvaluate, 1, false, false, 7, 0, 1, "440"},  // a copy; the answer unused
      {-1, GraphView::kShotEvaluate, 1, false, false, 7, 0, 0, "440"},
      {-1, GraphView::kShotHit, 0, false, false, 0, 0, 0, "440"},
      {-1, GraphView::kShotMiss, 1, false, false, 0, 0, 0, "441"},
      {-1, GraphView::kShotExercise | GraphView::kShotMiss, 1, true, true, 0, 0, 0, "E 1"},
      {-1, GraphView::kShotExercise, 0, true, true, 0, 0, 0, "E 1"},
      {gun::kShotgun, GraphView::kShotEvaluate | GraphView::kShotExercise, 0, true, true, 0, 0, 1, "E 1"},
  };
  for (const Case& c : cases) {
    ShotBench b;
    std::unique_ptr<CGunDetails> gun;
    if (c.gunType >= 0) {
      gun = std::make_unique<CGunDetails>(*b.app, c.gunType);
      b.main.gun = gun.get();
    }
    FakeExercise exercise;
    exercise.accurate = c.accurate;
    if (c.exercise) b.main.exercise = &exercise;
    // Serves twice: its size is the number of VKShot calls, and its first entry shows the options
    // at the time of the call.
    std::vector<std::uint16_t> optionsSeen;
    b.engine.On<Entry::VKShot>([&optionsSeen, c](std::uint32_t, ShotRecord* r) {
      optionsSeen.push_back(r->options);
      r->broken = 0;  // the engine's own verdict: a miss
      // The value 9 marks a record that the engine has been through; the typical record holds 0.33
      // there.
      r->missDistance = 9;
      return c.engineAnswer;
    });
    EntrySpec e = Typical();
    e.hit = c.hitIn;
    Evaluated(e);
    EXPECT_EQ(b.view->ProcessShot(b.layout.get(), 0, nullptr, c.flags), c.error) << c.flags;
    EXPECT_EQ(optionsSeen.size(), c.shots) << c.flags;
    // After an engine error ProcessShot returns before it composes anything, so there are no items
    // to split.
    if (*c.verdict == 0) {
      EXPECT_TRUE(b.view->ResultText(0).IsEmpty());
      continue;
    }
    // The exercise judges the record as the engine has just evaluated it.
    if (c.exercise && c.shots > 0) {
      EXPECT_EQ(exercise.asked.missDistance, 9);
    }
    const auto items = b.Items();
    if (c.exercise) {
      EXPECT_EQ(items[0], c.verdict);
      EXPECT_EQ(items[1], "440");
      // The exercise answers 7.26, which is shown with one decimal as item 11.
      EXPECT_EQ(items[10], "7.3");  // the exercise's value
    } else {
      EXPECT_EQ(items[1], c.verdict) << c.flags;
    }
    if (c.flags == GraphView::kShotEvaluateOnly) {
      EXPECT_EQ(optionsSeen[0] & 0x20, 0x20);  // option bit 5 for the call
      // The call wrote 9 into the miss distance, so 0.33m here proves that the record was put back
      // after the evaluation.
      EXPECT_EQ(items[9], "0.33m");            // then the record as it was
    }
  }
}

// Trap 0 marks an empty entry. ProcessShot must answer -1 before it touches anything, so the
// earlier message, the engine and the replay shot all stay as they were.
TEST(GraphViewShots, AnEntryWithoutTrapChangesNothing) {
  ShotBench b;
  b.view->SetMessage(L"before", nullptr, 0);
  // Drops whatever SetMessage asked of the engine, so that the empty list below speaks for
  // ProcessShot alone.
  b.engine.ClearCalls();
  EntrySpec e = Typical();
  e.trap = 0;
  Evaluated(e);
  EXPECT_EQ(b.view->ProcessShot(b.layout.get(), 0, nullptr, 0), -1);
  EXPECT_EQ(b.view->ProcessShot(b.layout.get(), 1, nullptr, 0), -1);  // no second shot either
  EXPECT_EQ(b.view->ResultText(0).ToUtf8(), "before");
  EXPECT_TRUE(b.engine.Calls().empty());
  EXPECT_EQ(b.view->ReplayShot().trap, 0);
}

// The report generator's columns: a logged shot's result text with a message of the caller's,
// composed from the stored record alone; the view shows, draws and keeps nothing of it.
TEST(GraphViewShots, ALoggedShotsResultTextIsComposedWithoutShowingIt) {
  ShotBench b;
  b.platform.texts[{L"", 771}] = L"!3 !4";
  b.platform.texts[{L"", 772}] = L"!5 !6";
  b.view->SetMessage(L"before", nullptr, 0);
  b.engine.ClearCalls();
  struct Case {
    std::uint16_t patternCount;
    float horizontalSide, verticalSide;
    const char *lead, *line;
  } cases[] = {
      {0, 0.1f, -0.2f, "0.25m 442", "0.14m 445"},
      {1, -0.1f, 0.2f, "0.25m 443", "0.14m 446"},
      {2, 0.1f, -0.2f, "0.25m 438", "0.14m 447"},
      {2, -0.1f, 0.2f, "0.25m 439", "0.14m 446"},
  };
  for (const Case& c : cases) {
    EntrySpec e = Typical();
    e.values[41] = c.horizontalSide;
    e.values[42] = c.verticalSide;
    ShotRecord record{};
    // The floats go in first again, because they cover the bytes of size and motionClass set
    // below.
    std::memcpy(&record, e.values, sizeof e.values);
    record.size = 208;
    record.motionClass = c.patternCount;
    EXPECT_EQ(b.view->ComposeResultText(record, 771, 0).ToUtf8(), c.lead) << c.patternCount;
    EXPECT_EQ(b.view->ComposeResultText(record, 772, 0).ToUtf8(), c.line) << c.patternCount;
  }
  EXPECT_EQ(b.view->ResultText(0).ToUtf8(), "before");
  EXPECT_TRUE(b.engine.Calls().empty());
  EXPECT_EQ(b.view->ReplayShot().horizontalMiss, 0.0f);  // the view's own last shot is untouched
}

// Follows one hit through three objects: the pattern from DrawShot2 with id 1, the halo with id 2
// and the shot path, for which the engine itself hands out 900. The order matters, since ids are
// given as the objects are made.
TEST(GraphViewShots, TheDrawingFunctionsAndTheirValues) {
  ShotBench b;
  b.app->ClaySizeMultiplier2 = 2.0;
  EngineObjectList reset;
  // The id counter is shared between lists, so without this the ids would depend on the tests that
  // ran before.
  reset.DeleteAll();  // ids from 1
  std::vector<WorldCall> calls;
  RecordWorldCalls(b.engine, calls);
  b.engine.On<Entry::VKDrawShot>([](std::uint32_t, DrawClayRecord* r) {
    // The engine reports its own id through the record, and the view has to add it to the scene
    // list next to the ids it gave out itself.
    r->object = 900;
    return std::uint16_t(0);
  });
  Evaluated(Typical());
  b.view->ProcessShot(b.layout.get(), 0, nullptr, 0);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].function, "DrawShot2");
  EXPECT_EQ(calls[0].file, "C:\\Program Files\\Velkora\\Layouts4\\general.wlf");
  // After the id come the floats from +100 to +124 and from +188 to +200, then the clay's sizes,
  // doubled by the multiplier to 0.11 and 0.03. The vectors are compared exactly, so the products
  // are formed as double and then cast to float, not multiplied as floats.
  EXPECT_EQ(calls[0].values, (std::vector<float>{1, 1, 30, 2, 0.5f, 0.6f, -0.7f, 0.45f, 4, 5, 6, 7,
                                                 static_cast<float>(2.0 * 0.055), static_cast<float>(2.0 * 0.015), 1}));
  EXPECT_EQ(calls[1].function, "DrawHalo");
  EXPECT_EQ(calls[1].values, (std::vector<float>{2, 1, 30, 2, 4, 5, 1}));
  EXPECT_EQ(b.view->HaloId(0), 2);
  const auto drawShot = b.engine.CallsOf(Entry::VKDrawShot);
  ASSERT_EQ(drawShot.size(), 1u);
  DrawClayRecord drawing;
  // The fake kept the record's bytes at the call, so they can be read here although the view's own
  // record may be gone.
  std::memcpy(&drawing, drawShot[0].args[1].bytes.data(), sizeof drawing);
  EXPECT_EQ(drawing.size, 44u);
  EXPECT_EQ(drawing.parts, 1);
  EXPECT_EQ(drawing.points, 20);
  EXPECT_EQ(drawing.stipplePattern, 0xFF00);
  EXPECT_EQ(drawing.stippleRepeat, 1);
  EXPECT_EQ(drawing.lineColour, 4);
  EXPECT_EQ(drawing.curtainColour, 4);
  EXPECT_EQ(drawing.markerColour, 4);
  EXPECT_FLOAT_EQ(drawing.start, 0);
  EXPECT_EQ(b.view->Objects().SceneIds(), (std::vector<std::int32_t>{1, 2, 900}));
  // Pattern, halo and the drawn shot are shown.
  EXPECT_EQ(b.engine.CallsOf(Entry::VKShowObject).size(), 3u);
}

// An answer other than 0 from DrawShot2 makes the view try again with DrawShot, which takes one
// value fewer, 14 instead of 15. Bullets and forced misses have functions of their own with 12
// values and do not try DrawShot2 first.
TEST(GraphViewShots, WithoutDrawShot2TheLibraryDrawsWithDrawShot) {
  struct Case {
    unsigned flags;
    std::uint32_t drawShot2;
    std::vector<std::string> functions;
    size_t values;
  } cases[] = {
      {0, 63, {"DrawShot2", "DrawShot", "DrawHalo"}, 14},
      {GraphView::kShotBullet, 0, {"DrawBullet", "DrawHalo"}, 12},
      {GraphView::kShotMiss, 0, {"DrawGameShot", "DrawHalo"}, 12},
      {GraphView::kShotMiss | GraphView::kShotBullet, 0, {"DrawGameBullet", "DrawHalo"}, 12},
      {GraphView::kShotNoHalo, 0, {"DrawShot2"}, 15},
  };
  for (const Case& c : cases) {
    ShotBench b;
    std::vector<WorldCall> calls;
    RecordWorldCalls(b.engine, calls, c.drawShot2);
    Evaluated(Typical());
    b.view->ProcessShot(b.layout.get(), 0, nullptr, c.flags);
    std::vector<std::string> functions;
    functions.reserve(calls.size());
    for (const auto& call : calls) functions.push_back(call.function);
    EXPECT_EQ(functions, c.functions) << c.flags;
    // In the fallback row the first call is the DrawShot2 that failed, so the values to count are
    // those of the second call.
    const std::size_t drawing = c.functions.size() >= 2 && c.functions[1] == "DrawShot" ? 1 : 0;
    EXPECT_EQ(calls[drawing].values.size(), c.values) << c.flags;
    if (c.flags & GraphView::kShotBullet) {
      // Bullets get a fixed 0.05 here, at the index where DrawShot2 carries the record's 0.45.
      EXPECT_FLOAT_EQ(calls[0].values[7], 0.05f);
    }
  }
}

// Answers 5, 12 and 13 leave the path undrawn without a message, while 30 brings up one box. The
// camera position is asked for just when the path was drawn, so an answer other than 0 must also
// mean no VKGetShotPositionEx call.
TEST(GraphViewShots, DrawShotAnswersAreSilentOrReported) {
  struct Case {
    std::uint16_t answer;
    size_t boxes;
  } cases[] = {{0, 0}, {5, 0}, {12, 0}, {13, 0}, {30, 1}};
  for (const Case& c : cases) {
    ShotBench b;
    b.engine.Answer(Entry::VKDrawShot, c.answer);
    Evaluated(Typical());
    GraphShotResult result;
    b.view->ProcessShot(b.layout.get(), 0, &result, 0);
    EXPECT_EQ(b.platform.boxes.size(), c.boxes) << c.answer;
    EXPECT_EQ(b.engine.CallsOf(Entry::VKGetShotPositionEx).size(), c.answer == 0 ? 1u : 0u);
  }
}

TEST(GraphViewShots, TextOnlyShotsAndHiddenShotsDrawNothing) {
  ShotBench b;
  EntrySpec e = Typical();
  e.options = 0;  // the record is not to be shown
  Evaluated(e);
  b.view->ProcessShot(b.layout.get(), 0, nullptr, 0);
  EXPECT_TRUE(b.view->ResultText(0).IsEmpty());
  EXPECT_TRUE(b.engine.CallsOf(Entry::VKLoadWorldFunc).empty());
  // Asking for text alone overrides the record's wish not to be shown. The second flag sends the
  // text to place 1, so place 0 stays empty.
  b.view->ProcessShot(b.layout.get(), 0, nullptr, GraphView::kShotTextOnly | GraphView::kShotSecondText);
  EXPECT_FALSE(b.view->ResultText(1).IsEmpty());
  EXPECT_TRUE(b.engine.CallsOf(Entry::VKDrawShot).empty());
}

// Without discipline flags the mode is 1, and a hit counts 1 unless its entry carries a flag word.
// With flag 0x8 the mode is 20 and the value depends on the ring that VKStar reports: ring 3 gives
// 10 and ring 0 gives 0. A miss gives 0 even when a ring is reported.
TEST(GraphViewShots, PatternValues) {
  struct Case {
    int discipline;
    std::uint16_t hit, flagWord, ring;
    int mode, value;
  } cases[] = {{0, 1, 0, 0, 1, 1},     {0, 1, 2, 0, 1, 0},    {0, 0, 0, 0, 1, 0},
               {0x8, 1, 0, 3, 20, 10}, {0x8, 1, 0, 0, 20, 0}, {0x8, 0, 0, 3, 20, 0}};
  for (const Case& c : cases) {
    ShotBench b;
    b.layout->SetDisciplineFlags(c.discipline);
    b.engine.On<Entry::VKStar>([c](std::uint32_t, std::uint32_t, StarResult* r) {
      r->ring = c.ring;
      return std::uint16_t(0);
    });
    EntrySpec e = Typical();
    e.hit = c.hit;
    e.flagWord = c.flagWord;
    Evaluated(e);
    b.view->ProcessShot(b.layout.get(), 0, nullptr, 0);
    EXPECT_EQ(b.view->PatternValues()[0], c.mode);
    EXPECT_EQ(b.view->PatternValues()[1], c.value) << c.discipline << " " << c.ring;
  }
}

// A replay shot reaches the writer just when the Replay setting is on and the call carries
// kShotLog. The test leaves out one of the two at a time and expects the count to stay at 1.
TEST(GraphViewShots, TheReplayLogSeamAndTheShotLog) {
  struct Log : ReplayLogWriter {
    std::vector<CReplayShot> shots;
    int AppendShot(const CReplayShot* s) override {
      // Stores a copy, because the pointer leads to the view's own shot, which the next
      // ProcessShot replaces.
      shots.push_back(*s);
      return 0;
    }
  } log;
  ShotBench b;
  b.view->SetReplayLog(&log);
  CGunDetails gun(*b.app, gun::kShotgun);
  // Index 1 is barrel 2. The second shot of a pair must take its choke from there, so 42 in the
  // log proves that the right barrel was read.
  gun.barrels[1].choke = 42;
  b.main.gun = &gun;
  b.main.secondTrap = 1;
  b.app->Replay = 1;
  EntrySpec e = Typical();
  Evaluated(e);
  Evaluated(e);
  b.view->ProcessShot(b.layout.get(), 1, nullptr, GraphView::kShotLog);
  ASSERT_EQ(log.shots.size(), 1u);
  EXPECT_EQ(log.shots[0].chokeKey, 42);  // barrel 2 fired the second shot
  EXPECT_EQ(log.shots[0].barrel, 2);
  b.view->ProcessShot(b.layout.get(), 1, nullptr, 0);  // not asked to log
  b.app->Replay = 0;
  b.view->ProcessShot(b.layout.get(), 1, nullptr, GraphView::kShotLog);
  EXPECT_EQ(log.shots.size(), 1u);

  CShotLog shots;
  b.view->AddShotToLog(&shots, 3, false);
  ASSERT_EQ(shots.GetCount(), 1);
  EXPECT_EQ(shots.GetEntry(0)->shotNumber, 2);  // the trap is the second trap
  EXPECT_EQ(shots.GetEntry(0)->tag, 3);
  EXPECT_EQ(shots.GetEntry(0)->kills, 1);
  b.view->AddReplayShotToLog(&shots);
  ASSERT_EQ(shots.GetCount(), 2);
  // A replayed shot is marked by a negative kind and has no kills, so it does not add to the score
  // although the shot it repeats was a hit.
  EXPECT_LT(shots.GetEntry(1)->kind, 0);
  EXPECT_EQ(shots.GetEntry(1)->kills, 0);

  e.note = 5;  // a shot with a note goes to the log only when forced
  // Makes room for the new entry at index 0; without it ProcessShot would find the earlier shot
  // there, the one without a note.
  SimEventState::Instance().ResetFirstShots();
  Evaluated(e);
  b.view->ProcessShot(b.layout.get(), 0, nullptr, 0);
  b.view->AddShotToLog(&shots, -1, false);
  EXPECT_EQ(shots.GetCount(), 2);
  b.view->AddShotToLog(&shots, -1, true);
  EXPECT_EQ(shots.GetCount(), 3);
}

// The stand and the station are given different numbers so that a swap shows: the info's target
// takes the station, 4, and its station takes the stand, 2. The first check runs before any shot,
// when the call must answer false and leave the caller's record untouched, which is what the 77 is
// for.
TEST(GraphViewShots, TheViewKeepsItsLastShotForTheSessionsLogs) {
  ShotBench b;
  ShotInfo info;
  info.target = 77;
  EXPECT_FALSE(b.view->LastShotInfo(&info));  // nothing shot yet
  EXPECT_EQ(info.target, 77);
  EXPECT_FALSE(b.view->LastShotInfo(nullptr));

  b.main.stand = 2;
  b.main.station = 4;
  EntrySpec e = Typical();
  e.patternCount = 2;  // the clay's motion class
  Evaluated(e);
  Evaluated(e);
  b.view->ProcessShot(b.layout.get(), 1, nullptr, 0);
  ASSERT_TRUE(b.view->LastShotInfo(&info));
  EXPECT_EQ(info.target, 4);
  EXPECT_EQ(info.station, 2);
  EXPECT_EQ(info.shotNumber, 2);  // the second shot of the pair
  EXPECT_EQ(info.kind, 2);
  EXPECT_EQ(info.kills, b.view->PatternValues()[1]);
  EXPECT_EQ(info.kills, 1);
  EXPECT_FLOAT_EQ(info.shotTime, 0.42F);
  EXPECT_FLOAT_EQ(info.shotDistance, 28.5F);
  EXPECT_FLOAT_EQ(info.missDistance, 0.33F);
  EXPECT_FALSE(info.notCounted);
  EXPECT_EQ(info.record.broken, 1);

  // The log entry the sessions make of it carries the evaluation.
  CShotLog log;
  ASSERT_NE(log.AddShot(&info, 2, 0), nullptr);
  EXPECT_EQ(log.GetEntry(0)->target, 4);
  EXPECT_EQ(log.GetEntry(0)->kills, 1);
  // ... and its day, which the statistics' daily series count it on (the fake clock's
  // 13 December 2026, 09:05).
  EXPECT_EQ(DayNumberOfDate(log.GetEntry(0)->date), DayNumber(2026, 12, 13));
  // The date is counted in seconds, so the remainder of a day gives the time: 9 hours and 5
  // minutes are 32700.
  EXPECT_EQ(log.GetEntry(0)->date % 86400, 9 * 3600 + 5 * 60);
  b.view->AddShotToLog(&log, 0, true);
  b.view->AddReplayShotToLog(&log);
  ASSERT_EQ(log.GetCount(), 3);
  // All three ways into the log must put the same time on the entry, or the statistics could count
  // one shot on different days.
  EXPECT_EQ(log.GetEntry(1)->date, log.GetEntry(0)->date);
  EXPECT_EQ(log.GetEntry(2)->date, log.GetEntry(0)->date);
}

// Discipline flag 0x1000 switches to message 426 and fills item 9, which is "..." for the typical
// shot on other layouts. The stand and the trap both lie at x 2, so the pattern's centre at x 1 is
// 1.00m from the line between them.
TEST(GraphViewShots, TheStandToTrapLineOfRabbitLayouts) {
  ShotBench b;
  b.layout->SetDisciplineFlags(0x1000);
  b.platform.texts[{L"", 426}] = L"!9";
  Evaluated(Typical());  // the pattern at x 1: 1 m left of the line x = 2
  b.view->ProcessShot(b.layout.get(), 0, nullptr, 0);
  EXPECT_EQ(b.view->ResultText(0).ToUtf8(), "1.00m");
}

}  // namespace

namespace {

// The camera of a shot: the engine is asked for the place on the charge's path ZoomDistance back
// from the clay (by path length), and the view looks from there at the pattern's centre.
TEST(GraphViewShots, TheShotsCameraLooksFromTheChargesPathAtThePattern) {
  ShotBench b;
  b.app->ZoomDistance = 8.0;
  ShotPositionQuery asked{};
  b.engine.On<Entry::VKGetShotPositionEx>([&](std::uint32_t, ShotPositionQuery* q) -> std::uint16_t {
    // Copied before the answer is written in, so asked shows what the view sent and not what the
    // engine returned.
    asked = *q;
    q->position[0] = -1.5f;
    q->position[1] = 22.0f;
    q->position[2] = -0.25f;  // below the ground: the camera stays on it
    q->patternRadius = 0.4f;
    q->distance = 25.0f;
    return 0;
  });
  Evaluated(Typical());
  GraphShotResult result;
  ASSERT_EQ(b.view->ProcessShot(b.layout.get(), 0, &result, 0), 0);
  EXPECT_EQ(asked.size, 80u);
  EXPECT_EQ(asked.mode, 1);
  // The length is the ZoomDistance with a minus sign, which asks for a place before the clay and
  // not behind it.
  EXPECT_FLOAT_EQ(asked.length, -8.0f);
  EXPECT_FLOAT_EQ(asked.offset[1], 0.2f);
  // The centre comes from the floats at +112 to +120, 0.5, 0.6 and -0.7. Both heights lie below
  // the ground, -0.25 and -0.7, and both are raised to 0.
  const float eye[3] = {-1.5f, 22.0f, 0.0f}, centre[3] = {0.5f, 0.6f, 0.0f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(result.pattern[i], eye[i]) << i;
    EXPECT_FLOAT_EQ(result.values[i], centre[i]) << i;
  }
  EXPECT_FLOAT_EQ(result.further[0], 0.4f);
  EXPECT_FLOAT_EQ(result.further[1], 25.0f);

  // The view turns its own camera: selected first, then the look from the eye at the centre.
  b.engine.ClearCalls();
  ASSERT_TRUE(b.view->LookAlongShot(result));
  const std::vector<std::string> names = b.engine.Names();
  const auto look = std::find(names.begin(), names.end(), "VKLook");
  ASSERT_NE(look, names.end());
  // Guards the look - 1 below, which would point before the list if VKLook were the first call.
  ASSERT_NE(look, names.begin());
  EXPECT_EQ(*(look - 1), "VKSetView");
  const FakeCall call = b.engine.CallsOf(Entry::VKLook).front();
  ASSERT_EQ(call.args.size(), 6u);
  // The first three arguments are the eye and the next three the point looked at.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(static_cast<float>(call.args[static_cast<std::size_t>(i)].real), eye[i]) << i;
    EXPECT_FLOAT_EQ(static_cast<float>(call.args[static_cast<std::size_t>(i) + 3].real), centre[i]) << i;
  }

  // Without a place (the engine had none) the camera stays.
  b.engine.ClearCalls();
  // A default result carries no place, as after an engine answer other than 0, and must not send
  // the camera to the origin.
  EXPECT_FALSE(b.view->LookAlongShot(GraphShotResult{}));
  EXPECT_TRUE(b.engine.CallsOf(Entry::VKLook).empty());
}

}  // namespace
