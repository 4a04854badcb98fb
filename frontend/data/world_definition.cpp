/*
 * Keeps the tables of one shooting ground and hands out entries of them by number. Most tables are
 * fixed arrays with a count: an Add method clears the next slot, raises the count and returns a
 * pointer for the caller to fill, and the queries test a number against the count before they
 * touch the table. Links between tables are plain numbers (a target names its stand and traps), so
 * following one means going through the matching query again, which gives null for a number that
 * leads nowhere. Rounds are the exception to plain lookup: asking for one can create it, and its
 * object is kept in place because sessions hold its address. Random numbers, item factory,
 * settings files and texts come from outside objects that the constructor presets to the process's
 * defaults.
 */
#include "data/world_definition.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "data/layout_text.h"
#include "foundation/app_data.h"

namespace {

// Masking with 0x7FFF keeps the low 15 bits, so the result lies in 0..32767: a drawn 40000 becomes
// 40000 - 32768 = 7232.
class ProcessRandom : public RandomSource {
 public:
  // The C library's generator gives at least 15 bits; only those are used, so every runtime
  // gives the same numbers for a seed that its generator gives.
  int Next() override { return std::rand() & 0x7FFF; }
};

}  // namespace

RandomSource& ProcessRandomSource() {
  // Made at the first call, so a layout constructed during static initialisation already finds it.
  // Layouts share this one object and with it the order of draws.
  static ProcessRandom random;
  return random;
}

// The seed belongs to the C library's generator, so any other caller of std::rand shares the
// sequence and shifts what the layouts draw next.
void SeedProcessRandom(unsigned seed) { std::srand(seed); }

void CAnchorPoint::GetPosition(int laserStartingPosition, float out[3]) const {
  const double* set = laserStartingPosition == 1 ? first : second;
  for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(set[i]);
}

// Only the addresses of the settings and of the four services are stored. The services can be
// exchanged through the setters afterwards, which has to happen before the work that uses them.
CWorldDefinition::CWorldDefinition(CAppData& settings)
    : m_settings(&settings),
      m_random(&ProcessRandomSource()),
      m_items(&DefaultLayoutItems()),
      m_profiles(&DefaultProfileFileStore()),
      m_texts(&DefaultLayoutTexts()) {
  // -1 can never equal a target count, so no slot passes for one that GetSquadOrder has filled.
  std::fill(std::begin(m_roundFilledFor), std::end(m_roundFilledFor), -1);
  m_disciplineValues[layout::kStandAngle] = 17.0;
  const int release[layout::kReleaseSize] = {1, 1, 1, -1, -1};
  for (int i = 0; i < layout::kReleaseSize; ++i) m_release[i] = release[i];
  // The zeroed table would not do: name index 0 is the first entry of the name list, and angle 0
  // is a real angle. Without these marks an unset image would show the first file name.
  for (LayoutImage& image : m_images) {
    image.nameIndex = -1;
    image.angle = layout::kNoImageAngle;
  }
}

CWorldDefinition::~CWorldDefinition() = default;

// The base class takes no line away: 0 leaves it to the parser. Derived classes override these two
// to see the lines.
int CWorldDefinition::FilterLine(const wchar_t*, int) { return 0; }
int CWorldDefinition::AfterLine(const wchar_t*, int) { return 0; }

AppPlatform& CWorldDefinition::Platform() const { return m_settings->Platform(); }

CString CWorldDefinition::RootMessage(unsigned n, const std::vector<CString>& items) const {
  return LayoutMessage(Platform(), nullptr, n, items);
}

// ---- queries --------------------------------------------------------------------------

LayoutTarget* CWorldDefinition::GetTarget(int n) {
  // 0 stands for target 1, but in an empty table it still gives null, because 1 is then above the
  // count. Callers for which 0 means "no target" must test for it first, as GetTargetTrapA and
  // CountShotsInSquadOrder do.
  if (n == 0) n = 1;
  return n >= 1 && n <= m_targetCount ? &m_targets[n - 1] : nullptr;
}

