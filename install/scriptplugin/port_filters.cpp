/*
 * Reads, edits and writes a filter list in its REG_MULTI_SZ form, and packs and compares driver
 * versions. The edits work on names already split by ReadMultiString and return a new list, which
 * MultiStringOf turns back into a value.
 */
#include "port_filters.h"

#include "common/ascii.h"

namespace zeb {

namespace {

bool IsOurs(const std::string& name) { return vk::EqualNoCase(name, kFilterName) || vk::EqualNoCase(name, "zebpt"); }

}  // namespace

bool IsPortsClass(const char* classId) { return classId && vk::EqualNoCase(classId, kPortsClassId); }

std::vector<std::string> ReadMultiString(const char* data, size_t bytes) {
  std::vector<std::string> names;
  size_t start = 0;
  // The three bytes A, terminator, B give both names: the second ends at the byte count, and start
  // then lies beyond it.
  while (start < bytes) {
    size_t end = start;
    while (end < bytes && data[end] != '\0') ++end;
    if (end == start) break;  // the empty name that ends the list
    names.emplace_back(data + start, end - start);
    start = end + 1;
  }
  return names;
}

std::string MultiStringOf(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    text += name;
    text += '\0';
  }
  text += '\0';
  return text;
}

std::vector<std::string> FiltersWithOurs(const std::vector<std::string>& current) {
  std::vector<std::string> list{kFilterName};
  // Dropping our entries first makes a repeated install harmless to the list: "zebpt", "X",
  // "vavud" becomes "VAVUD", "X", and stays so.
  for (const std::string& name : FiltersWithoutOurs(current)) list.push_back(name);
  return list;
}

std::vector<std::string> FiltersWithoutOurs(const std::vector<std::string>& current) {
  std::vector<std::string> list;
  list.reserve(current.size());
  for (const std::string& name : current)
    if (!IsOurs(name)) list.push_back(name);
  return list;
}

uint32_t PackedVersion(uint32_t major, uint32_t minor, uint32_t build, uint32_t revision) {
  return ((major * 256u + minor % 256u) * 256u + build) * 256u + revision;
}

bool DriverUpToDate(uint32_t running, uint32_t file) { return running != 0 && file != 0 && running >= file; }

}  // namespace zeb
