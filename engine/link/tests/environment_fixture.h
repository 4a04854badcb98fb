// The environment records of environment_records.h set on an engine state of the test's own.
#pragma once

#include <gtest/gtest.h>

#include "environment_records.h"
#include "setup.h"

namespace vk::engine::testing {

struct EnvironmentFixture : ::testing::Test {
  EngineState state;
  void SetUp() override {
    state.setup = DefaultSetup();
    state.smoothingFactor = 6.309573f;
    SetAll(PlainRoom());
  }
  void SetAll(RoomRecord room, SimulatorRecord sim = NominalSimulator(), ShooterRecord shooter = Shooter()) {
    PhysicalRecord air = StillAir();
    BarrelEntry barrel = Barrel();
    ASSERT_EQ(SetPhysical(state, &air), 0);
    ASSERT_EQ(SetSimulator(state, &sim, nullptr), 0);
    ASSERT_EQ(SetRoom(state, &room), 0);
    ASSERT_EQ(SetShooter(state, &shooter, &barrel), 0);
    ASSERT_EQ(state.env.word, kEnvComplete);
  }
};

}  // namespace vk::engine::testing
