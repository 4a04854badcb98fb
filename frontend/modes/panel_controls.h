// The few things a panel's core does to its dialog's controls, by control id: texts, the enabled
// and checked states and a trackbar's position. The dialog implements it over its child windows;
// native tests keep the values in a table.
#pragma once
#include "platform/core/cstring.h"

class PanelControls {
 public:
  virtual ~PanelControls() = default;
  virtual void SetText(int id, const CString& text) = 0;
  virtual CString Text(int id) = 0;
  virtual void Enable(int id, bool enabled) = 0;
  virtual void Check(int id, bool checked) = 0;
  virtual bool Checked(int id) = 0;
  virtual void SetPosition(int id, int position) = 0;
  virtual int Position(int id) = 0;
};
