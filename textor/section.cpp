/*
 * Builds a tree of sections and resolves message numbers in it. Each section owns its
 * sub-sections, while base and parent pointers only refer to sections that must stay alive as long
 * as lookups run. FindMessage starts with an empty record of failures; Find then follows
 * redirections and OwnOrBases searches, the two calling each other until a text or the shared
 * missing message comes back.
 */
#include "section.h"

#include "text_util.h"

namespace textor {

CSection::CSection(std::string name, CSection* parent) : name_(std::move(name)), parent_(parent) {}

CSection::~CSection() {
  // Deeply nested files would make a recursive destruction deep too; take the tree apart level
  // by level instead.
  std::vector<std::unique_ptr<CSection>> pending;
  pending.reserve(subSections_.size());
  for (auto& entry : subSections_) pending.push_back(std::move(entry.second));
  subSections_.clear();
  while (!pending.empty()) {
    std::unique_ptr<CSection> section = std::move(pending.back());
    pending.pop_back();
    for (auto& entry : section->subSections_) pending.push_back(std::move(entry.second));
    // Emptied before the section dies at the end of this round, so its own destructor finds no
    // children and the call depth stays flat.
    section->subSections_.clear();
  }
}

CSection* CSection::AddSubSection(const std::string& name) {
  // The name is claimed with a null first, so a duplicate is refused without building a section.
  auto inserted = subSections_.emplace(name, nullptr);
  if (!inserted.second) return nullptr;
  inserted.first->second = std::make_unique<CSection>(name, this);
  return inserted.first->second.get();
}

bool CSection::AddBase(CSection* base) {
  if (bases_.size() >= kMaxBases) return false;
  bases_.push_back(base);
  return true;
}

bool CSection::AddMessage(std::uint16_t number, std::string text) {
  return messages_.emplace(number, std::move(text)).second;
}

CSection* CSection::SubSection(const std::string& upperName) const {
  auto it = subSections_.find(upperName);
  return it == subSections_.end() ? nullptr : it->second.get();
}

const std::string& CSection::Missing() {
  static const std::string missing;
  return missing;
}

const std::string& CSection::FindMessage(std::uint16_t n) const {
  Lookup lookup;
  return Find(n, lookup, 0);
}

const std::string* CSection::OwnOrBases(std::uint16_t n, Lookup& lookup, int depth) const {
  auto it = messages_.find(n);
  if (it != messages_.end()) return &it->second;
  for (const CSection* base : bases_) {
    // The base resolves redirections itself: a "#7" stored in a base means message 7 as that base
    // sees it, not as this section does.
    const std::string& text = base->Find(n, lookup, depth + 1);
    if (!IsMissing(text)) return &text;
  }
  return nullptr;
}

const std::string& CSection::Find(std::uint16_t n, Lookup& lookup, int depth) const {
  // Bases that form a cycle end at the depth limit.
  if (depth > kMaxLookupDepth || lookup.count({this, n})) return Missing();
  std::uint16_t current = n;
  for (int round = 0; round < kRedirectionRounds; ++round) {
    const std::string* text = OwnOrBases(current, lookup, depth);
    if (!text) break;
    const std::string& t = *text;
    if (t.empty() || t[0] != '#') return t;
    // "##12" asks the parent for message 12; without a parent the message is missing.
    if (t.size() > 2 && t[1] == '#' && IsDigit(t[2])) {
      std::size_t pos = 2;
      std::uint16_t target = static_cast<std::uint16_t>(ReadNumber(t, &pos));
      if (!parent_) break;
      const std::string& answer = parent_->Find(target, lookup, depth + 1);
      if (IsMissing(answer)) break;
      return answer;
    }
    // "#12" retries with message 12 in this section. With 1 = "#2" and 2 = "Hello", round 0 reads
    // "#2" and round 1 returns "Hello"; a loop of redirections runs out of rounds and ends as
    // missing.
    if (t.size() > 1 && IsDigit(t[1])) {
      std::size_t pos = 1;
      current = static_cast<std::uint16_t>(ReadNumber(t, &pos));
      continue;
    }
    return t;
  }
  lookup.insert({this, n});
  return Missing();
}

}  // namespace textor
