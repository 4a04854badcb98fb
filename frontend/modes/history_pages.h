// The pages of stored shot groups that the history dialog and the squad results print and save:
// one group large, or up to eight in two columns of four, each a rifle face with its shots or the
// picture of its layout target with the shots' marks. Page units are thousandths of the page.
#pragma once
#include <cstdint>

#include "modes/rifle_score.h"
#include "modes/target_history.h"
#include "platform/core/cstring.h"

class CUserDetails;
class CWorldDefinition;
class PageItemList;

// A layout target's picture as a group's shots are drawn on: the file, its size in pixels, the
// target's width (the unit of the shots) and the aim point the shots are measured from, in the
// target's units from the picture's top-left corner (y downward, as the hit model keeps it).
struct HistoryTargetPicture {
  CString path;
  int width = 0;
  int height = 0;
  double targetWidth = 0;
  double aimX = 0;
  double aimY = 0;
};

// What the pages take from the program: the date texts and the pictures of layout targets.
class HistoryPageSource {
 public:
  virtual ~HistoryPageSource() = default;
  // Date format 1 of the shared date formats.
  virtual CString EntryDate(std::int64_t utcSeconds) = 0;
  // Date format 170 of the page's message section.
  virtual CString HeaderDate(std::int64_t utcSeconds) = 0;
  // The picture of the entry's layout target; false when the layout, its target or the target's
  // game target cannot be found.
  virtual bool FindTargetPicture(const TargetHistoryEntry& entry, HistoryTargetPicture& picture) = 0;
};

// The shooter a page is headed with; the date only when he has stored a round.
struct HistoryPageHeader {
  CString name;
  bool hasDate = false;
  std::int64_t firstRound = 0;
};

// Each squad member's result on each target of the layout (index = target number - 1), and the
// time of his first stored round for the page's header.
class SquadResultsSource {
 public:
  virtual ~SquadResultsSource() = default;
  virtual const TargetHistoryEntry* GetTargetResult(CUserDetails& member, int index) = 0;
  virtual bool GetFirstRoundTime(CUserDetails& member, std::int64_t& utcSeconds) = 0;
};

// The members' own results per target and shot groups, as entries the source keeps while it
// lives: a result never filled is none.
class UserSquadResults final : public SquadResultsSource {
 public:
  const TargetHistoryEntry* GetTargetResult(CUserDetails& member, int index) override;
  bool GetFirstRoundTime(CUserDetails& member, std::int64_t& utcSeconds) override;

 private:
  TargetHistory m_entries;
};

// The first picture of the game target the layout gives its target of that number; false when
// the layout has no such target or no game target for it.
bool FindLayoutTargetPicture(const CWorldDefinition& layout, int targetNumber, HistoryTargetPicture& picture);

namespace history {
constexpr int kEntriesPerPage = 8;
constexpr int kMarkRed = 204;  // red in the lowest byte
// Pages of n chosen entries, at least one.
inline int PageCount(int n) { return n > kEntriesPerPage ? (n + kEntriesPerPage - 1) / kEntriesPerPage : 1; }
}  // namespace history

// One page: the header (with one), then entries[0] .. entries[n - 1] (at most 8; a null entry
// keeps only its title and frame). titles (null, or null items) replace the entries' dates.
void BuildHistoryPage(PageItemList& page, HistoryPageSource& source, const HistoryPageHeader* header,
                      const TargetHistoryEntry* const* entries, const CString* const* titles, int n);

// The picture centred in the box (none: 900 x 900 at the page's centre) at 0.85 of its size,
// and the shots as red marks outlined white, placed from the aim point with y upward as the
// screen's plot places them. A picture without pixels or a target without width draws nothing.
void AddLayoutPicture(PageItemList& page, const HistoryTargetPicture& picture, const TargetHistoryEntry& entry,
                      const rifle::PageBox* box, int markRadius);