const LayoutTarget* CWorldDefinition::GetTarget(int n) const {
  // Casting const away is sound only while the other overload changes nothing; it keeps the bounds
  // test in one place. The trap, room stand and anchor point pairs rely on the same rule.
  return const_cast<CWorldDefinition*>(this)->GetTarget(n);
}

LayoutTrap* CWorldDefinition::GetTrap(int n) { return n >= 1 && n <= m_trapCount ? &m_traps[n - 1] : nullptr; }

const LayoutTrap* CWorldDefinition::GetTrap(int n) const { return const_cast<CWorldDefinition*>(this)->GetTrap(n); }

const LayoutStand* CWorldDefinition::GetStand(int n) const {
  return n >= 1 && n <= m_standCount ? &m_stands[n - 1] : nullptr;
}

LayoutStand* CWorldDefinition::GetStand(int n) { return n >= 1 && n <= m_standCount ? &m_stands[n - 1] : nullptr; }

const LayoutStand* CWorldDefinition::GetTargetStand(int target) const {
  const LayoutTarget* t = GetTarget(target);
  // The stand number is checked again here: a target that was just added has stand 0 and so gives
  // null.
  return t != nullptr ? GetStand(t->stand) : nullptr;
}

const LayoutTarget* CWorldDefinition::GetPreview(int n) const {
  return n >= 1 && n <= m_previewCount ? &m_previews[n - 1] : nullptr;
}

const LayoutTrapImage* CWorldDefinition::GetTrapImage(int index) const {
  return index >= 0 && index < m_trapImageCount ? &m_trapImages[index] : nullptr;
}

LayoutRoomStand* CWorldDefinition::GetRoomStand(int index) {
  return index >= 0 && index < m_roomStandCount ? &m_roomStands[index] : nullptr;
}

const LayoutRoomStand* CWorldDefinition::GetRoomStand(int index) const {
  return const_cast<CWorldDefinition*>(this)->GetRoomStand(index);
}

CAnchorPoint* CWorldDefinition::GetAnchorPoint(int index) {
  // The bound is the count and not the vector's size, since the vector may still hold points
  // beyond the count until AddAnchorPoint trims it. The count must not exceed the size.
  return index >= 0 && index < m_anchorPointCount ? m_anchorPoints[static_cast<size_t>(index)].get() : nullptr;
}

const CAnchorPoint* CWorldDefinition::GetAnchorPoint(int index) const {
  return const_cast<CWorldDefinition*>(this)->GetAnchorPoint(index);
}

namespace {

// A round that names only this layout's targets: a session may have shuffled it, an exercise may
// list some of them, repeated or none.
bool ListsOnlyLayoutTargets(const CTargetRound& round, int targetCount) {
  // With 5 targets the list 3, 3, 1 passes and a list with 6 or 0 fails. An empty round passes
  // too.
  for (int target : round.Targets())
    if (target < 1 || target > targetCount) return false;
  return true;
}

}  // namespace

// Example with 25 targets and a round count of 1: asking for round 3 makes the order 1..25 and
// notes 25 for the slot. A session may shuffle it and gets the same order back at the next call.
// Once the layout has 30 targets, 25 no longer matches and the same object is filled with 1..30.
CTargetRound* CWorldDefinition::GetSquadOrder(int n) {
  if (n < 0 || n >= layout::kMaxRounds) return nullptr;
  // A round made here stays the same object: sessions keep pointers to it and write its order
  // and target states. It is filled again in place when it no longer lists this layout's
  // targets: a round left in the slot by other targets or a file's round beyond the count is
  // never handed out.
  if (!m_rounds[n]) {
    m_rounds[n] = std::make_unique<CTargetRound>();
  } else if (n < m_roundCount ||
             (m_roundFilledFor[n] == m_targetCount && ListsOnlyLayoutTargets(*m_rounds[n], m_targetCount))) {
    // A round within the round count is returned as it stands, without a look at its entries; the
    // test of count and entries applies only to slots beyond it.
    return m_rounds[n].get();
  }
  *m_rounds[n] = CTargetRound();
  for (int t = 1; t <= m_targetCount; ++t) m_rounds[n]->PushBackInt(t);
  m_roundFilledFor[n] = m_targetCount;
  return m_rounds[n].get();
}

