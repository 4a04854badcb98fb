// CSection: one named section of a loaded message file, with its numbered messages, its
// sub-sections and up to five base sections it inherits messages from.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace textor {

enum SectionLimits {
  kMaxBases = 5,
  kRedirectionRounds = 5,
  // Bases of bases and parent redirections nest at most this deep in one lookup; a file that
  // chains further gets the missing message instead of exhausting the stack.
  kMaxLookupDepth = 256,
};

class CSection {
 public:
  CSection(std::string name, CSection* parent);
  ~CSection();
  CSection(const CSection&) = delete;
  CSection& operator=(const CSection&) = delete;

  // Null when a sub-section of that name exists already. Names are upper case.
  CSection* AddSubSection(const std::string& name);
  // False when all base slots are taken (the base is dropped).
  bool AddBase(CSection* base);
  // False when the number exists already.
  bool AddMessage(std::uint16_t number, std::string text);

  // The text of message n through the bases and redirections; the shared missing message
  // (IsMissing) when there is none. Never fails.
  const std::string& FindMessage(std::uint16_t n) const;
  static const std::string& Missing();
  static bool IsMissing(const std::string& text) { return &text == &Missing(); }

  CSection* SubSection(const std::string& upperName) const;
  const std::string& name() const { return name_; }
  CSection* parent() const { return parent_; }
  const std::vector<CSection*>& bases() const { return bases_; }
  std::size_t SubSectionCount() const { return subSections_.size(); }

 private:
  // Sections (with a number) already found to hold nothing in the current lookup: a file whose
  // bases fan out would otherwise make one lookup take exponential time.
  using Lookup = std::set<std::pair<const CSection*, std::uint16_t>>;
  const std::string& Find(std::uint16_t n, Lookup& lookup, int depth) const;
  const std::string* OwnOrBases(std::uint16_t n, Lookup& lookup, int depth) const;

  std::string name_;
  CSection* parent_;
  std::map<std::uint16_t, std::string> messages_;
  std::map<std::string, std::unique_ptr<CSection>> subSections_;
  std::vector<CSection*> bases_;
};

}  // namespace textor
