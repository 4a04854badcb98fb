// "_GetNetworkPrinterList"'s search window and worker, shared by the export and its tests.
#pragma once

#include <windows.h>

#include <string>

#include "printer_search.h"

namespace zeb {

// Window template and controls.
enum SearchWindowIds { kSearchDialog = 103, kSearchProgress = 1000, kSearchText = 1001, kSearchShare = 1002 };

// Runs the search over the network behind the modeless search window (empty texts keep the
// template's) until the worker has ended. 0, -1223 when cancelled, or -error when the worker
// cannot be started; *list gets the entries found.
int SearchNetworkPrinters(HWND parent, INetwork& network, const char* title, const char* text, const char* cancel,
                          std::string* list);

// The network through WNetOpenEnum / WNetEnumResource.
class CWinNetwork : public INetwork {
 public:
  bool Children(const NetResource* container, std::vector<NetResource>* children) override;
};

}  // namespace zeb
