/*
 * Collects distinct engine errors in a fixed array and shows them as one message. Show fills the
 * items of a line template for each entry, joins the lines and puts the result into an enclosing
 * template from the same section. Showing does not empty the list, so the caller clears it before
 * the next run.
 */
#include "foundation/win/anchor_error_list.h"

#include <cwchar>

#include "foundation/text_list.h"
#include "foundation/win/message_section.h"
#include "platform/ui_seam.h"

namespace {
// Each trap brings its own copy of a detail: the same text is the same error.
bool SameDetail(const wchar_t* a, const wchar_t* b) {
  // Two missing details count as equal; a missing one never equals a text.
  if (a == nullptr || b == nullptr) return a == b;
  return std::wcscmp(a, b) == 0;
}
}  // namespace

void CAnchorErrorList::Add(int object, int code, const wchar_t* detail) {
  for (int i = 0; i < m_count; ++i)
    if (m_entries[i].code == code && SameDetail(m_entries[i].detail, detail)) return;
  if (m_count >= kMaxEntries) return;
  m_entries[m_count++] = Entry{object, code, detail};
}

int CAnchorErrorList::Show(HWND owner) {
  if (m_count <= 0) return m_count;
  CMessageSection texts, engineErrors;
  texts.LoadSubSection(RootMessageSection, L"AnchorErrors");
  engineErrors.LoadSubSection(RootMessageSection, L"VKGraphErrors");
  CTextList lines;
  for (int i = 0; i < m_count; ++i) {
    const Entry& e = m_entries[i];
    texts.SetIntItem(1, e.object);
    texts.SetIntItem(2, e.code);
    texts.SetStringItem(3, engineErrors.GetText(static_cast<UINT>(e.code)));
    texts.SetStringItem(4, e.detail ? e.detail : L"");
    UINT line = e.code == 168 ? 10 : e.detail ? 3 : 2;
    lines.Add(texts.GetTextWithItems(line));
  }
  CString caption = texts.GetText(1);
  // Item 1 held the object number until here, so every line must be finished before this reuses
  // it.
  texts.SetStringItem(1, lines.Join(L"\r\n"));
  CString text = texts.GetTextWithItems(2);
  vk::ui::ShowMessageBoxW(owner, text, caption, MB_ICONWARNING);
  return m_count;
}