int CWorldDefinition::GetSquadOrderLength(int n) const {
  // Makes no round, unlike GetSquadOrder. A round within the count that has no entries gives 0
  // here, while CountShotsInSquadOrder then counts all the targets.
  if (n >= 0 && n < m_roundCount && m_rounds[n]) return m_rounds[n]->GetTargetCount();
  return m_targetCount;
}

int CWorldDefinition::CountShotsInSquadOrder(int n) const {
  auto shots = [this](int target) {
    // Without the test for 1, an entry 0 would count as target 1. With target 1 a single and
    // target 2 a pair, the round 1, 2, 0 gives 1 + 2 + 0 = 3 shots.
    const LayoutTarget* t = target >= 1 ? GetTarget(target) : nullptr;
    return t == nullptr ? 0 : t->secondTrap != 0 ? 2 : 1;
  };
  int total = 0;
  const CTargetRound* round = n >= 0 && n < m_roundCount ? m_rounds[n].get() : nullptr;
  if (round != nullptr && round->GetTargetCount() > 0) {
    for (int target : round->Targets()) total += shots(target);
  } else {
    for (int t = 1; t <= m_targetCount; ++t) total += shots(t);
  }
  return total;
}

GameRule* CWorldDefinition::FindScoringRule(int target, int trap, int* count) const {
  // Set before the range test, so the caller gets the number of rules even when the result is
  // null.
  if (count != nullptr) *count = static_cast<int>(m_gameRules.size());
  if (target < 1 || target > m_targetCount || trap < 1) return nullptr;
  for (const auto& rule : m_gameRules) {
    const int ruleTarget = rule->GetTargetNumber();
    // The first match in the order of adding wins, not the closest one. If a rule for target 0 and
    // trap 1 stands before one for target 5 and trap 1, a query for target 5 gets the first, so
    // specific rules have to be added earlier.
    if ((ruleTarget <= 0 || ruleTarget == target) && rule->GetTrapNumber() == trap) return rule.get();
  }
  return nullptr;
}

int CWorldDefinition::GetTargetTrapA(int target) const {
  const LayoutTarget* t = target >= 1 ? GetTarget(target) : nullptr;
  return t != nullptr ? t->firstTrap : 0;
}

int CWorldDefinition::CountWildcardScoringRules() const {
  int n = 0;
  for (const auto& rule : m_gameRules) {
    if (rule->GetImageName() == L"*") ++n;
  }
  return n;
}

int CWorldDefinition::CountUnsetScoringRules() const {
  int n = 0;
  for (const auto& rule : m_gameRules) {
    if (!rule->HasFlight()) ++n;
  }
  return n;
}

GameRule* CWorldDefinition::GetScoringRule(int index) const {
  return index >= 0 && index < static_cast<int>(m_gameRules.size()) ? m_gameRules[static_cast<size_t>(index)].get()
                                                                    : nullptr;
}

const CString* CWorldDefinition::GetImage(int n, LayoutImageInfo* info) const {
  // Cleared first, so a number outside the table does not leave the caller with the values of an
  // earlier call.
  if (info != nullptr) *info = LayoutImageInfo{};
  if (n < 1 || n > layout::kMaxImages) return nullptr;
  const LayoutImage& image = m_images[n - 1];
  if (info != nullptr) {
    info->angle = image.angle;
    // The flags are worked out here and not stored. The mark for "no angle", -10000, lies outside
    // the range and leaves bit 0 clear; an angle of 90 with the shorts 640 and 0 gives 1, with 640
    // and 480 it gives 3.
    info->flags = (image.angle >= -360.0 && image.angle <= 360.0 ? 1 : 0) |
                  (image.shorts[0] != 0 && image.shorts[1] != 0 ? 2 : 0);
    for (int i = 0; i < 4; ++i) info->rect[i] = image.rect[i];
    for (int i = 0; i < 3; ++i) info->values[i] = image.values[i];
    info->shorts[0] = image.shorts[0];
    info->shorts[1] = image.shorts[1];
  }
  // By now info is filled, so a null result for a number in range means only that the image has no
  // file name.
  if (image.nameIndex < 0 || image.nameIndex >= m_imageNames.GetCount()) return nullptr;
  return &m_imageNames[image.nameIndex];
}

