// CAnchorErrorList: the engine errors met while the anchored objects of a layout are placed,
// collected and shown in one localised warning box (sections "AnchorErrors" and
// "VKGraphErrors" below the root section).
//
//   errors.Clear();  ... errors.Add(object, code, detail) for each failure ...
//   errors.Show(frame);   // one box when anything was collected
#pragma once
#include <windows.h>

class CAnchorErrorList {
 public:
  static constexpr int kMaxEntries = 9;
  struct Entry {
    int object;             // number of the first object with this error
    int code;               // engine error number
    const wchar_t* detail;  // or null; the caller keeps it alive until Show
  };

  // Nothing when the same code with the same detail text is held; ignored when 9 are held.
  void Add(int object, int code, const wchar_t* detail);
  // One warning box when there are entries; returns their number.
  int Show(HWND owner);
  void Clear() { m_count = 0; }
  int GetCount() const { return m_count; }
  const Entry& GetEntry(int i) const { return m_entries[i]; }

 private:
  int m_count = 0;
  Entry m_entries[kMaxEntries] = {};
};
