// The tool panel's behaviour on the World: the tools that drop new objects onto the canvas
// (press and drag, or click and click; Ctrl keeps the tool), the measuring tool's life, and
// Save, Save as and Close. The window (win/course_designer_panel_view) turns messages into these
// calls and carries out what the port asks.
#pragma once

#include <memory>
#include <string>

#include "designer/designer_ports.h"
#include "designer/world.h"

class FileSystem;

namespace designer {

// The tool pictures' controls.
constexpr int kToolTrap = 1599;
constexpr int kToolStand = 1600;
constexpr int kToolFence = 1601;
constexpr int kToolHill = 1602;
constexpr int kToolTree = 1603;
constexpr int kToolMeasure = 1606;
constexpr int kToolWall = 1607;
constexpr int kToolGame = 1609;

// The object kind a tool control places, 0 for none.
int ToolKindOf(int control);
// A name with \ / : * ? " < > | would leave the layouts folder or fail there.
bool IsValidLayoutName(const CString& name);

// What the panel's window does for the tools and commands.
class DesignerPanelWindow {
 public:
  virtual ~DesignerPanelWindow() = default;
  // A text of the "LayoutDesign" section.
  virtual CString Text(int id) = 0;
  // A box through the modal seam, owned by the panel; the button pressed.
  virtual int Ask(const CString& text, const CString& caption, unsigned style) = 0;
  virtual void CaptureMouse() = 0;
  virtual void ReleaseMouse() = 0;
  virtual void ShowToolPicture(int control, bool highlighted) = 0;
  virtual bool IsCursorOverControl(int control) = 0;
  // A left-button press at the cursor, for the window that lies there.
  virtual void InjectPress() = 0;
  // The outline of a new object on the canvas's overlay.
  virtual void DrawPreview(const WorldObject& object, PlanPoint at) = 0;
  virtual void InvalidateCanvas() = 0;
  // The side bar back to its first arrangement when it switched the frame's (WM_USER+42, 512).
  virtual void SwitchSideBarBack() = 0;
  // The measuring window over the canvas.
  virtual bool IsMeasuring() = 0;
  virtual bool MeasuringFinished() = 0;
  virtual void OpenMeasuring() = 0;
  virtual void CloseMeasuring() = 0;
  virtual void ShowNameAndDescription() = 0;
  // A new object of a kind (the kinds registered by the program; none for an unknown kind).
  virtual std::unique_ptr<WorldObject> MakeObject(int kind) = 0;
};

// Box styles and answers (MB_*, ID*).
constexpr unsigned kBoxYesNoCancel = 0x3;
constexpr unsigned kBoxYesNo = 0x4;
constexpr unsigned kBoxDefaultSecond = 0x100;
constexpr unsigned kBoxIconError = 0x10;
constexpr int kAnswerCancel = 2;
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;

class CourseDesignerPanelCore {
 public:
  CourseDesignerPanelCore(DesignerPanelWindow& window, DesignerFrame& frame, FileSystem& files);

  // The World being edited; the file it was loaded from or last saved to is its file path.
  void SetWorld(World* world);
  World* GetWorld() const { return m_world; }
  const CString& GetCurrentFile() const { return m_currentFile; }

  // A tool picture pressed.
  void PressTool(int control);
  // The mouse while the panel holds the capture.
  void MouseMove();
  void ButtonUp();
  void ButtonDown();
  int GetDragState() const { return m_dragState; }
  int GetToolKind() const { return m_toolKind; }
  const WorldObject* GetToolObject() const { return m_toolObject.get(); }
  bool IsToolActive() const { return m_toolKind != 0; }

  // Save (1003): true when the layout was written.
  bool Save();
  // Save as (1006) with the name the dialog gave: false when refused or not written.
  bool SaveAs(const CString& name);
  // Close (1009): false when the designer stays open.
  bool Close();

 private:
  void UpdateDrag();
  void EndTool();
  bool SavedUnchanged();

  DesignerPanelWindow& m_window;
  DesignerFrame& m_frame;
  FileSystem& m_files;
  World* m_world = nullptr;
  CString m_currentFile;
  // The file as the designer opened it and the layout text it made of it: a layout read back in
  // another form (a trap written by its apex, read as speed and angle) is unchanged until edited.
  std::string m_openedFileBytes;
  CString m_openedLayoutText;
  int m_dragState = 0;
  int m_toolKind = 0;
  int m_toolControl = 0;
  bool m_measuring = false;
  std::unique_ptr<WorldObject> m_toolObject;
  PlanPoint m_start;
  PlanPoint m_current;
  float m_dragDistance = 0;
};

}  // namespace designer