const LayoutObject* CWorldDefinition::FindObject(wchar_t kind) const {
  for (const LayoutObject& object : m_objects)
    if (object.kind == kind) return &object;
  return nullptr;
}

const LayoutTrapImage* CWorldDefinition::FindHitZone(int trap) const {
  // The mask has 32 bits while a layout can hold 200 traps: traps from 33 on have no zone, and
  // shifting by 32 or more would be undefined.
  if (trap < 1 || trap > 32) return nullptr;
  for (int i = 0; i < m_trapImageCount; ++i) {
    // Trap 3 tests 1 << 2 = 4. The unsigned types matter for trap 32, which uses the sign bit. A
    // mask of -1, as AddTrapImage sets it, matches all of the traps 1 to 32.
    if (static_cast<unsigned>(m_trapImages[i].trapMask) & (1u << (trap - 1))) return &m_trapImages[i];
  }
  return nullptr;
}

// Takes a trap number, not a target number; for a target, pass its first or second trap. The clay
// name is compared exactly, so "rabbit" does not match.
bool CWorldDefinition::IsRabbitTarget(int trap) const {
  const LayoutTrap* t = GetTrap(trap);
  if (t == nullptr) return false;
  return t->kind == layout::kRabbitTrap ||
         (t->kind == layout::kNamedClayTrap && std::wcscmp(t->clayName, L"Rabbit") == 0);
}

bool CWorldDefinition::TrapHasFixedDirection(int trap) const {
  const LayoutTrap* t = GetTrap(trap);
  return t != nullptr && t->launch[0] == 0 && t->launch[1] == 0 && t->launch[2] == 0;
}

bool CWorldDefinition::IsCdLayout() const { return m_path.Find(L"\\CDLayouts\\") >= 0; }

// The index counts launch blocks, not the rounds of targets; those come from GetSquadOrder. The
// layout keeps ownership of the block.
CAnchorRequestBlock* CWorldDefinition::GetRound(int index) const {
  return index >= 0 && index < static_cast<int>(m_launchBlocks.size())
             ? m_launchBlocks[static_cast<size_t>(index)].block.get()
             : nullptr;
}

// The index returned fits GetRound, not GetRoomStand. When nothing is found, results keeps what
// the caller had in it.
int CWorldDefinition::FindRoomStand(int id, float results[2]) const {
  for (size_t i = 0; i < m_launchBlocks.size(); ++i) {
    if (m_launchBlocks[i].roomStandId == id) {
      if (results != nullptr) {
        results[0] = m_launchBlocks[i].results[0];
        results[1] = m_launchBlocks[i].results[1];
      }
      return static_cast<int>(i);
    }
  }
  return -1;
}

const LayoutRoomStand* CWorldDefinition::FindRoomStandForStand(int targetIndex) const {
  const int index = FindRoomStandIndex(targetIndex);
  return index >= 0 ? &m_roomStands[index] : nullptr;
}

// The target index starts at 0 here, so target 1 of GetTarget is index 0. If two room stands share
// an id, the first one is taken.
int CWorldDefinition::FindRoomStandIndex(int targetIndex) const {
  if (m_anchorMode == 0 || targetIndex < 0 || targetIndex >= m_targetCount) return -1;
  const int id = m_targets[targetIndex].roomStandId;
  for (int i = 0; i < m_roomStandCount; ++i) {
    if (m_roomStands[i].id == id) return i;
  }
  return -1;
}

CAnchorPoint* CWorldDefinition::FindAnchorPoint(int id) const {
  for (int i = 0; i < m_anchorPointCount; ++i) {
    if (m_anchorPoints[static_cast<size_t>(i)]->id == id) return m_anchorPoints[static_cast<size_t>(i)].get();
  }
  return nullptr;
}

