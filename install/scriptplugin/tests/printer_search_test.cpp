/*
 * Checks the walk over the network that collects printer shares into one list separated by bars. A
 * fake network answers from a map, and its visit hook lets a test act in the middle of a walk, for
 * example to stop it. The search refers to the fake network, so the network must outlive it. The
 * remaining tests cover the share name form, the size limits, a container that contains itself and
 * a stop from a second thread.
 */
#include "printer_search.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace zeb {
namespace {

NetResource Container(const std::string& name) {
  NetResource r;
  r.container = true;
  r.remoteName = name;
  return r;
}
NetResource Printer(const std::string& name, const std::string& comment = "") {
  NetResource r;
  r.printerShare = true;
  r.remoteName = name;
  r.comment = comment;
  return r;
}

// A network of containers by remote name ("" is the top); a container not in the map cannot be
// enumerated. onVisit runs before each container is listed.
class FakeNetwork : public INetwork {
 public:
  std::map<std::string, std::vector<NetResource>> tree;
  std::function<void(const std::string&)> onVisit;
  bool Children(const NetResource* container, std::vector<NetResource>* children) override {
    // Null asks for the top of the network, which the map keeps under the empty name.
    const std::string name = container ? container->remoteName : "";
    // Runs before the lookup, so a stop made here is already set when the container's children are
    // returned.
    if (onVisit) onVisit(name);
    auto it = tree.find(name);
    if (it == tree.end()) return false;
    *children = it->second;
    return true;
  }
};

// UNREACHABLE has no entry of its own, so listing it fails and the walk has to go on with the next
// container. BETA holds two malformed names, one without the leading backslashes and one with a
// part too many.
FakeNetwork Office() {
  FakeNetwork net;
  net.tree[""] = {Container("Microsoft Windows Network")};
  net.tree["Microsoft Windows Network"] = {Container("WORKGROUP"), Container("UNREACHABLE")};
  net.tree["WORKGROUP"] = {Container("\\\\ALPHA"), Container("\\\\HERE"), Container("\\\\BETA")};
  net.tree["\\\\ALPHA"] = {Printer("\\\\ALPHA\\Laser", "Second floor"), Printer("\\\\ALPHA\\Label")};
  net.tree["\\\\HERE"] = {Printer("\\\\HERE\\Own", "this computer's")};
  net.tree["\\\\BETA"] = {Printer("\\\\BETA\\Q7", "console printer"), Printer("BETA\\Bad"), Printer("\\\\BETA\\a\\b")};
  return net;
}

TEST(PrinterSearch, ListsOtherComputersSharesInTheirForm) {
  FakeNetwork net = Office();
  std::vector<std::string> shown;
  // Given in lower case while the share says HERE, so skipping this computer must ignore case.
  CPrinterSearch search(net, "here", [&](const std::string& s) { shown.push_back(s); });
  search.Run();
  EXPECT_EQ(search.List(), "\\\\ALPHA\\Laser: Second floor|\\\\ALPHA\\Label|\\\\BETA\\Q7: console printer");
  // Every share of the right form is shown while looked at, this computer's too.
  EXPECT_EQ(shown, (std::vector<std::string>{"\\\\ALPHA\\Laser", "\\\\ALPHA\\Label", "\\\\HERE\\Own", "\\\\BETA\\Q7"}));
}

// A valid name is two backslashes, a server, one backslash and a share, with neither part empty
// and no further backslash. Spaces are allowed.
TEST(PrinterSearch, ShareNameForms) {
  struct Case {
    const char* name;
    bool ok;
    const char* server;
    const char* share;
  } cases[] = {
      {"\\\\S\\P", true, "S", "P"},   {"\\\\SRV\\Laser Jet", true, "SRV", "Laser Jet"},
      {"\\\\SRV", false, "", ""},     {"\\\\SRV\\", false, "", ""},
      {"\\\\\\P", false, "", ""},     {"SRV\\P", false, "", ""},
      {"\\\\S\\P\\Q", false, "", ""}, {"", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string server, share;
    EXPECT_EQ(SplitShareName(c.name, &server, &share), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(server, c.server);
      EXPECT_EQ(share, c.share);
    }
  }
  // The 300 character comment alone is longer than an entry may be, so the entry is cut to the
  // limit.
  EXPECT_EQ(PrinterEntry("S", "P", std::string(300, 'c')).size(), kPrinterEntryChars);
}

TEST(PrinterSearch, StopKeepsTheEntriesFoundSoFar) {
  FakeNetwork net = Office();
  CPrinterSearch search(net, "HERE", nullptr);
  // Set after the search is built because the hook calls it. ALPHA is listed before HERE, so its
  // two shares are already in the list; BETA comes later and must be missing.
  net.onVisit = [&](const std::string& name) {
    if (name == "\\\\HERE") search.Stop();
  };
  search.Run();
  EXPECT_TRUE(search.Stopped());
  EXPECT_EQ(search.List(), "\\\\ALPHA\\Laser: Second floor|\\\\ALPHA\\Label");
}

TEST(PrinterSearch, TheListEndsAtAWholeEntry) {
  FakeNetwork net;
  std::vector<NetResource> shares;
  shares.reserve(100);
  for (int i = 0; i < 100; ++i) shares.push_back(Printer("\\\\SRV\\P" + std::to_string(i), std::string(300, 'x')));
  net.tree[""] = shares;
  CPrinterSearch search(net, "HERE", nullptr);
  search.Run();
  const std::string& list = search.List();
  EXPECT_LE(list.size(), kPrinterListChars);
  // The lower bound shows that the list is really filled: one more full entry with its bar would
  // not have fitted.
  EXPECT_GT(list.size(), kPrinterListChars - kPrinterEntryChars - 1);
  // The last entry is whole: every entry is 255 characters long.
  size_t start = 0, count = 0;
  // Each turn measures one entry that ends in a bar. The last entry has no bar, so it is measured
  // after the loop and the total is count + 1. With 64 entries that is 64 * 255 + 63 = 16383
  // characters.
  for (size_t bar; (bar = list.find('|', start)) != std::string::npos; start = bar + 1, ++count)
    EXPECT_EQ(bar - start, kPrinterEntryChars);
  EXPECT_EQ(list.size() - start, kPrinterEntryChars);
  EXPECT_EQ(count + 1, (kPrinterListChars + 1) / (kPrinterEntryChars + 1));  // 64 fill it exactly
}

// The walk must limit itself, or LOOP would be entered again and again. The share beside the inner
// LOOP must still be found.
TEST(PrinterSearch, AContainerThatHoldsItselfEnds) {
  FakeNetwork net;
  net.tree[""] = {Container("LOOP")};
  net.tree["LOOP"] = {Container("LOOP"), Printer("\\\\S\\P")};
  CPrinterSearch search(net, "HERE", nullptr);
  search.Run();
  EXPECT_FALSE(search.List().empty());
}

// Cancel comes from the installer's thread while the worker walks (ThreadSanitizer watches this).
TEST(PrinterSearch, StopFromAnotherThread) {
  FakeNetwork net;
  std::vector<NetResource> many;
  many.reserve(2000);
  for (int i = 0; i < 2000; ++i) many.push_back(Container("C" + std::to_string(i)));
  net.tree[""] = many;
  for (int i = 0; i < 2000; ++i) net.tree["C" + std::to_string(i)] = {Printer("\\\\S" + std::to_string(i) + "\\P")};
  // Atomic because the worker adds to it while this thread reads it. Waiting for 10 visits makes
  // sure that the walk has begun before the stop.
  std::atomic<int> visited{0};
  net.onVisit = [&](const std::string&) { ++visited; };
  CPrinterSearch search(net, "HERE", nullptr);
  std::thread worker([&] { search.Run(); });
  while (visited.load() < 10) std::this_thread::yield();
  search.Stop();
  // The list may be read only after the join, when the worker no longer writes to it.
  worker.join();
  EXPECT_TRUE(search.Stopped());
  EXPECT_LT(search.List().size(), kPrinterListChars);
}

}  // namespace
}  // namespace zeb
