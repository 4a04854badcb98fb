/*
 * Turns stored shot groups into drawing items on a page list. BuildHistoryPage places the texts
 * and frames and hands an entry's drawing to AddEntryPicture, which lets a rifle entry draw itself
 * or asks the page source for a layout target's picture and passes that to AddLayoutPicture.
 * FindLayoutTargetPicture fills such a picture from a layout, and UserSquadResults turns a
 * member's stored results into entries it owns. Colour and font set on the page list carry over to
 * later items, so the order of calls matters.
 */
#include "modes/history_pages.h"

#include <algorithm>
#include <cmath>

#include "data/user_details.h"
#include "data/world_definition.h"
#include "modes/game_target.h"
#include "results/page_items.h"

namespace {

constexpr int kPageBlack = 0;
constexpr int kPageWhite = 0xFFFFFF;
constexpr int kNormalWeight = 1;
constexpr int kBoldWeight = 2;
// Two columns of 500 fill the 1000 units across. With 4 rows a column, a ninth entry (k = 8) would
// start at x 1000, off the page, so these go together with history::kEntriesPerPage.
constexpr int kColumnsWidth = 500;
constexpr int kRowsPerColumn = 4;

// The two mark sizes are separate because the two kinds of entry are drawn by different code. When
// the source finds no picture, nothing is drawn here and the caller's title and frame remain.
void AddEntryPicture(PageItemList& page, HistoryPageSource& source, const TargetHistoryEntry& entry,
                     const rifle::PageBox* box, int layoutMark, int rifleMark) {
  if (entry.fromTargetGroup) {
    HistoryTargetPicture picture;
    if (source.FindTargetPicture(entry, picture)) AddLayoutPicture(page, picture, entry, box, layoutMark);
  } else {
    entry.DrawToPage(page, box, rifleMark);
  }
}

}  // namespace

// Target numbers count from 1. A false return can leave the picture partly filled, so its fields
// count only after true.
bool FindLayoutTargetPicture(const CWorldDefinition& layout, int targetNumber, HistoryTargetPicture& picture) {
  if (targetNumber < 1 || targetNumber > layout.GetTargetCount()) return false;
  const LayoutTarget* target = layout.GetTarget(targetNumber);
  if (target == nullptr) return false;
  GameRule* rule = layout.FindScoringRule(targetNumber, target->firstTrap);
  const CGameTarget* game = rule != nullptr ? rule->AsGameTarget() : nullptr;
  if (game == nullptr || !game->GetImageFileName(0, picture.path)) return false;
  const GamePicture* image = game->GetImage(0, 0);
  // An image that is not loaded gives size 0 and still returns true; AddLayoutPicture then draws
  // nothing.
  picture.width = image != nullptr ? image->Width() : 0;
  picture.height = image != nullptr ? image->Height() : 0;
  picture.targetWidth = game->GetImageWidth();
  picture.aimX = picture.aimY = 0;
  // Without a hit model the aim point stays at the picture's top-left corner.
  if (const CTargetShapeSet* zones = game->GetHitModel()) zones->GetAimPoint(picture.aimX, picture.aimY);
  return true;
}

void AddLayoutPicture(PageItemList& page, const HistoryTargetPicture& picture, const TargetHistoryEntry& entry,
                      const rifle::PageBox* box, int markRadius) {
  // Sizes at or below 0 (a missing picture, a target without width) would divide by nothing.
  if (picture.width <= 0 || picture.height <= 0 || picture.targetWidth <= 0) return;
  const double availableWidth = box != nullptr ? 0.85 * (box->right - box->left) : 900.0;
  const double availableHeight = box != nullptr ? 0.85 * (box->bottom - box->top) : 900.0;
  if (availableWidth <= 0 || availableHeight <= 0) return;
  const double iw = picture.width, ih = picture.height;
  // Picture pixels per page unit; the larger ratio wins, so both sides fit and a small picture is
  // enlarged. A 400 x 200 picture in a 200 x 200 box has 170 x 170 available: s = 400 / 170,
  // giving w = 170 and h = 85.
  const double s = std::max(iw / availableWidth, ih / availableHeight);
  const double w = iw / s, h = ih / s;
  const int cx = box != nullptr ? (box->left + box->right) / 2 : 500;
  const int cy = box != nullptr ? (box->top + box->bottom) / 2 : 500;
  const int left = static_cast<int>(cx - w / 2);
  const int top = static_cast<int>(cy - h / 2);
  page.AddImage(picture.path.GetString(), left, top, static_cast<int>(w), static_cast<int>(h));
  // Page units across and down differ (thousandths of the page's width and of its height) and the
  // picture is stretched over both, so the marks go in page units too: a viewport's units are
  // the same both ways and would squeeze the group's height against the picture's.
  const double k = w / picture.targetWidth;  // page units a target unit, across and down alike
  // Starts from the truncated left and top, the corner the picture is really placed at, so the
  // marks keep to it. With w = 170 and a target 0.5 wide, k is 340, and a shot at (0.1, 0.05)
  // lands 34 right of and 17 above the aim point.
  const double aimX = left + picture.aimX * k;
  const double aimY = top + picture.aimY * k;
  for (int i = 0; i < entry.Count(); ++i) {
    const float* shot = entry.Shot(i);
    // A damaged history file may hold anything: a shot that is no number is not drawn.
    if (!std::isfinite(shot[0]) || !std::isfinite(shot[1])) continue;
    // The group keeps y upward, the page's y grows downward.
    const int px = rifle::PixelOffset(aimX + shot[0] * k);
    const int py = rifle::PixelOffset(aimY - shot[1] * k);
    // Set again for every shot, as the outline below leaves the colour white.
    page.SetColour(history::kMarkRed);
    page.AddFilledCircle(px, py, markRadius);
    page.SetColour(kPageWhite);
    page.AddCircle(px, py, markRadius);
  }
}

