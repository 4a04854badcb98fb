/*
 * Takes a language code from the command line or a setting and turns a code into a message file
 * path. Each of these routes asks IsPlainLanguageCode first; a code it refuses leads to the
 * current language, to an empty text or to the English file.
 */
#include "foundation/language.h"

#include <cwchar>

CString LanguageFromCommandLine(const wchar_t* commandLine, const CString& current) {
  if (!commandLine) return current;
  const wchar_t* p = std::wcsstr(commandLine, L"/lang");
  if (!p) return current;
  // Steps over "/lang" itself; "/lang:fra", "/lang = fra" and "/langfra" all yield "fra".
  p += 5;
  while (*p == L' ' || *p == L':' || *p == L'=') ++p;
  const wchar_t* end = p;
  while (*end && *end != L' ' && *end != L'\t') ++end;
  CString value(p, static_cast<int>(end - p));
  // With nothing after the option the value is empty, which the check refuses.
  return IsPlainLanguageCode(value) ? value : current;
}

bool IsPlainLanguageCode(const CString& language) {
  int n = language.GetLength();
  if (n == 0 || n > 32) return false;
  for (int i = 0; i < n; ++i) {
    wchar_t c = language[i];
    bool ok =
        (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' || c == L'_';
    if (!ok) return false;
  }
  return true;
}

CString MessageFileForLanguage(const CString& installFolder, const CString& language,
                               const std::function<bool(const CString&)>& fileExists) {
  if (IsPlainLanguageCode(language)) {
    CString path = installFolder + L"Messages\\vk" + language + L".cmf";
    if (fileExists && fileExists(path)) return path;
  }
  return installFolder + L"Messages\\vkeng.cmf";
}

CString UserLanguageToLoad(const CString& userLanguage, const CString& current) {
  if (!IsPlainLanguageCode(userLanguage) || userLanguage.CompareNoCase(current) == 0) return CString();
  return userLanguage;
}
