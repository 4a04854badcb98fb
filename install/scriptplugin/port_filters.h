// The Ports class and its filter list: which list the plug-in edits, how it reads the list's value
// and what it writes back, and the version numbers that decide whether a driver is up to date.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zeb {

constexpr char kPortsClassId[] = "{4D36E978-E325-11CE-BFC1-08002BE10318}";
// The filter's own name, whatever driver name the script passes, and its control device.
constexpr char kFilterName[] = "VAVUD";
constexpr char kFilterDevice[] = "\\\\.\\VAVUD";
// The filter value is read and written within this many bytes.
constexpr size_t kFilterListBytes = 512;
// The version query of the running filter (device type 0x22, function 0x888, buffered, read access).
constexpr uint32_t kFilterVersionQuery = 0x226220;

// The Ports class id, without regard to case.
bool IsPortsClass(const char* classId);

// The names of a REG_MULTI_SZ value as read: only its bytes count (a value without its closing
// terminators ends with its last name), an empty name ends the list.
std::vector<std::string> ReadMultiString(const char* data, size_t bytes);
// Each name with its terminator, then the empty name that ends the list.
std::string MultiStringOf(const std::vector<std::string>& names);

// The filter list after installing: "VAVUD" in front, then the other filters in their order. Our
// own entries are dropped first, "VAVUD" and the port filter it replaces ("zebpt"), without regard
// to case, so a list never holds both.
std::vector<std::string> FiltersWithOurs(const std::vector<std::string>& current);
// The filter list after removing: the other filters in their order.
std::vector<std::string> FiltersWithoutOurs(const std::vector<std::string>& current);

// A version resource's four parts as one 32-bit number: ((major * 256 + minor mod 256) * 256 +
// build) * 256 + revision, in unsigned 32-bit arithmetic.
uint32_t PackedVersion(uint32_t major, uint32_t minor, uint32_t build, uint32_t revision);
// The running driver needs no install when both versions are known and it is not older.
bool DriverUpToDate(uint32_t running, uint32_t file);

}  // namespace zeb
