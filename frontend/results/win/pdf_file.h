// Pages saved as a PDF file under the name the user chose: ".pdf" added to a name without an
// ending, and the file written whole or not at all.
#pragma once
#include <cstdio>
#include <functional>
#include <memory>

#include "platform/core/cstring.h"

class PageOutput;

// Adds ".pdf" to a name whose last part has no ending. ENAMETOOLONG, the name as it was, when it
// would not stay within a path's 260 characters; else 0.
int AddPdfEnding(CString& path);

// Creates the file, makes the PDF output over it, and writes Begin(pageCount), the pages and
// Finish. 0 once every byte reached the file; else errno (EIO where none was set), and the file
// is removed: never a part of one that looks saved.
int WritePdfFile(const CString& path, const std::function<std::unique_ptr<PageOutput>(std::FILE*)>& makePdf,
                 int pageCount, const std::function<bool(PageOutput&)>& pages);
