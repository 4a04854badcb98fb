// A recording engine for the layouts' room stands and the laser positions: every call with the
// bytes of its records, answers the test scripts, and each head's laser-adjust table as the
// engine would keep it.
#pragma once
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "data/layout_services.h"

namespace vk::testing {

// Stands in for the layout engine and for the layout message files in tests, so that a test can
// script answers and afterwards inspect what was sent. The engine operations that take records
// first store a byte copy of their input in calls, then take the next scripted error for their own
// name, and only then write answers from the public fields. The stored bytes therefore show the
// records as the caller filled them, not as they were answered. Laser tables are the one state
// carried from call to call, and texts are found by lower-cased names.
template <typename T>
std::vector<std::uint8_t> BytesOf(const T& record) {
  // The copy covers sizeof(T) bytes, padding included, so T has to be trivially copyable.
  std::vector<std::uint8_t> bytes(sizeof(T));
  std::memcpy(bytes.data(), &record, sizeof(T));
  return bytes;
}

class FakeLayoutEngine : public LayoutEngine {
 public:
  struct Call {
    std::string name;
    int first = 0;   // trap or head
    int second = 0;  // a count
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> more;  // the anchor entries
  };
  std::vector<Call> calls;
  std::vector<std::pair<int, CString>> reported;  // engine errors: number, operation
  std::uint32_t serial = 1234;
  int heads = 2;

  // Answers: heights in order (then 1.25), errors per operation in order (then 0).
  std::deque<float> heights;
  std::map<std::string, std::deque<std::uint16_t>> errors;
  // Anchor results written into the header and the heights of the entries the engine computes.
  float anchorResults[2] = {0.5f, 7.5f};
  float computedEntryHeight = 2.25f;
  // GetLaserPositionEx: base servo position and step directions per head.
  std::int16_t pan[2] = {100, 200}, tilt[2] = {-50, -60};
  float panStep[2][2] = {{1, 0.5f}, {2, 0.25f}};
  float tiltStep[2][2] = {{0.1f, 1}, {0.2f, 2}};
  // GetLaserAdjust answers.
  std::int16_t adjust[2][2] = {{7, -3}, {4, 9}};
  // The laser-adjust tables as replaced by SetLaserAdjust.
  std::map<int, std::vector<LaserAdjustEntry>> tables;

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    names.reserve(calls.size());
    for (const Call& c : calls) names.push_back(c.name);
    return names;
  }
  // The pointers lead into calls, so a later engine call may reallocate the vector and leave them
  // dangling; fetch them again after more calls.
  std::vector<const Call*> CallsOf(const std::string& name) const {
    std::vector<const Call*> found;
    for (const Call& c : calls)
      if (c.name == name) found.push_back(&c);
    return found;
  }

