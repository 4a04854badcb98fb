// The packages and stored indexes that make_layout_files.py writes into the build tree while the
// test program is built.
#pragma once
#include <string>

namespace designer_files {

inline std::string Folder() { return VK_DESIGNER_FILES; }

inline std::string Path(const char* name) { return Folder() + "/" + name; }

}  // namespace designer_files
