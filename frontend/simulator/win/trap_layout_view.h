// The trap layout dialog's 3D view: a graph view with an engine binding of its own in the dialog.
#pragma once
#include <memory>

#include "designer/win/define_trap_layout_dlg.h"
#include "simulator/win/vk_graph_view.h"

class CTrapLayoutView : public TrapLayoutView {
 public:
  CTrapLayoutView() = default;
  ~CTrapLayoutView() override { CTrapLayoutView::Destroy(); }
  CTrapLayoutView(const CTrapLayoutView&) = delete;
  CTrapLayoutView& operator=(const CTrapLayoutView&) = delete;

  void Create(HWND dialog, const RECT& area) override;
  bool ShowLayout(const CString& path, const CWorldDefinition& layout) override;
  void RemoveStandMarkers() override;
  bool AddStandMarker(int id, float x, float y) override;
  void Repaint() override;
  void Destroy() override;

  CVKGraphView* View() const { return m_view.get(); }

 protected:
  // The view's window class (a test reads its frames).
  virtual std::unique_ptr<CVKGraphView> MakeView() { return std::make_unique<CVKGraphView>(); }

 private:
  std::unique_ptr<CVKGraphView> m_view;
};
