/*
 * Loads a library by full path and lets a derived class bind its entries. The handle in m_module
 * steers everything: while set, it blocks renaming and a second Load; while null, lookups answer
 * null.
 */
#include "foundation/load_dll.h"

#include <cstdint>

namespace {

bool IsFullPath(const CString& name) {
  // "C:\x.dll" and "\\server\x.dll" pass; "C:x.dll" and "\x.dll" do not and get the program's
  // folder in front.
  return (name.GetLength() >= 3 && name[1] == L':' && (name[2] == L'\\' || name[2] == L'/')) ||
         (name.GetLength() >= 2 && name[0] == L'\\' && name[1] == L'\\');
}

}  // namespace

CLoadDLL::CLoadDLL(ModuleLoader& loader, const wchar_t* name) : m_loader(&loader), m_name(name ? name : L"") {}

CLoadDLL::~CLoadDLL() {
  // The base's own unbinding: a derived class is gone by now.
  if (m_module) {
    m_loader->ReleaseModule(m_module);
    m_module = nullptr;
  }
}

int CLoadDLL::SetLibraryName(const wchar_t* name) {
  if (m_module) return 0;
  m_name = name ? name : L"";
  return 1;
}

CString CLoadDLL::LibraryPath() const {
  if (m_name.IsEmpty() || IsFullPath(m_name)) return m_name;
  return m_loader->ProgramFolder() + m_name;
}

int CLoadDLL::Load() {
  if (m_module || m_name.IsEmpty()) return 0;
  void* module = m_loader->LoadModule(LibraryPath());
  if (reinterpret_cast<std::uintptr_t>(module) <= 32) return 0;
  // Set before BindEntries, whose GetEntry calls would otherwise all answer null.
  m_module = module;
  if (BindEntries() == 1) return 1;
  // Some entries may have been bound before the refusal; they are dropped while the module is
  // still loaded.
  UnbindEntries();
  m_loader->ReleaseModule(m_module);
  m_module = nullptr;
  return 0;
}

void CLoadDLL::Unload() {
  if (!m_module) return;
  UnbindEntries();
  m_loader->ReleaseModule(m_module);
  m_module = nullptr;
}

void* CLoadDLL::GetEntry(const char* name) const { return m_module ? m_loader->ModuleEntry(m_module, name) : nullptr; }

void* CLoadDLL::GetEntryByOrdinal(unsigned ordinal) const {
  return m_module ? m_loader->ModuleEntryByOrdinal(m_module, ordinal) : nullptr;
}
