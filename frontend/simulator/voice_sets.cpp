/*
 * Only the voice set names stay in memory; each description or directory lookup goes back to the
 * profile file, with the set's name as the section.
 */
#include "simulator/voice_sets.h"

CVoiceSetList::CVoiceSetList(ProfileFile& file) : m_file(&file) { Load(); }

void CVoiceSetList::Load() { m_names = m_file->SectionKeys(L"Voices"); }

CString CVoiceSetList::GetName(int i) const {
  return i >= 0 && i < GetCount() ? m_names[static_cast<size_t>(i)] : CString();
}

CString CVoiceSetList::GetDescription(int i) const {
  if (i < 0 || i >= GetCount()) return CString();
  return m_file->ReadString(m_names[static_cast<size_t>(i)], L"Description", L"").Left(kMaxDescription);
}

CString CVoiceSetList::GetDirectoryByName(const wchar_t* name) const {
  if (!name) return CString();
  // The section is read under the listed spelling; of names differing only in case, the first
  // wins.
  for (const CString& n : m_names)
    if (n.CompareNoCase(name) == 0) return m_file->ReadString(n, L"Directory", L"").Left(kMaxDirectory);
  return CString();
}
