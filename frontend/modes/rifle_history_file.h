// The target history "targetrecord.dat" of the data folder as the rifle session appends to it: a
// file opened "a+b", each record written whole or cut back off.
#pragma once
#include <memory>

#include "modes/rifle_score.h"
#include "platform/core/cstring.h"

inline constexpr wchar_t kRifleHistoryFile[] = L"targetrecord.dat";

// The file at path opened for appending ("a+b"); none when it cannot be opened.
std::unique_ptr<RecordFile> OpenAppendRecordFile(const CString& path);
