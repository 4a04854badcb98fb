// RingTargetFace: the ten-ring face the ring-target control draws filling its window, and the
// hits placed on it, as draw steps. The calibration pages show their detected shots on it, the
// ring-target practice its scored shots.
//
// Hits are pixel offsets from the control's centre (x right, y down): a resize moves the face's
// rings but not the hits.
#pragma once
#include <vector>

#include "sessions/score_card_draw.h"

struct RingTargetHit {
  int x = 0;
  int y = 0;
  bool operator==(const RingTargetHit& o) const { return x == o.x && y == o.y; }
};

class RingTargetFace {
 public:
  static constexpr int kInitialRadius = 100;  // until the control's first size
  static constexpr float kHitDiameter = 10.0f;
  static constexpr std::uint32_t kBackground = 0xFF000000;
  static constexpr std::uint32_t kFace = 0xFFFFFFFF;
  static constexpr std::uint32_t kRing = 0xFF0000FF;
  static constexpr std::uint32_t kHit = 0xFFFF0000;
  static constexpr std::uint32_t kHitOutline = 0xFF000000;

  // The outer ring's radius for a client of this size: half the smaller side less a 6-pixel
  // margin, never below 0 (a window too small for a face draws none).
  void Resize(int width, int height);
  int Radius() const { return m_radius; }

  void AddHit(int x, int y) { m_hits.push_back({x, y}); }
  void ClearHits() { m_hits.clear(); }
  const std::vector<RingTargetHit>& Hits() const { return m_hits; }

  // The whole client of width x height: the black ground (so hits cleared without an erase do not
  // stay on the screen), the white face, the blue centre disc of a tenth of the radius, the blue
  // rings 2 to 10, then each hit as a red disc with a black outline.
  void AddPaintSteps(std::vector<DrawStep>& steps, int width, int height) const;

 private:
  int m_radius = kInitialRadius;
  std::vector<RingTargetHit> m_hits;
};
