// The language of the message texts: the "/lang" option of the command line, the check that a
// language is a plain code, and the message file that belongs to it.
//
// A language goes into the file name "Messages\vk%s.cmf", so it must never carry a path:
// only letters, digits, '-' and '_' are accepted (at most 32 of them). Anything else is
// ignored as if no language had been given.
#pragma once
#include <functional>

#include "platform/core/cstring.h"

// The language after the first "/lang" anywhere in the command line (blanks, ':' and '='
// after it skipped, up to the next blank); the current language when none is given or the
// value is not a plain code.
CString LanguageFromCommandLine(const wchar_t* commandLine, const CString& current);

bool IsPlainLanguageCode(const CString& language);

// The setting "UserLanguage" read after start-up: the language to load instead of the current
// one, or an empty text when there is none (empty, the same language in any case, or not a
// plain code).
CString UserLanguageToLoad(const CString& userLanguage, const CString& current);

// The install folder's "Messages\vk<language>.cmf" when the language is plain and that file
// exists, else "Messages\vkeng.cmf". The folder ends with a path separator.
CString MessageFileForLanguage(const CString& installFolder, const CString& language,
                               const std::function<bool(const CString&)>& fileExists);
