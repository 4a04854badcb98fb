#include "foundation/help_page.h"

HelpTarget ChooseHelpTarget(const CString& installFolder, const CString& language, const wchar_t* page,
                            const wchar_t* address, const wchar_t* anchor,
                            const std::function<bool(const CString&)>& exists) {
  HelpTarget t;
  const bool hasPage = page && *page;
  if (hasPage) {
    CString candidates[3];
    candidates[0].Format(L"vkmanual\\%ls\\%ls.html", language.GetString(), page);
    candidates[1].Format(L"vkmanual\\eng\\%ls.html", page);
    candidates[2].Format(L"vkmanual\\%ls.html", page);
    for (const CString& c : candidates) {
      t.file = installFolder + c;
      if (exists(t.file)) {
        t.pageFound = true;
        break;
      }
    }
  }
  if (!t.pageFound) {
    CString guides[4];
    guides[0].Format(L"vkmanual\\%ls\\userguide.htm", language.GetString());
    guides[1] = L"vkmanual\\eng\\guide.html";
    guides[2] = L"vkmanual\\eng\\userguide.htm";
    guides[3] = L"vkmanual\\userguide.htm";
    for (const CString& g : guides) {
      t.file = installFolder + g;
      if (exists(t.file)) break;
    }
  }
  if (address && *address) {
    t.parameters = QuotedWebAddress(address);
    return t;
  }
  t.parameters = L"\"file://" + t.file;
  const bool hasAnchor = anchor && *anchor;
  // A page without a file of its own becomes the anchor unless the caller gave one: "Room" may end
  // as guide.html#Room.
  if ((hasPage && !t.pageFound) || hasAnchor) t.parameters += CString(L"#") + (hasAnchor ? anchor : page);
  t.parameters += L"\"";
  return t;
}

CString QuotedWebAddress(const wchar_t* address) {
  CString out = L"\"";
  for (const wchar_t* p = address; p && *p; ++p) {
    // A blank becomes %20. A percent sign passes unchanged, so an address already encoded is not
    // encoded twice.
    if (*p <= L' ' || *p == L'"' || *p == 0x7F)
      out.AppendFormat(L"%%%02X", static_cast<unsigned>(*p));
    else
      out += *p;
  }
  return out + L"\"";
}
