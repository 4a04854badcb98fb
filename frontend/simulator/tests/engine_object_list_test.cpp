// EngineObjectList on the fake engine: the shared id counter, deletion through the engine and
// the preview list.
#include <gtest/gtest.h>

#include "simulator/engine_object_list.h"
#include "fake_engine.h"
#include "simulator/vkgraph_dll.h"

namespace {

using vk::testing::Entry;
using vk::testing::FakeEngine;

std::vector<std::uint64_t> DeletedIds(const FakeEngine& engine) {
  std::vector<std::uint64_t> ids;
  for (const auto& call : engine.CallsOf(Entry::VKDelete)) {
    EXPECT_EQ(call.args[1].value, 0u);  // the group
    ids.push_back(call.args[0].value);
  }
  return ids;
}

struct Lists : ::testing::Test {
  FakeEngine engine;
  CVKGraphDLL dll{engine};
  EngineObjectList a, b;
  void SetUp() override {
    ASSERT_EQ(dll.Load(), 1);
    a.Init();
    b.Init();
    a.SetEngine(&dll);
    b.SetEngine(&dll);
    a.DeleteAll();  // the counter is shared by the whole program: start it from 0
  }
};

TEST_F(Lists, IdsAreSharedAcrossListsAndDeleteAllRestartsTheCounter) {
  EXPECT_EQ(a.NewId(), 1);
  EXPECT_EQ(b.NewId(), 2);
  EXPECT_EQ(a.NewId(), 3);
  a.AddId(50);
  b.DeleteAll();
  EXPECT_EQ(DeletedIds(engine), (std::vector<std::uint64_t>{2}));
  EXPECT_TRUE(b.SceneIds().empty());
  EXPECT_EQ(b.NewId(), 1);  // after DeleteAll on either list the next id anywhere is 1
  engine.ClearCalls();
  a.DeleteAll();
  EXPECT_EQ(DeletedIds(engine), (std::vector<std::uint64_t>{1, 3, 50}));  // in list order
  EXPECT_EQ(a.NewId(), 1);
}

TEST_F(Lists, DeleteIdTakesOnlySceneIds) {
  a.NewId();
  a.NewId();
  a.AddPreviewId(7);
  EXPECT_EQ(a.DeleteId(7), -1);  // a preview id is not a scene id
  EXPECT_TRUE(DeletedIds(engine).empty());
  engine.Answer(Entry::VKDelete, 30);  // the engine does not know it: the id leaves anyway
  EXPECT_EQ(a.DeleteId(2), 0);
  EXPECT_EQ(DeletedIds(engine), (std::vector<std::uint64_t>{2}));
  EXPECT_EQ(a.SceneIds(), (std::vector<std::int32_t>{1}));
  EXPECT_EQ(a.DeleteId(2), -1);
}

TEST_F(Lists, PreviewsAreDeletedWithoutTouchingTheCounterAndFreeDeletesNothing) {
  a.NewId();
  a.AddPreviewId(40);
  a.AddPreviewId(41);
  a.DeletePreviews();
  EXPECT_EQ(DeletedIds(engine), (std::vector<std::uint64_t>{40, 41}));
  EXPECT_TRUE(a.PreviewIds().empty());
  EXPECT_EQ(a.NewId(), 2);
  engine.ClearCalls();
  a.Free();
  EXPECT_TRUE(a.SceneIds().empty());
  EXPECT_TRUE(DeletedIds(engine).empty());
}

TEST(EngineObjectListAlone, WithoutAnEngineNothingIsCalledButIdsStillLeave) {
  EngineObjectList list;
  list.Init();
  const int id = list.NewId();
  EXPECT_EQ(list.DeleteId(id), 0);
  EXPECT_TRUE(list.SceneIds().empty());
}

}  // namespace
