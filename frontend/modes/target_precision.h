// CTargetPrecisionController: puts the simulator's static laser spot on a layout target's
// projected position and moves it by small offsets from there (the rifle panel's adjustment
// without a session, and the projection set-up). The engine is reached through a small port.
#pragma once
#include <cstdint>

#include "vkgraph.h"

class CWorldDefinition;

// What the controller asks of the main window's engine binding.
class PrecisionEngine {
 public:
  virtual ~PrecisionEngine() = default;
  // VKProject with the current target's head-1 trap: the engine fills u, v and the surface.
  virtual std::uint16_t Project(ProjectRecord& record, int headOneTrap) = 0;
  // The static target shown (CVKGraphView::SimTarget); the engine's error number.
  virtual int SimTarget(const SimTargetRecord& record) = 0;
  // The current target's trap of head 1 (0 or less: none).
  virtual int HeadOneTrap() = 0;
};

class CTargetPrecisionController {
 public:
  CTargetPrecisionController(const CWorldDefinition& layout, PrecisionEngine& engine)
      : m_layout(layout), m_engine(engine) {}
  virtual ~CTargetPrecisionController() = default;

  // The layout's target `target` (from 1) and its trap projected; the engine's error number. A
  // target or trap the layout does not have is the engine's undefined-trap error, the engine
  // not called.
  std::uint16_t SelectTarget(int target);
  // The static spot at the projected point moved by (dx, dy); the engine's error number.
  int MoveSpot(double dx, double dy);

  const ProjectRecord& Projection() const { return m_projection; }

 private:
  const CWorldDefinition& m_layout;
  PrecisionEngine& m_engine;
  ProjectRecord m_projection{};
};
