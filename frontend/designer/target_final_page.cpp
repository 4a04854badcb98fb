/*
 * Edits one working target, m_working, that Open takes up and keeps as a draft of the World. The
 * setters write straight into that draft and the getters read back from it, so the page itself
 * stores little more than the current list of launch orders. A change of mode runs on into
 * OrderChanged, which refills that list. Finish moves the draft into the layout after its checks,
 * while Cancel deletes it. Before Open and after Finish or Cancel there is no working target, and
 * the setters do nothing.
 */
#include "designer/target_final_page.h"

#include <cwchar>

#include "designer/target_check.h"
#include "designer/target_list_page.h"
#include "designer/world.h"

namespace designer {

namespace {

// Indexed by launch mode minus 1. Message 452 is absent because it belongs to the single-launcher
// entry.
constexpr int kFinalModeMessages[] = {450, 451, 453};

// Whether the page's working target has a second launcher.
bool FinalHasSecond(const LayoutTarget* target) { return target != nullptr && target->HasSecondLauncher(); }

}  // namespace

// Direction 270 gives 0, 90 gives 180, 0 gives 270, 360 gives 271 and 271 gives 360, so 0 and 360
// are two neighbouring positions. Fractions are cut off: 89.5 gives 180. A direction outside 0 to
// 360 gives 0.
int TargetFinalPage::PositionFromDirection(float direction) {
  if (direction >= 0 && direction <= 270) return static_cast<int>(270 - direction);
  if (direction > 270 && direction <= 360) return static_cast<int>(631 - direction);
  return 0;
}

// Undoes PositionFromDirection for whole degrees: position 180 gives 90 and position 271 gives
// 360. The position is not clamped.
float TargetFinalPage::DirectionFromPosition(int position) {
  return static_cast<float>(position <= 270 ? 270 - position : 631 - position);
}

// The value of an entry is the designator it sets. The lists for modes 0 to 3 start with
// designator 0, which ModeChanged relies on when it picks entry 0.
std::vector<BoxEntry> TargetFinalPage::OrderEntries(int mode) {
  switch (mode) {
    case 0:
      return {{514, 0}, {516, -1}};
    case 2:
      return {{511, 0}, {512, 2}, {513, 1}};
    case 1:
    case 3:
      return {{507, 0}, {508, -1}, {509, 2}, {510, 1}};
    default:
      return {};
  }
}

// Covers slightly more than OrderEntries offers: in mode 0, designator 1 shares explanation 515
// with 0 although the box has no entry for it.
int TargetFinalPage::OrderExplanation(int mode, int designator) {
  switch (mode) {
    case 0:
      return designator == 0 || designator == 1 ? 515 : designator == -1 ? 517 : 0;
    case 2:
      return designator == 0 ? 504 : designator == 2 ? 505 : designator == 1 ? 506 : 0;
    case 1:
    case 3:
      switch (designator) {
        case 0:
          return 500;
        case -1:
          return 501;
        case 2:
          return 502;
        case 1:
          return 503;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

void TargetFinalPage::Open() {
  Selection& selection = m_world.GetSelection();
  LayoutTarget* current = selection.GetCurrentTarget();
  if (current != nullptr && m_world.HasTarget(current)) {
    // Works on a copy, so the layout target stays as it was until Finish replaces it, and Cancel
    // only has to drop the copy.
    m_working = m_world.HoldDraft(current->Clone());
    m_world.SetEditedTarget(current);
    selection.SetCurrentTarget(m_working);
  } else {
    // Here the current target is not in the layout: it is one already in the making, for instance
    // from the picker, or there is none and an empty draft is started.
    if (current == nullptr) {
      current = m_world.HoldDraft(std::make_unique<LayoutTarget>(&m_world));
      selection.SetCurrentTarget(current);
    }
    m_working = current;
    LayoutTarget& t = *m_working;
    if (t.GetName().IsEmpty()) {
      CString name;
      // With four targets in the layout the proposed name is "Target 5". A name already given is
      // kept.
      name.Format(L"Target %d", m_world.GetTargetCount() + 1);
      t.SetName(name);
    }
    // Closes a gap in the first slot by moving the second launcher down. Slot 2 is read before it
    // is cleared, so the order of the two calls matters.
    if (t.GetTrap(1) == nullptr && t.GetTrap(2) != nullptr) {
      t.SetTrap(1, t.GetTrap(2));
      t.SetTrap(2, nullptr);
    } else if (t.GetGame(1) == nullptr && t.GetGame(2) != nullptr) {
      t.SetGameLauncher(1, t.GetGame(2));
      t.SetGameLauncher(2, nullptr);
    }
    // Brings mode and launcher count into line: one launcher means mode 0, and two mean at least
    // mode 1. A mode above 0 is kept when there are two.
    if (t.GetMode() <= 0) {
      t.SetMode(t.HasSecondLauncher() ? 1 : 0);
    } else if (!t.HasSecondLauncher()) {
      t.SetMode(0);
    }
  }
  // Reapplies the mode the target already has, for the side effects: the order list is filled and
  // a missing delay for mode 3 is set.
  ModeChanged(GetModeEntry());
  selection.SelectTarget(m_working);
  m_world.GetView().InvalidateView();
}

int TargetFinalPage::CurrentMode() const { return m_working != nullptr ? m_working->GetMode() : 0; }
int TargetFinalPage::CurrentDesignator() const { return m_working != nullptr ? m_working->GetDesignator() : 0; }

std::vector<BoxEntry> TargetFinalPage::ModeEntries() const {
  if (!FinalHasSecond(m_working)) return {{kFinalOneLauncherMode, 0}};
  return {{kFinalModeMessages[0], 1}, {kFinalModeMessages[1], 2}, {kFinalModeMessages[2], 3}};
}

// Modes 1 to 3 become entries 0 to 2. Anything else, including a single launcher, selects entry 0.
int TargetFinalPage::GetModeEntry() const {
  const int mode = CurrentMode();
  return FinalHasSecond(m_working) && mode >= 1 && mode <= 3 ? mode - 1 : 0;
}

bool TargetFinalPage::IsModeBoxEnabled() const { return FinalHasSecond(m_working); }

void TargetFinalPage::ModeChanged(int entry) {
  if (m_working == nullptr) return;
  if (!m_working->HasSecondLauncher()) {
    m_working->SetMode(0);
  } else if (entry >= 0 && entry <= 2) {
    m_working->SetMode(entry + 1);
  }
  // Fills in one second only where no delay is set, so a delay entered earlier survives a switch
  // to another mode and back.
  if (m_working->GetMode() == 3 && !m_working->GetDelay().has_value()) m_working->SetDelay(1.0F);
  // The order box is still empty when the page opens: the target keeps its designator then.
  OrderChanged(m_orderEntries.empty() ? -1 : 0);
}

bool TargetFinalPage::IsDelayShown() const { return CurrentMode() == 3; }

CString TargetFinalPage::GetDelayText() const {
  CString text;
  if (m_working != nullptr) text.Format(L"%.2f", static_cast<double>(m_working->GetFollowDelay(1.0F)));
  return text;
}

void TargetFinalPage::SetDelayText(const CString& text) {
  if (m_working == nullptr) return;
  // Reads the leading number and ignores what follows, so "1.5 s" gives 1.5; a text without a
  // number gives 0.
  const float delay = std::wcstof(text.GetString(), nullptr);
  m_working->SetDelay(delay);
}

// Gives -1 when the current mode does not offer the target's designator, as with designator 1 in
// mode 0.
int TargetFinalPage::GetOrderEntry() const {
  for (size_t i = 0; i < m_orderEntries.size(); ++i)
    if (m_orderEntries[i].value == CurrentDesignator()) return static_cast<int>(i);
  return -1;
}

// The entry refers to the list shown when the choice was made, so the designator is set before the
// list is rebuilt for the current mode. An entry outside the list, such as -1, keeps the
// designator and only rebuilds.
void TargetFinalPage::OrderChanged(int entry) {
  if (m_working == nullptr) return;
  if (entry >= 0 && entry < static_cast<int>(m_orderEntries.size()))
    m_working->SetDesignator(m_orderEntries[static_cast<size_t>(entry)].value);
  m_orderEntries = OrderEntries(CurrentMode());
}

void TargetFinalPage::SetName(const CString& name) {
  if (m_working != nullptr) m_working->SetName(name);
}

int TargetFinalPage::GetPosition() const {
  return m_working != nullptr ? PositionFromDirection(m_working->GetDirection()) : 0;
}

void TargetFinalPage::SetPosition(int position) {
  if (m_working == nullptr) return;
  m_working->SetDirection(DirectionFromPosition(position));
  m_world.GetView().InvalidateView();
  m_world.GetSideBar().PreviewTarget(*m_working);
}

int TargetFinalPage::Preview() { return m_working != nullptr ? m_world.GetSideBar().LaunchTarget(*m_working) : -1; }

// The draft, the selection's current target and the World's edited target all stay, so the picker
// can take the draft up and a later Finish still replaces the edited target.
int TargetFinalPage::Back() {
  m_world.GetSideBar().ClearCreatingTarget();
  return kPanelTargetPicker;
}

int TargetFinalPage::Cancel() {
  LayoutTarget* working = m_working;
  m_working = nullptr;
  m_world.GetSideBar().ClearCreatingTarget();
  // Forgotten here, otherwise the next Finish would replace that target when it should add a new
  // one.
  m_world.SetEditedTarget(nullptr);
  m_world.GetSelection().Clear(true, true, false);
  m_world.DeleteDraft(working);
  m_world.GetView().InvalidateView();
  return kPanelTargetList;
}

// The checks run from cheap to costly: name, composition, then the engine. The draft is taken from
// the World only after the last of them, so an early return leaves the page able to go on.
TargetFinalPage::FinishResult TargetFinalPage::Finish(TrapEngineSource* engines) {
  FinishResult result;
  if (m_working == nullptr || m_working->GetName().IsEmpty()) return result;
  // The loader refuses a target without its stand: such a target never enters the layout.
  if (!m_working->IsComplete() || !IsValidTargetComposition(*m_working)) {
    result.kind = FinishResult::kIncomplete;
    return result;
  }
  const std::vector<std::uint16_t> answers = CheckTargetLaunchers(engines, *m_working);
  // Any nonzero answer refuses, a missing engine included. Answers {0, 0xFFFE} put just message
  // 203 in the list.
  for (size_t i = 0; i < answers.size(); ++i)
    if (answers[i] != 0) result.refused.push_back(i == 0 ? kFinalFirstLauncher : kFinalSecondLauncher);
  if (!result.refused.empty()) {
    result.kind = FinishResult::kRefused;
    return result;
  }
  std::unique_ptr<LayoutTarget> finished = m_world.TakeDraft(m_working);
  // A page that works on a target the World does not hold as a draft hands over a copy.
  if (finished == nullptr) finished = m_working->Clone();
  LayoutTarget* edited = m_world.GetEditedTarget();
  // Kept before the move below, which leaves finished empty; the selection and the result need the
  // pointer.
  LayoutTarget* added = finished.get();
  // The edited target may have left the layout while the page was open. Then the finished one is
  // added as new.
  if (edited != nullptr && m_world.HasTarget(edited)) {
    m_world.ReplaceTarget(edited, std::move(finished));
  } else {
    m_world.AddTarget(std::move(finished), false);
  }
  m_world.SetEditedTarget(nullptr);
  m_working = nullptr;
  m_world.GetSelection().SelectTarget(added);
  m_world.GetView().InvalidateView();
  m_world.GetSideBar().ClearCreatingTarget();
  result.kind = FinishResult::kDone;
  result.added = added;
  return result;
}

}  // namespace designer
