// The layout chooser's 3D preview: a graph view with an engine of its own in the dialog.
#pragma once
#include <memory>

#include "sessions/win/open_layout_dlg.h"
#include "simulator/win/vk_graph_view.h"

class CLayoutPreviewView : public LayoutPreview {
 public:
  explicit CLayoutPreviewView(CAppData& app) : m_app(app) {}
  ~CLayoutPreviewView() override { CLayoutPreviewView::Destroy(); }
  CLayoutPreviewView(const CLayoutPreviewView&) = delete;
  CLayoutPreviewView& operator=(const CLayoutPreviewView&) = delete;

  void Create(HWND dialog, const RECT& area) override;
  bool Show(const CString& path, const CWorldDefinition& layout) override;
  void Destroy() override;

 private:
  CAppData& m_app;
  std::unique_ptr<CVKGraphView> m_view;
};
