// The target history "targetrecord.dat" of the data folder as the rifle session appends to it: a
// file opened "a+b", each record written whole or cut back off.
#pragma once
#include <memory>

#include "modes/rifle_score.h"
#include "platform/core/cstring.h"

class FileSystem;

inline constexpr wchar_t kRifleHistoryFile[] = L"targetrecord.dat";

// The file at path opened for appending ("a+b"); none when it cannot be opened.
std::unique_ptr<RecordFile> OpenAppendRecordFile(const CString& path);

// The file at path in the program's file system, each record appended whole (a short write cut
// back off). Opened at each append: a file that cannot be made writes nothing.
std::unique_ptr<RecordFile> OpenAppendRecordFile(FileSystem& files, const CString& path);
