/*
 * Breaks an install item's text into a map, derives the folder its files go to, and picks the
 * action words out of a page action. Each function depends on its arguments alone and shares no
 * state with the others. The folder check works on the text of the name and does not touch the
 * disk.
 */
#include "install_items.h"

#include "profile.h"

namespace q7 {

namespace {

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

std::string TrimLeft(const std::string& s) {
  size_t a = 0;
  while (a < s.size() && (s[a] == ' ' || s[a] == '\t')) ++a;
  return s.substr(a);
}

}  // namespace

size_t ParseInstallItem(const std::string& text, std::map<std::string, std::string>* item) {
  item->clear();
  const size_t eq = text.find('=');
  if (eq == std::string::npos) return 0;
  (*item)["_key"] = text.substr(0, eq);
  // The search starts after the "=", so a bracket in the key has no effect. "k=a\b (x=1, y=2)"
  // gives _key "k", path "a\b", x "1" and y "2".
  const size_t open = text.find('(', eq + 1);
  (*item)["path"] = TrimRight(text.substr(eq + 1, open == std::string::npos ? std::string::npos : open - eq - 1));
  if (open != std::string::npos) {
    size_t at = open + 1;
    while (at < text.size()) {
      size_t end = text.find_first_of(",)", at);
      if (end == std::string::npos) end = text.size();
      const std::string pair = TrimLeft(text.substr(at, end - at));
      const size_t pairEq = pair.find('=');
      if (pairEq != std::string::npos && pairEq > 0) item->emplace(pair.substr(0, pairEq), pair.substr(pairEq + 1));
      // Text after the closing bracket is ignored, and a missing bracket ends the list at the end
      // of the text.
      if (end >= text.size() || text[end] == ')') break;
      at = end + 1;
    }
  }
  return item->size();
}

bool WorkFolderOf(const std::string& temp, const std::string& productKey, const std::string& dir, std::string* folder) {
  std::string base = temp;
  if (!base.empty() && base.back() != '\\') base += '\\';
  base += "q7inst." + productKey;
  if (dir.empty()) {
    *folder = base;
    return true;
  }
  if (dir[0] == '\\' || dir[0] == '/' || dir.find(':') != std::string::npos) return false;
  size_t start = 0;
  for (;;) {
    const size_t end = dir.find_first_of("\\/", start);
    const std::string part = dir.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty last part passes, so "a\" is accepted while "a\\b" is refused.
    if (part.empty() && end != std::string::npos) return false;
    // Trailing blanks are trimmed first because Windows drops them from names: ".. " would
    // otherwise pass as a name of its own. A part of blanks alone is refused too.
    if (part == "." || part == ".." || (!part.empty() && TrimRight(part).find_first_not_of('.') == std::string::npos))
      return false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  *folder = base + "\\" + dir;
  return true;
}

PageActions PageActionsOf(const std::string& text) {
  const std::string lowered = vk::AsciiLower(text);
  PageActions actions;
  actions.hide = lowered.find("hide") != std::string::npos;
  actions.wait = lowered.find("wait") != std::string::npos;
  actions.close = lowered.find("close") != std::string::npos;
  actions.home = lowered.find("home") != std::string::npos;
  actions.show = lowered.find("show") != std::string::npos;
  return actions;
}

}  // namespace q7
