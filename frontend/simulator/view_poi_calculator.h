// The point of impact that the gun editor previews and keeps, computed by a 3D view's engine
// (the main window gives its main view).
#pragma once
#include "data/gun_edit_core.h"
#include "simulator/graph_view.h"

class ViewPoiCalculator : public PoiCalculator {
 public:
  explicit ViewPoiCalculator(GraphView& view) : m_view(view) {}
  void UpdatePoiAngles(CGunDetails& gun, CUserDetails* shooter, double eyeHeight, int barrels, int firstFire) override {
    m_view.UpdatePoiAngles(&gun, shooter, eyeHeight, barrels, firstFire);
  }

 private:
  GraphView& m_view;
};