  std::uint16_t GetAnchorHeight(AnchorHeightRecord& request) override {
    calls.push_back({"GetAnchorHeight", 0, 0, BytesOf(request), {}});
    if (std::uint16_t e = Error("GetAnchorHeight")) return e;
    float h = 1.25f;
    if (!heights.empty()) {
      h = heights.front();
      heights.pop_front();
    }
    request.height = h;
    return 0;
  }
  std::uint16_t SetTrapView(std::uint32_t trap, const AnchorTrapView& view) override {
    calls.push_back({"SetTrapView", static_cast<int>(trap), 0, BytesOf(view), {}});
    return Error("SetTrapView");
  }
  std::uint16_t Anchor(std::uint32_t trap, std::int16_t count, AnchorRequestEntry* entries,
                       AnchorRequestHeader* header) override {
    Call call{"Anchor", static_cast<int>(trap), count, BytesOf(*header), {}};
    for (int i = 0; i < count; ++i) {
      std::vector<std::uint8_t> entry = BytesOf(entries[i]);
      call.more.insert(call.more.end(), entry.begin(), entry.end());
    }
    calls.push_back(call);
    // A scripted error returns here with the header and entries as the caller passed them.
    if (std::uint16_t e = Error("Anchor")) return e;
    header->results[0] = anchorResults[0];
    header->results[1] = anchorResults[1];
    // A negative height marks an entry the engine has to compute: -1 becomes 2.25, while 3 or 0
    // stays as given.
    for (int i = 0; i < count; ++i)
      if (entries[i].height < 0) entries[i].height = computedEntryHeight;
    return 0;
  }
  std::uint16_t GetLaserPositionEx(LaserPositionExRecord& request) override {
    calls.push_back({"GetLaserPositionEx", request.head, 0, BytesOf(request), {}});
    if (std::uint16_t e = Error("GetLaserPositionEx")) return e;
    // Only head 2 selects the second row; any other head number gets the first.
    const int h = request.head == 2 ? 1 : 0;
    request.pan = pan[h];
    request.tilt = tilt[h];
    request.panStep[0] = panStep[h][0];
    request.panStep[1] = panStep[h][1];
    request.tiltStep[0] = tiltStep[h][0];
    request.tiltStep[1] = tiltStep[h][1];
    return 0;
  }
  std::uint16_t SetLaserAdjust(std::uint16_t head, LaserAdjustEntry* entries, std::uint32_t count, std::int16_t replace,
                               std::uint32_t* refused) override {
    Call call{"SetLaserAdjust", head, static_cast<int>(count), {}, {}};
    for (std::uint32_t i = 0; i < count; ++i) {
      std::vector<std::uint8_t> entry = BytesOf(entries[i]);
      call.more.insert(call.more.end(), entry.begin(), entry.end());
    }
    calls.push_back(call);
    // A nonzero replace empties the head's table first, while zero appends to it. The table and
    // refused are updated before the scripted error is read, so even a call that returns an error
    // leaves its entries here.
    if (replace) tables[head].clear();
    for (std::uint32_t i = 0; i < count; ++i) tables[head].push_back(entries[i]);
    if (refused != nullptr) *refused = 0;
    return Error("SetLaserAdjust");
  }
  std::uint16_t GetLaserAdjust(std::uint16_t head, LaserAdjustEntry& query) override {
    calls.push_back({"GetLaserAdjust", head, 0, BytesOf(query), {}});
    if (std::uint16_t e = Error("GetLaserAdjust")) return e;
    const int h = head == 2 ? 1 : 0;
    query.result[0] = adjust[h][0];
    query.result[1] = adjust[h][1];
    return 0;
  }
  void ReportEngineError(int error, const wchar_t* operation) override { reported.emplace_back(error, operation); }
  std::uint32_t GetUnitSerialNumber() override { return serial; }
  int GetHeadCount() override { return heads; }

 private:
  // Takes the next error from the front of the operation's queue; a queued 0 lets one call
  // succeed. With {0, 5} under "Anchor" the first call returns 0, the second 5, and later ones 0
  // again.
  std::uint16_t Error(const std::string& name) {
    auto it = errors.find(name);
    if (it == errors.end() || it->second.empty()) return 0;
    const std::uint16_t e = it->second.front();
    it->second.pop_front();
    return e;
  }
};

// Layout message files in memory: (file, section, n) -> text.
class FakeLayoutTexts : public LayoutTexts {
 public:
  std::map<std::tuple<std::wstring, std::wstring, unsigned>, CString> texts;
  std::vector<std::pair<CString, CString>> asked;  // file, section
  // Lower-cases copies, because MakeLower changes the string in place, and so asked keeps the
  // caller's spelling. Failed lookups are recorded too, and they leave out unchanged.
  bool GetText(const CString& file, const CString& section, unsigned n, CString& out) override {
    asked.emplace_back(file, section);
    CString f = file, s = section;
    auto it = texts.find({f.MakeLower().ToStdWString(), s.MakeLower().ToStdWString(), n});
    if (it == texts.end()) return false;
    out = it->second;
    return true;
  }
  // Builds the same lower-case key as GetText, so an entry put straight into texts with capitals
  // would not be found. Adding the same key again replaces the text.
  void Add(const CString& file, const CString& section, unsigned n, const CString& text) {
    CString f = file, s = section;
    texts[{f.MakeLower().ToStdWString(), s.MakeLower().ToStdWString(), n}] = text;
  }
};

}  // namespace vk::testing
