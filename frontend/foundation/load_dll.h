// CLoadDLL: a library loaded at run time by its file name, whose entries a derived class binds.
//
//   SetLibraryName(name)   refused (0) while loaded
//   Load()                 1 when loaded and bound; a library that BindEntries refuses is freed
//   GetEntry(name)         an export's address (or, through GetEntryByOrdinal, an ordinal's)
//   Unload()
//
// A name without a folder is looked for beside the program only: the system's loader is always
// given a full path, so a library of that name in the current folder (or anywhere else on the
// search path) is never loaded instead.
#pragma once
#include "platform/core/cstring.h"

// The system's library loader (LoadLibraryExW with the error boxes suppressed, GetProcAddress,
// FreeLibrary); tests give their own.
class ModuleLoader {
 public:
  virtual ~ModuleLoader() = default;
  // The program's folder, ending in '\'.
  virtual CString ProgramFolder() = 0;
  // The library at that full path, or null. A handle value of 32 or below counts as a failure.
  virtual void* LoadModule(const CString& path) = 0;
  virtual void* ModuleEntry(void* module, const char* name) = 0;
  virtual void* ModuleEntryByOrdinal(void* module, unsigned ordinal) = 0;
  virtual void ReleaseModule(void* module) = 0;
};

class CLoadDLL {
 public:
  CLoadDLL(ModuleLoader& loader, const wchar_t* name);
  virtual ~CLoadDLL();
  CLoadDLL(const CLoadDLL&) = delete;
  CLoadDLL& operator=(const CLoadDLL&) = delete;

  // 1, or 0 (nothing changed) while a library is loaded. Null sets the empty name.
  int SetLibraryName(const wchar_t* name);
  const CString& GetLibraryName() const { return m_name; }
  // The full path Load gives the loader: the name, or the program's folder + the name.
  CString LibraryPath() const;
  int Load();
  void Unload();
  bool IsLoaded() const { return m_module != nullptr; }

  void* GetEntry(const char* name) const;
  void* GetEntryByOrdinal(unsigned ordinal) const;

 protected:
  // 1 when every entry the class needs was found (the default binds nothing).
  virtual int BindEntries() { return 1; }
  virtual void UnbindEntries() {}
  ModuleLoader& Loader() const { return *m_loader; }

 private:
  ModuleLoader* m_loader;
  CString m_name;
  void* m_module = nullptr;
};
