// The network-printer search of "_GetNetworkPrinterList": a walk through every container of the
// network that lists the printer shares of other computers. It runs on the plug-in's worker
// thread; the installer's thread sets the stop flag (Cancel) and reads the list once the worker
// has ended.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zeb {

// One network resource as an enumeration gives it.
struct NetResource {
  bool container = false;     // can be enumerated further
  bool printerShare = false;  // a shared printer
  std::string remoteName;     // "\\server\share" for shares
  std::string comment;
  // What the enumeration needs to open the container again (kept as given).
  std::string provider;
  uint32_t scope = 0, type = 0, displayType = 0, usage = 0;
};

class INetwork {
 public:
  virtual ~INetwork() = default;
  // The resources directly below the container (nullptr: the top of the whole network); false
  // when the container cannot be enumerated (it is then skipped).
  virtual bool Children(const NetResource* container, std::vector<NetResource>* children) = 0;
};

// The list holds at most this many characters; an entry that would not fit ends the list.
constexpr size_t kPrinterListChars = 16383;
// An entry holds at most this many characters.
constexpr size_t kPrinterEntryChars = 255;

// Server and share of a remote name of the form two backslashes, server, backslash, share; false
// for any other form.
bool SplitShareName(const std::string& remoteName, std::string* server, std::string* share);
// "\\server\share: comment", or "\\server\share" without a comment, cut to 255 characters.
std::string PrinterEntry(const std::string& server, const std::string& share, const std::string& comment);

class CPrinterSearch {
 public:
  // showing gets each share's name as it is looked at (the window's status line).
  CPrinterSearch(INetwork& network, std::string computerName, std::function<void(const std::string&)> showing)
      : network_(network), computer_(std::move(computerName)), showing_(std::move(showing)) {}

  // The walk; returns when every container was visited, the list is full or Stop was called.
  void Run();
  // May be called from any thread; the walk ends at the next resource it visits.
  void Stop() { stop_.store(true); }
  bool Stopped() const { return stop_.load(); }
  // Entries joined with "|"; read it only after Run has returned.
  const std::string& List() const { return list_; }

 private:
  // false once the walk must end.
  bool Visit(const NetResource* container, int depth);
  bool Add(const std::string& entry);

  INetwork& network_;
  std::string computer_;
  std::function<void(const std::string&)> showing_;
  std::atomic<bool> stop_{false};
  std::string list_;
};

}  // namespace zeb
