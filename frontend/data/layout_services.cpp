/*
 * Gives layouts their profile store and message texts: the objects last passed to
 * InstallLayoutServices, or a built-in fallback for each pointer that is null.
 */
#include "data/layout_services.h"

namespace {

class NoLayoutTexts : public LayoutTexts {
 public:
  bool GetText(const CString&, const CString&, unsigned, CString&) override { return false; }
};

ProfileFileStore* g_store = nullptr;
LayoutTexts* g_texts = nullptr;

}  // namespace

ProfileFile& MemoryProfileFileStore::Open(const CString& path) {
  CString key = path;
  key.MakeLower();
  // A new path yields a null entry, filled on the next line; the file lives on the heap, so
  // returned references survive map growth.
  std::unique_ptr<MemoryProfileFile>& file = m_files[key.ToStdWString()];
  if (!file) file = std::make_unique<MemoryProfileFile>();
  return *file;
}

MemoryProfileFile* MemoryProfileFileStore::Find(const CString& path) {
  CString key = path;
  key.MakeLower();
  auto it = m_files.find(key.ToStdWString());
  return it == m_files.end() ? nullptr : it->second.get();
}

ProfileFileStore& DefaultProfileFileStore() {
  static MemoryProfileFileStore memory;
  return g_store != nullptr ? *g_store : memory;
}

LayoutTexts& DefaultLayoutTexts() {
  static NoLayoutTexts none;
  return g_texts != nullptr ? *g_texts : none;
}

void InstallLayoutServices(ProfileFileStore* store, LayoutTexts* texts) {
  // Ownership stays with the caller, whose objects must outlive their use through these pointers.
  g_store = store;
  g_texts = texts;
}
