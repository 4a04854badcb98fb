/*
 * Walks the network depth first and collects the printer shares of other computers in one string.
 * Visit calls itself for containers and hands shares on to be split, formatted and added. A false
 * result passes up through the levels and ends the walk, and the entries gathered so far stay in
 * the list.
 */
#include "printer_search.h"

#include "common/ascii.h"

namespace zeb {

namespace {

// A network that reports itself as its own container must not make the walk endless.
constexpr int kMostDepth = 32;

}  // namespace

bool SplitShareName(const std::string& remoteName, std::string* server, std::string* share) {
  if (remoteName.size() < 5 || remoteName[0] != '\\' || remoteName[1] != '\\') return false;
  const size_t slash = remoteName.find('\\', 2);
  if (slash == std::string::npos || slash == 2 || slash + 1 >= remoteName.size()) return false;
  if (remoteName.find('\\', slash + 1) != std::string::npos) return false;
  *server = remoteName.substr(2, slash - 2);
  *share = remoteName.substr(slash + 1);
  return true;
}

std::string PrinterEntry(const std::string& server, const std::string& share, const std::string& comment) {
  std::string entry = "\\\\" + server + "\\" + share;
  if (!comment.empty()) entry += ": " + comment;
  if (entry.size() > kPrinterEntryChars) entry.resize(kPrinterEntryChars);
  return entry;
}

void CPrinterSearch::Run() {
  // The stop flag is not reset, so a Stop made before the walk begins still ends it.
  list_.clear();
  Visit(nullptr, 0);
}

bool CPrinterSearch::Visit(const NetResource* container, int depth) {
  std::vector<NetResource> children;
  // True lets the parent go on with its next child after a container that cannot be read.
  if (!network_.Children(container, &children)) return !Stopped();
  for (const NetResource& child : children) {
    if (Stopped()) return false;
    std::string server, share;
    if (child.printerShare && SplitShareName(child.remoteName, &server, &share)) {
      if (showing_) showing_(child.remoteName);
      if (!vk::EqualNoCase(server, computer_) && !Add(PrinterEntry(server, share, child.comment))) return false;
    }
    // Depths run from 0 to 31; a container below that is skipped while its siblings are still
    // visited.
    if (child.container && depth + 1 < kMostDepth && !Visit(&child, depth + 1)) return false;
  }
  return true;
}

bool CPrinterSearch::Add(const std::string& entry) {
  // Counts the separator too: with 16380 characters in the list, a 3-character entry needs 4 and
  // is refused whole.
  const size_t needed = entry.size() + (list_.empty() ? 0 : 1);
  if (list_.size() + needed > kPrinterListChars) return false;
  if (!list_.empty()) list_ += '|';
  list_ += entry;
  return true;
}

}  // namespace zeb
