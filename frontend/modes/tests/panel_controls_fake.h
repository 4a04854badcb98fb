// A dialog's controls as a table of values, for the panels' cores.
#pragma once
#include <map>
#include <string>

#include "modes/panel_controls.h"

struct TableControls : PanelControls {
  std::map<int, std::wstring> texts;
  std::map<int, bool> enabled, checked;
  std::map<int, int> positions;
  // Every text write, in order (id, text).
  std::multimap<int, std::wstring> written;

  void SetText(int id, const CString& text) override {
    texts[id] = text.GetString();
    written.emplace(id, text.GetString());
  }
  CString Text(int id) override { return CString(texts[id].c_str()); }
  void Enable(int id, bool on) override { enabled[id] = on; }
  void Check(int id, bool on) override { checked[id] = on; }
  bool Checked(int id) override { return checked[id]; }
  void SetPosition(int id, int position) override { positions[id] = position; }
  int Position(int id) override { return positions[id]; }
};
