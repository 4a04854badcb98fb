// CShortcutStore: the keyboard shortcut file "velkora.sct" and the record of one shortcut. A
// shortcut keeps a set-up of the main window (an installed layout, a target of it, a shooter and
// his gun) under a key '0'..'9' or 'A'..'Z' and, optionally, one of the accelerators
// Shift+Alt+F1..F10 (1..10).
//
//   [Index]                  one entry per shortcut: its accelerator, or "-" for none
//   Shortcut65=3
//   [Shortcut65]             "Shortcut" + the key's character code
//   Name=Trap, Ann           Accl, Key, Layout, Target, UserId, GunId follow
//
//   CShortcutStore store(app, files);           // the data folder's file
//   if (store.FindKeyByAccelerator(3) != 0 && store.Load(key) == 0) ... store.layout ...
//
// The data folder's file is the working copy; the install folder's copy of the same name is
// only ever read (OpenReadOnly). A store lives for one command or one dialog: the file is read
// fresh each time.
#pragma once
#include <vector>

#include "platform/core/cstring.h"

class CAppData;
class ProfileFile;
class ProfileFileStore;

inline constexpr wchar_t kShortcutFileName[] = L"velkora.sct";

// One loaded shortcut.
struct ShortcutRecord {
  CString section;  // "Shortcut" + the key's character code
  CString name;
  CString layout;       // an installed layout's file name, without folder and extension
  int target = 90;      // the target's number in the layout
  int userId = -1;      // -1: no shooter
  int gunId = -1;       // -1: no gun
  int accelerator = 0;  // 1..10 for Shift+Alt+F1..F10, 0 none
  int key = 0;          // '0'..'9' or 'A'..'Z'; 0 when new or not loaded
};

// The main window's set-up that a shortcut saves.
struct ShortcutSetup {
  CString layout;  // the layout's file name, without folder and extension
  int target = 0;
  int userId = -1;
  int gunId = -1;
};

// The keys a shortcut may have, in the order they are listed: '0'..'9', then 'A'..'Z'.
bool IsShortcutKey(int key);
inline constexpr int kShortcutKeyCount = 36;
int ShortcutKeyAt(int position);

class CShortcutStore : public ShortcutRecord {
 public:
  CShortcutStore(CAppData& app, ProfileFileStore& files);

  // The file the store reads: the data folder's, or the install folder's after OpenReadOnly.
  const CString& FilePath() const { return m_filePath; }
  // Set while the store reads the install folder's copy: every write is then skipped.
  bool ReadOnly() const { return m_readOnly; }

  // Switches to the install folder's copy, read-only, and reads its index; the number of
  // shortcuts it lists.
  int OpenReadOnly();
  // The index's key names read, unless they are held already (then 0 and nothing changes); their
  // number. An empty index holds nothing and clears readOnly.
  int ReadIndex();
  void FreeIndex();
  // The section's shortcut read into the record (section null: the store's file); -1 when its Key
  // is 0 (no such shortcut), else 0.
  int LoadSection(const CString& sectionName, const CString* file = nullptr);
  int Load(int key);
  // The set-up saved under the key with the name and the accelerator (0: none), and listed in
  // the index. A read-only store writes nothing.
  void Save(const ShortcutSetup& setup, const CString& shortcutName, int shortcutAccelerator, int shortcutKey);
  // The shortcuts in key order, one per key, at most `maximum`; how many were loaded.
  int AssignKeys(std::vector<ShortcutRecord>& records, int maximum);
  // The key of the first index entry whose shortcut has the accelerator; 0 when none.
  int FindKeyByAccelerator(int acceleratorNumber);
  // The index lists the key (its value, "-" included, is not empty).
  bool IsKeyUsed(int keyNumber);
  // The n-th index key name; null past the end (or without an index read).
  const CString* GetIndexEntry(int n) const;
  // The index key name whose number is the key; null when none.
  const CString* FindIndexEntry(int keyNumber) const;
  // One entry of the current section (numbers: 32 characters, texts: 200).
  void ReadInt(const wchar_t* entry, int& value, const CString* file = nullptr);
  void ReadString(const wchar_t* entry, CString& value, const CString* file = nullptr);
  // One entry of the current section; -1 and nothing written when read-only, or when the
  // store holds the install folder's copy.
  int WriteInt(const wchar_t* entry, int value);
  int WriteString(const wchar_t* entry, const CString& value);

 private:
  CAppData* m_app;
  ProfileFileStore* m_files;
  CString m_filePath;
  bool m_readOnly = false;
  std::vector<CString> m_indexKeys;
  bool m_indexHeld = false;
  bool m_installCopy = false;  // m_filePath is the install folder's copy

  ProfileFile& File(const CString* file) const;
};

// The save dialog's OK with a key and an accelerator (0: none): what it does.
struct SaveShortcutCheck {
  enum Kind {
    kAccept,            // ends with 1
    kStayOpen,          // no key, or a key no shortcut can have
    kAcceleratorTaken,  // message 130 naming the holder; stays open
    kAskReplace,        // message 131 naming the key's shortcut; Yes ends with 1
  } kind = kStayOpen;
  CString holder;  // the name for message 130 or 131
};
SaveShortcutCheck CheckSaveShortcut(CShortcutStore& store, int accelerator, int key);
