/*
 * Runs the modal layout dialog on a copy of the caller's stand values, with a view that lives only
 * for this call. Any end but OK returns 2 and leaves the values as they were.
 */
#include "app/win/frame_exercise_form.h"
#include "app/frame_core.h"
#include "designer/win/define_trap_layout_dlg.h"
#include "simulator/win/trap_layout_view.h"

// The trap exercise editor's "Layout" button: the stands' count, angle and distance (metres).
int FrameExerciseForm::DefineTrapLayout(HWND owner, TrapLayoutValues& values, EngineIdSource* objects) {
  CTrapLayoutView view;
  CDefineTrapLayoutDlg dlg(m_frame.App(), view);
  dlg.m_standCount = values.numStands;
  dlg.m_standAngle = values.standAngle;
  dlg.m_standDistance = values.yardage;
  dlg.m_objects = objects;
  if (dlg.DoModal(owner) != IDOK) return 2;
  values.numStands = dlg.m_standCount;
  values.standAngle = dlg.m_standAngle;
  values.yardage = dlg.m_standDistance;
  return 1;
}