HitZoneItem* CWorldDefinition::FindHitZoneByName(const wchar_t* name) const {
  if (name == nullptr) return nullptr;
  for (const auto& zone : m_hitZones) {
    if (zone->GetName() == name) return zone.get();
  }
  return nullptr;
}

const CAnnouncementItem* CWorldDefinition::FindAnnouncement(int target) const {
  for (const auto& item : m_announcements) {
    if (item->CoversTarget(target)) return item.get();
  }
  return nullptr;
}

LayoutPanel* CWorldDefinition::GetDrawItem(int index) const {
  return index >= 0 && index < static_cast<int>(m_drawItems.size()) ? m_drawItems[static_cast<size_t>(index)].get()
                                                                    : nullptr;
}

GameFlightItem* CWorldDefinition::GetFlight(int index) const {
  return index >= 0 && index < static_cast<int>(m_flights.size()) ? m_flights[static_cast<size_t>(index)].get()
                                                                  : nullptr;
}

HitZoneItem* CWorldDefinition::GetHitZoneItem(int index) const {
  return index >= 0 && index < static_cast<int>(m_hitZones.size()) ? m_hitZones[static_cast<size_t>(index)].get()
                                                                   : nullptr;
}

double CWorldDefinition::GetDisciplineValue(int which) const {
  return which >= 0 && which < layout::kDisciplineValueCount ? m_disciplineValues[which] : 0;
}

double CWorldDefinition::GetAngle(int row, int column) const {
  if (row < 0 || row >= layout::kAngleRows || column < 0 || column >= layout::kAngleColumns) return 0;
  return m_angles[row][column];
}

int CWorldDefinition::GetOrder(int index) const {
  return index >= 0 && index < layout::kOrderSize ? m_order[index] : 0;
}

int CWorldDefinition::GetRelease(int index) const {
  return index >= 0 && index < layout::kReleaseSize ? m_release[index] : 0;
}

// Bounded by the size of the table and not by the target count, so an index beyond the last target
// gives whatever is stored there.
int CWorldDefinition::GetLayoutViewAngle(int index) const {
  return index >= 0 && index < layout::kMaxTargets ? m_layoutViewAngles[index] : 0;
}

// ---- building ---------------------------------------------------------------------------

LayoutStand* CWorldDefinition::AddStand() {
  if (m_standCount >= layout::kMaxStands) return nullptr;
  LayoutStand& stand = m_stands[m_standCount++];
  // The slot can hold values from an earlier use, so it is cleared when it is taken. The tables do
  // not move, so the pointer stays good while further stands are added.
  stand = LayoutStand{};
  stand.factor = 1.0;
  return &stand;
}

// Growing from 3 stands and 3 targets to 5 clears stands 4 and 5 and adds two targets. Going back
// to 2 afterwards lowers only the stand count: the 5 targets stay, and those that name stand 3 or
// higher then get null from GetTargetStand. A request for 0 gives 1 stand, one for 250 gives 100.
void CWorldDefinition::SetStandCount(int n) {
  n = std::clamp(n, 1, layout::kMaxStands);
  for (int s = m_standCount; s < n; ++s) {
    m_stands[s] = LayoutStand{};
    m_stands[s].factor = 1.0;
  }
  m_standCount = n;
  while (m_targetCount < n && AddTarget() != nullptr) {
  }
}

LayoutTrap* CWorldDefinition::AddTrap() {
  if (m_trapCount >= layout::kMaxTraps) return nullptr;
  LayoutTrap& trap = m_traps[m_trapCount++];
  trap = LayoutTrap{};
  trap.kind = layout::kStandardTrap;
  // These two fields need a mark of their own for "none", since 0 is a usable angle and, as a
  // colour, black.
  trap.setAngle = layout::kNoSetAngle;
  trap.clayColour = -1;
  return &trap;
}

LayoutTarget* CWorldDefinition::AddTarget() {
  if (m_targetCount >= layout::kMaxTargets) return nullptr;
  LayoutTarget& target = m_targets[m_targetCount++];
  // Zeroed means a single without stand or trap, so the queries for its stand and traps give null
  // until the caller fills them in.
  target = LayoutTarget{};
  target.firstClayColour = target.secondClayColour = -1;
  return &target;
}

