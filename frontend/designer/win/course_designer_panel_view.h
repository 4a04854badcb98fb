// CCourseDesignerPanelView: the course designer's tool panel (template 257, section
// "LayoutDesign"): the layout's name and description, the object tools and the measuring tool,
// Details, Save, Save as, Close and Help. The tools' and commands' behaviour is
// CourseDesignerPanelCore's; this window gives it the mouse, the pictures, the boxes (through the
// modal seam) and the measuring window on the design view's overlay.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>

#include "designer/course_designer_panel_core.h"
#include "designer/designer_messages.h"
#include "foundation/controls/win/measurement_window.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

namespace designer {

class CLayoutDesignView;

// The layout details and Save-as dialogs, which the panel runs modally: false when cancelled.
struct DesignerPanelDialogs {
  // Name, description and a newly chosen picture (empty: none chosen).
  std::function<bool(HWND owner, CString& name, CString& description, CString& picture)> details;
  std::function<bool(HWND owner, CString& name)> saveAs;
};

class CCourseDesignerPanelView : public CDialogImpl<CCourseDesignerPanelView>,
                                 public DesignerPanelWindow,
                                 public MeasurementHost {
 public:
  enum { IDD = 257 };
  static constexpr int kName = 1190;
  static constexpr int kDescription = 1191;
  static constexpr int kHelp = 1001;
  static constexpr int kSave = 1003;
  static constexpr int kDetails = 1005;
  static constexpr int kSaveAs = 1006;
  static constexpr int kClose = 1009;

  // pictures: the install folder's "Images\" folder, with the closing '\'.
  CCourseDesignerPanelView(DesignerFrame& frame, FileSystem& files, CString pictures, DesignerPanelDialogs dialogs);
  ~CCourseDesignerPanelView() override;

  // A child of the parent (the main window's panel area); the main window is WM_INITDIALOG's.
  HWND Create(HWND parent, HWND mainWindow);
  // The design view whose World the panel edits (none: the designer closed).
  void SetDesignView(CLayoutDesignView* view);
  CourseDesignerPanelCore& Core() { return m_core; }
  HWND GetTooltip() const { return m_tooltip; }
  MeasurementWindow* GetMeasuringWindow() const { return m_measuring; }

  // DesignerPanelWindow
  CString Text(int id) override;
  int Ask(const CString& text, const CString& caption, unsigned style) override;
  void CaptureMouse() override { ::SetCapture(m_hWnd); }
  void ReleaseMouse() override;
  void ShowToolPicture(int control, bool highlighted) override;
  bool IsCursorOverControl(int control) override;
  void InjectPress() override;
  void DrawPreview(const WorldObject& object, PlanPoint at) override;
  void InvalidateCanvas() override;
  void SwitchSideBarBack() override;
  bool IsMeasuring() override { return m_measuring != nullptr; }
  bool MeasuringFinished() override { return m_measuring != nullptr && m_measuring->IsFinished(); }
  void OpenMeasuring() override;
  void CloseMeasuring() override;
  void ShowNameAndDescription() override;
  std::unique_ptr<WorldObject> MakeObject(int kind) override;

  // MeasurementHost: the plan with y downwards, as the measuring window draws.
  PlanPoint GetCursorWorldPoint() override;
  float PixelsToWorld(int pixels) override;
  bool IsWithinLimits(float x, float y) override;
  float GetZoom() override;
  PlanPoint GetViewOffset() override;
  HWND GetEndNotifyWindow() override { return m_hWnd; }

  BEGIN_MSG_MAP(CCourseDesignerPanelView)
    if (uMsg >= WM_MOUSEFIRST && uMsg <= 525 && m_tooltip != nullptr) RelayToTooltip(uMsg, wParam, lParam);
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_DRAWITEM, OnDrawItem)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(kMsgMeasuringDone, OnMeasuringDone)
    MESSAGE_HANDLER(kMsgUndo, OnUndoRedo)
    MESSAGE_HANDLER(kMsgRedo, OnUndoRedo)
  END_MSG_MAP()

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
  LRESULT OnDrawItem(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled);
  LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);
  LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnMeasuringDone(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnUndoRedo(UINT, WPARAM, LPARAM, BOOL&);
  void RelayToTooltip(UINT message, WPARAM wParam, LPARAM lParam);
  void SetToolText(int control, const CString& text);
  void OnDetails();
  void OnSaveAs();

  DesignerFrame& m_frame;
  CourseDesignerPanelCore m_core;
  CString m_pictures;
  DesignerPanelDialogs m_dialogs;
  CLayoutDesignView* m_view = nullptr;
  HWND m_mainWindow = nullptr;
  HWND m_tooltip = nullptr;
  MeasurementWindow* m_measuring = nullptr;
  CMessageSection m_texts;
};

}  // namespace designer
