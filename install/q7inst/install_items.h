// The pre-install items of [Install] and the page actions of a command.
#pragma once

#include <map>
#include <string>

namespace q7 {

// An item "key=path(name=value, ...)" as a map holding "_key", "path" and the pairs (a pair never
// replaces a name already there; pairs without "=" or with an empty name are ignored). The number
// of entries; 0 when the text has no "=".
size_t ParseInstallItem(const std::string& text, std::map<std::string, std::string>* item);

// The work folder of the pre-install steps: "<temp>\q7inst.<product key>", with the item's "dir"
// as a sub-folder. The destination's files are deleted before the copy, so a "dir" that could leave
// the work folder (a root, a drive, "..", an empty name between separators) is refused: false.
bool WorkFolderOf(const std::string& temp, const std::string& productKey, const std::string& dir, std::string* folder);

// The words of a page action, each looked for as part of the lowered text.
struct PageActions {
  bool hide = false, wait = false, close = false, home = false, show = false;
};
PageActions PageActionsOf(const std::string& text);

}  // namespace q7