void BuildHistoryPage(PageItemList& page, HistoryPageSource& source, const HistoryPageHeader* header,
                      const TargetHistoryEntry* const* entries, const CString* const* titles, int n) {
  // With n at 0 or less the page holds at most its header, and entries is not read.
  n = std::clamp(n, 0, history::kEntriesPerPage);
  int top = 0;
  int cellHeight = 230;
  if (header != nullptr) {
    page.SetFont(kBoldWeight, 140);
    page.AddText(header->name.GetString(), 50, 30, 500, 25, kPageAlignLeft);
    page.SetFont(kNormalWeight, 120);
    if (header->hasDate) {
      page.AddText(source.HeaderDate(header->firstRound).GetString(), 650, 30, 300, 25, kPageAlignRight);
    }
    // The header takes 30 units from the top, so rows shrink from 230 to 210: the fourth starts at
    // 30 + 3 * 210 = 660 instead of 690, and its frame ends at 920.
    top = 30;
    cellHeight = 210;
  }
  auto title = [titles](int k) -> const CString* { return titles != nullptr ? titles[k] : nullptr; };
  // A squad member without a result on a target keeps the target's title and frame.
  if (n == 1) {
    const TargetHistoryEntry* entry = entries[0];
    if (title(0) != nullptr) {
      page.AddText(title(0)->GetString(), 50, top + 50, 900, 50, kPageAlignLeft);
    } else if (entry != nullptr) {
      page.SetColour(kPageBlack);
      page.SetFont(kBoldWeight, 130);
      page.AddText(source.EntryDate(entry->time).GetString(), 50, top + 50, 900, 50, kPageAlignLeft);
    }
    if (entry == nullptr) return;
    if (!entry->fromTargetGroup) {
      page.SetFont(kNormalWeight, 200);
      page.AddText(entry->FormatScore().GetString(), 50, top + 100, 900, 80, kPageAlignLeft);
    }
    // No box: a layout picture gets the large area in the page's middle, with marks bigger than in
    // the small cells.
    AddEntryPicture(page, source, *entry, nullptr, 10, 10);
    return;
  }
  for (int k = 0; k < n; ++k) {
    const TargetHistoryEntry* entry = entries[k];
    // Fills down the first column, then the second: k = 5 gives x0 = 500 and the second row, y0 =
    // 230 without a header.
    const int x0 = (k / kRowsPerColumn) * kColumnsWidth;
    const int y0 = top + (k % kRowsPerColumn) * cellHeight;
    if (entry != nullptr && !entry->fromTargetGroup) {
      page.SetColour(kPageBlack);
      page.SetFont(kNormalWeight, 120);
      page.AddText(entry->FormatScore().GetString(), x0 + 50, y0 + 90, 130, 60, kPageAlignLeft);
    }
    if (title(k) != nullptr) {
      page.AddText(title(k)->GetString(), x0 + 50, y0 + 60, 130, 20, kPageAlignLeft);
    } else if (entry != nullptr) {
      page.SetFont(kNormalWeight, 95);
      page.AddText(source.EntryDate(entry->time).GetString(), x0 + 50, y0 + 60, 130, 20, kPageAlignLeft);
    }
    // Reaches 10 units below the frame, but a layout picture uses 0.85 of it: at most 170 high,
    // from y0 + 85 to y0 + 255, inside the frame.
    const rifle::PageBox box{x0 + 150, y0 + 70, x0 + 350, y0 + 270};
    if (entry != nullptr) AddEntryPicture(page, source, *entry, &box, 2, 5);
    // Needed after the picture, since shot marks leave the colour white and the frame would not
    // show.
    page.SetColour(kPageBlack);
    page.AddRectangle(x0 + 40, y0 + 50, 420, 210);
  }
}

const TargetHistoryEntry* UserSquadResults::GetTargetResult(CUserDetails& member, int index) {
  const TargetGroupEntry* result = member.GetTargetResult(index);
  if (result == nullptr || !result->filled) return nullptr;
  // The entry is held by pointer, so results returned earlier stay valid as the list grows, until
  // this source is destroyed. Each call for a filled result appends a new entry, even for the same
  // member and index.
  m_entries.push_back(MakeTargetHistoryEntry(*result));
  return m_entries.back().get();
}

bool UserSquadResults::GetFirstRoundTime(CUserDetails& member, std::int64_t& utcSeconds) {
  return member.GetShotGroup()->GetFirstRoundTime(utcSeconds);
}
