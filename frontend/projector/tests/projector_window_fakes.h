// Fakes of the projector window's monitors, engine, clock, window and main window.
#pragma once
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "projector/projector_window.h"
#include "projector_test_support.h"

namespace vk::testing {

class FakeMonitors : public ProjectorMonitors {
 public:
  std::vector<std::vector<unsigned>> adapters;
  std::vector<ProjectorMonitor> monitors;
  std::vector<std::vector<unsigned>> Adapters() override { return adapters; }
  std::vector<ProjectorMonitor> Monitors() override { return monitors; }
};

// A straight flight: x = t, 20 m out, rising; trap times answered from a queue.
class FakeWindowEngine : public ProjectorWindowEngine {
 public:
  float showTime = 0.1f;
  std::uint16_t positionError = 0;
  double endOfFlight = 1e9;  // seconds from which the engine answers 4
  std::atomic<int> trapTimeCalls{0};
  std::mutex lock;
  std::vector<int> trapsAsked;
  std::deque<std::pair<std::uint16_t, float>> trapTimes;  // error, time at byte 8

  std::uint16_t GetClayPosition(int, ClayPositionRecord& record) override {
    record.time = showTime;
    return positionError;
  }
  std::uint16_t GetClayPositionEx(int, ClayPositionRecordEx& record) override {
    const float t = record.position.time;
    if (t >= endOfFlight) return 4;
    record.position.position[0] = -1.0f + t;
    record.position.position[1] = 20;
    record.position.position[2] = 0.5f + 0.2f * t;
    return 0;
  }
  std::uint16_t SimGetTrapTime(int trap, SimTrapTimeRecord& record) override {
    ++trapTimeCalls;
    std::lock_guard<std::mutex> hold(lock);
    trapsAsked.push_back(trap);
    if (trapTimes.empty()) return 59;
    const auto answer = trapTimes.front();
    trapTimes.pop_front();
    record.pairTime = answer.second;
    return answer.first;
  }
};

// Time moves only when the loop sleeps (or a test moves it); onSleep sees each new time.
class HandClock : public ProjectorClock {
 public:
  std::atomic<int> now{1000};
  std::function<void(int)> onSleep;
  int NowMs() override { return now.load(); }
  void Sleep(int ms) override {
    now += ms;
    if (onSleep) onSleep(now.load());
  }
};

class SteadyClock : public ProjectorClock {
 public:
  int NowMs() override {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count() %
        1000000000);
  }
  void Sleep(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

class FakeWindowHost : public ProjectorWindowHost {
 public:
  bool visible = false;
  std::atomic<int> endPosts{0};
  int timerSeconds = -1;
  int timerKills = 0;
  bool IsVisible() override { return visible; }
  void PostEndTarget() override { ++endPosts; }
  void SetResultsTimer(int seconds) override { timerSeconds = seconds; }
  void KillResultsTimer() override { ++timerKills; }
};

class FakeWindowFrame : public FakeProjectorFrameOf<ProjectorWindowFrame> {
 public:
  int kind = 0;
  unsigned displayFlags = 0;
  bool gun = false;
  std::atomic<int> endTargets{0};
  // Game targets of index 0 and 1: present, falling, finished.
  struct Game {
    bool present = false, falling = false, finished = false;
  };
  Game games[2];
  std::uint16_t fallError = 0;
  // What the last steps and hit were given.
  ProjectorAimRecord stepAims[2];
  int stepDx = 0;
  const ShotRecord* hitShot = nullptr;
  unsigned endedMask = 0xFFFF;
  // The shots heard, noted as the engine's thread notes them.
  ShotHeardTimes shotsHeard;
  // Flights begun, and their copies dropped.
  std::atomic<int> flights{0}, flightsEnded{0};

  std::unique_ptr<ProjectorFlight> BeginFlight() override;
  int TargetKind() override { return kind; }
  unsigned DisplayFlags() override { return displayFlags; }
  bool HasGameTargets() override { return games[0].present || games[1].present; }
  bool TakeShotHeard(int& heardAtMs) override { return shotsHeard.Take(heardAtMs); }
  bool HitGameTarget(int index, int, float, const ShotRecord* shot, std::uint16_t& error) override {
    if (!games[index].present) return false;
    hitShot = shot;
    error = fallError;
    return true;
  }
  void EndGameTargets(unsigned finishedMask) override { endedMask = finishedMask; }
  void EndTarget() override { ++endTargets; }
};

// The flight's copy of the fake frame: its eye height, station, offsets, ceiling and gun as they
// were when the flight began; the game targets' states as the frame holds them (a real bird's
// are its own, under its lock); the engine's answers through the frame's.
class FakeFlight : public ProjectorFlight {
 public:
  explicit FakeFlight(FakeWindowFrame& frame)
      : m_frame(frame),
        m_eye(frame.eye),
        m_clayType(frame.clayType),
        m_hasStation(frame.hasStation),
        m_horizontal(frame.horizontal),
        m_wall(frame.wall),
        m_ceiling(frame.CeilingAboveShooter()),
        m_gun(frame.gun) {
    for (int i = 0; i < 3; ++i) m_station[i] = frame.station[i];
  }
  ~FakeFlight() override { ++m_frame.flightsEnded; }
  FakeFlight(const FakeFlight&) = delete;
  FakeFlight& operator=(const FakeFlight&) = delete;

  double EyeHeight() override { return m_eye; }
  int ClayType(int) override { return m_clayType; }
  bool CurrentStation(double position[3]) override {
    for (int i = 0; i < 3; ++i) position[i] = m_station[i];
    return m_hasStation;
  }
  std::uint16_t Project(int trap, ProjectRecord& record) override { return m_frame.Project(trap, record); }
  void DisplayOffsets(float& h, float& w) override {
    h = m_horizontal;
    w = m_wall;
  }
  double CeilingAboveShooter() override { return m_ceiling; }
  std::uint16_t ClayPositionEx(int trap, ClayPositionRecordEx& record) override {
    return m_frame.ClayPositionEx(trap, record);
  }
  bool AimPoint(int, int, double, const float position[3], ProjectorAimRecord& aim) override {
    if (!m_gun) return false;
    aim.u = position[0];
    aim.v = position[2];
    return true;
  }
  bool GameTargetFalling(int index) override { return m_frame.games[index].present && m_frame.games[index].falling; }
  bool StepGameTarget(int index, double, const ProjectorAimRecord* aim, int dx, int, bool& falling,
                      bool& finished) override {
    const FakeWindowFrame::Game& g = m_frame.games[index];
    m_frame.stepAims[index] = aim != nullptr ? *aim : ProjectorAimRecord{0, 0, 0xFF, 255};
    m_frame.stepDx = dx;
    falling = g.falling;
    finished = g.finished;
    return g.present;
  }

 private:
  FakeWindowFrame& m_frame;
  const double m_eye;
  const int m_clayType;
  const bool m_hasStation;
  double m_station[3] = {};
  const float m_horizontal, m_wall;
  const double m_ceiling;
  const bool m_gun;
};

inline std::unique_ptr<ProjectorFlight> FakeWindowFrame::BeginFlight() {
  ++flights;
  return std::make_unique<FakeFlight>(*this);
}

}  // namespace vk::testing