LayoutTarget* CWorldDefinition::AddPreview() {
  if (m_previewCount >= layout::kMaxPreviews) return nullptr;
  LayoutTarget& preview = m_previews[m_previewCount++];
  preview = LayoutTarget{};
  preview.firstClayColour = preview.secondClayColour = -1;
  return &preview;
}

LayoutTrapImage* CWorldDefinition::AddTrapImage() {
  if (m_trapImageCount >= layout::kMaxTrapImages) return nullptr;
  LayoutTrapImage& image = m_trapImages[m_trapImageCount++];
  image = LayoutTrapImage{};
  image.trapMask = -1;
  return &image;
}

LayoutRoomStand* CWorldDefinition::AddRoomStand() {
  if (m_roomStandCount >= layout::kMaxRoomStands) return nullptr;
  LayoutRoomStand& stand = m_roomStands[m_roomStandCount++];
  stand = LayoutRoomStand{};
  return &stand;
}

CAnchorPoint* CWorldDefinition::AddAnchorPoint() {
  if (m_anchorPointCount >= layout::kMaxAnchorPoints) return nullptr;
  // Drops points left beyond the count, so that the new one lands exactly at index count: with a
  // count of 2 and 5 points stored, three are destroyed and the new one becomes index 2. Pointers
  // to the remaining points stay good when the vector grows, because each point is allocated on
  // its own.
  m_anchorPoints.resize(static_cast<size_t>(m_anchorPointCount));
  m_anchorPoints.push_back(std::make_unique<CAnchorPoint>());
  return m_anchorPoints[static_cast<size_t>(m_anchorPointCount++)].get();
}

// n is not checked and must lie in 0..19. Assigning into the existing object keeps its address for
// those who hold it.
void CWorldDefinition::FillRound(int n, CTargetRound round) {
  if (m_rounds[n])
    *m_rounds[n] = std::move(round);
  else
    m_rounds[n] = std::make_unique<CTargetRound>(std::move(round));
  // The slot no longer counts as made by GetSquadOrder, so beyond the round count the next
  // GetSquadOrder call fills it anew with 1 to the target count.
  m_roundFilledFor[n] = -1;
}

void CWorldDefinition::SetRound0(std::unique_ptr<CTargetRound> round) {
  // Exchanges the object itself, unlike FillRound: pointers to the former round 0 are invalid
  // afterwards.
  m_rounds[0] = std::move(round);
  if (m_roundCount < 1) m_roundCount = 1;
}

// The first named round of an empty layout lands in slot 0, where a later round without a name
// replaces it. A round without a name is accepted even when 20 exist, since it needs no new slot.
bool CWorldDefinition::AddRound(std::unique_ptr<CTargetRound> round) {
  if (!round || round->GetTargetCount() == 0) return false;
  if (round->GetName().IsEmpty()) {
    SetRound0(std::move(round));
    return true;
  }
  if (m_roundCount >= layout::kMaxRounds) return false;
  // The slot may hold a round that GetSquadOrder made beyond the count; it is destroyed here, and
  // pointers to it with it.
  m_rounds[m_roundCount++] = std::move(round);
  return true;
}

void CWorldDefinition::AddGameRule(std::unique_ptr<GameRule> rule) {
  // Null is dropped here and in the four methods below, because the searches use the list entries
  // without testing them. The order of adding is also the order of the searches.
  if (rule) m_gameRules.push_back(std::move(rule));
}

void CWorldDefinition::AddFlight(std::unique_ptr<GameFlightItem> flight) {
  if (flight) m_flights.push_back(std::move(flight));
}

void CWorldDefinition::AddHitZone(std::unique_ptr<HitZoneItem> zone) {
  if (zone) m_hitZones.push_back(std::move(zone));
}

void CWorldDefinition::AddDrawItem(std::unique_ptr<LayoutPanel> item) {
  if (item) m_drawItems.push_back(std::move(item));
}

