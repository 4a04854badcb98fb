/*
 * Turns presses on the tool pictures into objects on the World, and writes the layout to its file.
 * PressTool captures the mouse and starts either placing, which MouseMove and ButtonUp carry on,
 * or measuring, which ButtonDown ends; both finish in EndTool, which gives the capture back.
 * SetWorld has to come first, as the tools and commands do nothing or fail without a World. Saving
 * and closing compare the World's path and text with m_currentFile and with what was remembered at
 * opening.
 */
#include "designer/course_designer_panel_core.h"

#include "designer/designer_messages.h"
#include "foundation/file_system.h"

namespace designer {

namespace {

constexpr int kPanelCaption = 400;
constexpr int kPanelSaveChanges = 401;
constexpr int kPanelGameIntoTraps = 402;
constexpr int kPanelTrapIntoGames = 403;
constexpr int kPanelNoTargets = 404;
constexpr int kPanelSaveFailed = 405;
// MouseMove converts this to world units before comparing. The comparison is strict, so a move of
// exactly five pixels still counts as a click.
constexpr float kPanelDragPixels = 5;

const wchar_t kOverwriteText[] =
    L"A layout with that name already exists.\nSaving will overwrite the existing file.\n\nAre you sure you want to "
    L"continue?";
const wchar_t kOverwriteCaption[] = L"Layout Already Exists.";

// With the text "!1 (!2)", a path of a.wdf and an error of 5 the result is "a.wdf (5)".
CString PanelWithItems(CString text, const CString& first, const CString& second) {
  text.Replace(L"!1", first);
  text.Replace(L"!2", second);
  return text;
}

}  // namespace

// The measuring control gives 0 because it places nothing, so PressTool has to handle it before it
// asks for a kind.
int ToolKindOf(int control) {
  switch (control) {
    case kToolTrap:
      return kKindTrap;
    case kToolStand:
      return kKindStand;
    case kToolFence:
      return kKindFence;
    case kToolHill:
      return kKindHill;
    case kToolTree:
      return kKindTree;
    case kToolWall:
      return kKindWall;
    case kToolGame:
      return kKindGame;
    default:
      return 0;
  }
}

// Refuses an empty name and control characters too: "a/b" fails at index 1, "trap 1" passes.
bool IsValidLayoutName(const CString& name) {
  if (name.IsEmpty()) return false;
  for (int i = 0; i < name.GetLength(); ++i) {
    const wchar_t c = name[i];
    if (c < 0x20 || CString(L"\\/:*?\"<>|").Find(c) >= 0) return false;
  }
  return true;
}

CourseDesignerPanelCore::CourseDesignerPanelCore(DesignerPanelWindow& window, DesignerFrame& frame, FileSystem& files)
    : m_window(window), m_frame(frame), m_files(files) {}

// A held placing tool is ended while m_world is still the old World, because EndTool may give the
// focus to that World's view.
void CourseDesignerPanelCore::SetWorld(World* world) {
  if (m_toolKind != 0) EndTool();
  m_world = world;
  m_currentFile = world != nullptr ? world->GetLayoutPath() : CString();
  m_openedFileBytes.clear();
  m_openedLayoutText = CString();
  // For a layout without a readable file the remembered text stays empty, which switches off the
  // second comparison in SavedUnchanged.
  if (world != nullptr && m_files.ReadAll(m_currentFile, m_openedFileBytes)) m_openedLayoutText = world->WriteLayout();
  m_window.ShowNameAndDescription();
}

// ---- tools -----------------------------------------------------------------------------------

void CourseDesignerPanelCore::UpdateDrag() {
  m_current = m_world->GetCursorWorldPoint();
  m_dragDistance = BearingAndDistance(m_start.x, m_start.y, m_current.x, m_current.y).distance;
}

// Measuring works as a toggle, while a placing tool first closes an open measuring window.
void CourseDesignerPanelCore::PressTool(int control) {
  if (m_world == nullptr) return;
  m_window.SwitchSideBarBack();
  if (control == kToolMeasure) {
    if (m_window.IsMeasuring()) {
      m_window.CloseMeasuring();
      return;
    }
    m_window.OpenMeasuring();
    m_window.ShowToolPicture(control, true);
    // m_toolKind stays 0 while measuring, so ButtonUp ignores the release and this flag alone
    // keeps MouseMove and ButtonDown working.
    m_measuring = true;
    m_toolControl = control;
    m_start = m_world->GetCursorWorldPoint();
    UpdateDrag();
    m_window.CaptureMouse();
    return;
  }
  const int kind = ToolKindOf(control);
  if (kind == 0) return;
  if (m_window.IsMeasuring()) m_window.CloseMeasuring();
  const bool trap = kind == kKindTrap;
  // Trap targets and game targets are not mixed in one layout. Placing the other sort needs a yes,
  // with No as the default button, and then clears the existing traps and targets.
  if ((trap && m_world->HasGameTargets()) || (kind == kKindGame && m_world->HasTrapTargets())) {
    const int answer = m_window.Ask(m_window.Text(trap ? kPanelTrapIntoGames : kPanelGameIntoTraps),
                                    m_window.Text(kPanelCaption), kBoxYesNo | kBoxIconWarning | kBoxDefaultSecond);
    if (answer != kAnswerYes) return;
    m_world->ClearTrapsAndTargets();
  }
  // Made before the capture is taken, so a kind that yields no object leaves no tool half started.
  m_toolObject = m_window.MakeObject(kind);
  if (!m_toolObject) return;
  m_window.ShowToolPicture(control, true);
  m_start = m_world->GetCursorWorldPoint();
  UpdateDrag();
  m_window.CaptureMouse();
  m_toolKind = kind;
  m_toolControl = control;
  // The states are 0 for pressed, 1 for clicked and waiting for a second click, and 2 for dragged.
  m_dragState = 0;
}

void CourseDesignerPanelCore::MouseMove() {
  if (m_world == nullptr || (m_toolKind == 0 && !m_measuring)) return;
  UpdateDrag();
  // If five pixels are 2.0 world units, a distance of 2.1 makes this a drag. In state 1 the
  // distance no longer matters.
  if (m_dragState == 0 && m_dragDistance > m_world->PixelsToWorld(kPanelDragPixels)) m_dragState = 2;
  if (m_toolObject && m_world->IsInView(m_current.x, m_current.y)) m_window.DrawPreview(*m_toolObject, m_current);
  m_window.InvalidateCanvas();
}

// The first release without a drag only moves to state 1 and keeps the tool. A later release, or
// the end of a drag, places the object inside the view and drops the tool outside it.
void CourseDesignerPanelCore::ButtonUp() {
  if (m_world == nullptr || m_toolKind == 0) return;
  UpdateDrag();
  if (m_dragState == 0) {
    m_dragState = 1;
  } else if (m_world->IsInView(m_current.x, m_current.y)) {
    m_toolObject->MoveTo(m_current.x, m_current.y, 0);
    // The World takes ownership here and m_toolObject is left empty, so keeping the tool with Ctrl
    // needs a new object. The drag state is kept as well, so the next release places that one at
    // once.
    WorldObject* placed = m_world->AddObject(std::move(m_toolObject), false);
    m_world->GetSelection().SelectOnly(placed, false);
    m_world->GetSideBar().RebuildPreview();
    if (m_world->GetView().IsCtrlDown()) {
      m_toolObject = m_window.MakeObject(m_toolKind);
    } else {
      EndTool();
    }
  } else {
    // The capture kept the press from the window under the cursor, so it is repeated there. Over
    // the tool's own picture that would start the tool again.
    if (!m_window.IsCursorOverControl(m_toolControl)) m_window.InjectPress();
    EndTool();
  }
  m_window.InvalidateCanvas();
}

void CourseDesignerPanelCore::ButtonDown() {
  if (m_world == nullptr || !m_measuring) return;
  UpdateDrag();
  // An unfinished measurement inside the view keeps its window open; only the panel's hold on the
  // mouse ends.
  if (m_window.IsMeasuring() && (m_window.MeasuringFinished() || !m_world->IsInView(m_current.x, m_current.y))) {
    m_window.CloseMeasuring();
  }
  if (!m_window.IsCursorOverControl(kToolMeasure)) m_window.InjectPress();
  m_measuring = false;
  EndTool();
}

void CourseDesignerPanelCore::EndTool() {
  m_toolObject.reset();
  // The measuring tool keeps its highlighted picture while its window is open.
  if (m_toolControl != 0 && (m_toolControl != kToolMeasure || !m_window.IsMeasuring()))
    m_window.ShowToolPicture(m_toolControl, false);
  // Read before the state is reset below: only a tool used by click and click gives the focus to
  // the view.
  if (m_dragState == 1) m_world->GetView().FocusView();
  m_toolKind = 0;
  m_toolControl = 0;
  m_dragState = 0;
  m_measuring = false;
  m_window.ReleaseMouse();
}

// ---- Save, Save as, Close --------------------------------------------------------------------

bool CourseDesignerPanelCore::Save() {
  if (m_world == nullptr) return false;
  m_files.CreateFolder(m_world->GetLayoutsFolder() + L"\\");
  const CString path = m_world->GetLayoutPath();
  const bool renamed = path != m_currentFile;
  if (renamed && m_files.Exists(path) &&
      m_window.Ask(kOverwriteText, kOverwriteCaption, kBoxYesNo | kBoxIconWarning) != kAnswerYes) {
    return false;
  }
  // The new file is in place before the old name goes: a failed write loses nothing.
  const SaveResult result = SaveFileSafely(m_files, path, m_world->WriteLayout().ToUtf8(), false);
  if (!result.ok()) {
    CString error;
    error.Format(L"%d", result.error);
    m_window.Ask(PanelWithItems(m_window.Text(kPanelSaveFailed), path, error), m_window.Text(kPanelCaption),
                 kBoxOk | kBoxIconError);
    return false;
  }
  // A change of case only, such as Trap.wdf to trap.wdf, counts as renamed, but on Windows both
  // names mean the same file, and removing the old one would delete the layout just written.
  if (renamed && !m_currentFile.IsEmpty() && m_currentFile.CompareNoCase(path) != 0 && m_files.Exists(m_currentFile))
    m_files.Remove(m_currentFile);
  m_currentFile = path;
  m_frame.SetLayoutTitle(m_world->GetLayoutName());
  return true;
}

// The overwrite question comes before the World's name changes, so a refusal leaves the layout as
// it was.
bool CourseDesignerPanelCore::SaveAs(const CString& name) {
  if (m_world == nullptr || !IsValidLayoutName(name)) return false;
  const CString path = m_world->LayoutPathForName(name);
  if (m_files.Exists(path) &&
      m_window.Ask(kOverwriteText, kOverwriteCaption, kBoxYesNo | kBoxIconWarning) != kAnswerYes) {
    return false;
  }
  m_world->SetLayoutName(name);
  m_window.ShowNameAndDescription();
  m_world->PushUndoState();
  // The file under the old name stays.
  m_currentFile = m_world->GetLayoutPath();
  // With m_currentFile already at the new path, Save sees no rename: it does not ask again and
  // removes no file.
  return Save();
}

// A changed path or an unreadable file counts as changed. The second comparison needs both the
// file's bytes and the World's text to be as they were at opening.
bool CourseDesignerPanelCore::SavedUnchanged() {
  if (m_world->GetLayoutPath() != m_currentFile) return false;
  std::string bytes;
  if (!m_files.ReadAll(m_currentFile, bytes)) return false;
  const CString written = m_world->WriteLayout();
  if (CString::FromUtf8(bytes) == written) return true;
  return !m_openedLayoutText.IsEmpty() && bytes == m_openedFileBytes && written == m_openedLayoutText;
}

// A layout with targets closes without a question when it is unchanged. One without targets is
// never saved here, only confirmed.
bool CourseDesignerPanelCore::Close() {
  if (m_world == nullptr) return false;
  if (m_world->GetTargetCount() > 0) {
    if (SavedUnchanged()) {
      m_frame.PostCloseDesigner(false);
      return true;
    }
    const int answer =
        m_window.Ask(m_window.Text(kPanelSaveChanges), m_window.Text(kPanelCaption), kBoxYesNoCancel | kBoxIconWarning);
    if (answer == kAnswerCancel) return false;
    // A failed save keeps the designer open: closing would lose the changes.
    if (answer == kAnswerYes && !Save()) return false;
    m_frame.PostCloseDesigner(false);
    return true;
  }
  const int answer = m_window.Ask(m_window.Text(kPanelNoTargets), m_window.Text(kPanelCaption),
                                  kBoxOkCancel | kBoxIconWarning | kBoxDefaultSecond);
  if (answer != kAnswerOk) return false;
  // True is passed only for a layout closed without targets.
  m_frame.PostCloseDesigner(true);
  return true;
}

}  // namespace designer