void CWorldDefinition::AddAnnouncement(std::unique_ptr<CAnnouncementItem> item) {
  if (item) m_announcements.push_back(std::move(item));
}

// The block is stored untested, so a null one would make GetRound give null for its index. results
// must point to two floats, which are copied.
void CWorldDefinition::AddLaunchBlock(std::unique_ptr<CAnchorRequestBlock> block, int roomStandId,
                                      const float results[2]) {
  LayoutLaunchBlock entry;
  entry.block = std::move(block);
  entry.roomStandId = roomStandId;
  entry.results[0] = results[0];
  entry.results[1] = results[1];
  m_launchBlocks.push_back(std::move(entry));
}

// Images with the same file name share one entry of the name list: setting images 1, 2 and 5 to
// "a", "b" and "a" gives them the indices 0, 1 and 0. Giving an image another file leaves its old
// name in the list, so the other indices stay right. The flags in info are ignored, as GetImage
// derives them again.
bool CWorldDefinition::SetImage(int n, const CString& fileName, const LayoutImageInfo& info) {
  if (n < 1 || n > layout::kMaxImages) return false;
  int index = -1;
  for (int i = m_imageNames.GetCount() - 1; i >= 0; --i) {
    if (m_imageNames[i] == fileName) {
      index = i;
      break;
    }
  }
  if (index < 0) {
    m_imageNames.Add(fileName);
    index = m_imageNames.GetCount() - 1;
  }
  LayoutImage& image = m_images[n - 1];
  image.nameIndex = index;
  image.angle = info.angle;
  for (int i = 0; i < 4; ++i) image.rect[i] = info.rect[i];
  for (int i = 0; i < 3; ++i) image.values[i] = info.values[i];
  image.shorts[0] = info.shorts[0];
  image.shorts[1] = info.shorts[1];
  return true;
}

void CWorldDefinition::SetDisciplineValue(int which, double value) {
  if (which >= 0 && which < layout::kDisciplineValueCount) m_disciplineValues[which] = value;
}

void CWorldDefinition::SetAngle(int row, int column, double value) {
  if (row >= 0 && row < layout::kAngleRows && column >= 0 && column < layout::kAngleColumns)
    m_angles[row][column] = value;
}

void CWorldDefinition::SetOrder(int index, int value) {
  if (index >= 0 && index < layout::kOrderSize) m_order[index] = value;
}

void CWorldDefinition::SetRelease(int index, int value) {
  if (index >= 0 && index < layout::kReleaseSize) m_release[index] = value;
}

// ---- setters used outside the reader ------------------------------------------------------

void CWorldDefinition::ResetDisabledTargets() {
  bool changed = false;
  for (int i = 0; i < m_targetCount; ++i) {
    // Only the targets are changed; previews keep their kind.
    if (m_targets[i].kind == layout::kFollowingPair) {
      m_targets[i].kind = layout::kReportPair;
      changed = true;
    }
  }
  if (changed) {
    // Shown once after the loop, however many targets were changed, and not at all when none was.
    Platform().ShowMessageBox(nullptr, RootMessage(kMessageFollowingPairsReset, {}), m_layoutName,
                              msgbox::kOk | msgbox::kIconInformation);
  }
}

// The layout must have one of the bits kOlympic, kTrench or kOlympic2013 (0x2 + 0x4 + 0x200 =
// 0x206). The pair 196609 is 3 * 65536 + 1: first trap 1, second trap 3. A value below 65536
// leaves the second trap 0, a single. The numbers are not checked against the trap count, and the
// target's kind stays as it was.
void CWorldDefinition::SetTargetTraps(const int* pairs, int count) {
  if (pairs == nullptr || (m_disciplineFlags & layout::kTrenchDisciplines) == 0) return;
  for (int i = 0; i < m_targetCount && i < count; ++i) {
    // Unsigned, so that the shift by 16 brings in zeros and not copies of the sign bit.
    const auto pair = static_cast<unsigned>(pairs[i]);
    m_targets[i].firstTrap = static_cast<int>(pair & 0xFFFF);
    m_targets[i].secondTrap = static_cast<int>(pair >> 16);
  }
}
