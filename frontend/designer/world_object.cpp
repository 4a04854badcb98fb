/*
 * Builds objects from layout lines through a registry of makers, and carries the position,
 * selection, drag and undo handling that the kinds share. A line reaches Make either directly or,
 * in its older form, by way of ConvertObjectLine. MoveTo stores a position and tells the host
 * window the deltas, while SetPosition only stores it. World and host may each be null, since an
 * object exists before it has an owner and without a window, so the methods check before using
 * them.
 */
#include "designer/world_object.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "designer/designer_messages.h"
#include "designer/designer_ports.h"
#include "designer/height_slider.h"
#include "designer/layout_line.h"
#include "designer/world.h"

namespace designer {

namespace {

// In metres. A tiny remainder such as -0.00003, which "%.2f" would show as "-0.00", becomes
// exactly 0.
constexpr float kSnap = 0.0001F;

float Snapped(float v) { return std::fabs(v) < kSnap ? 0.0F : v; }

// The map is created on the first call, so a maker can be registered during static initialisation
// of another source file, whatever the order.
std::map<std::wstring, WorldObject::Maker>& Makers() {
  static std::map<std::wstring, WorldObject::Maker> makers;
  return makers;
}

// The lookup is exact, so the keyword must already be in lower case. An object that its maker did
// not mark valid is destroyed here.
std::unique_ptr<WorldObject> Make(const CString& keyword, const CString& rest) {
  const auto& makers = Makers();
  const auto found = makers.find(std::wstring(keyword.View()));
  if (found == makers.end()) return nullptr;
  std::unique_ptr<WorldObject> object = found->second(rest);
  if (object == nullptr || !object->IsValid()) return nullptr;
  return object;
}

// The indexes are not checked: the caller must have compared the piece count with the highest one.
CString Joined(const std::vector<CString>& pieces, std::initializer_list<int> which) {
  CString text;
  bool first = true;
  for (int i : which) {
    if (!first) text += L',';
    text += pieces[static_cast<size_t>(i)];
    first = false;
  }
  return text;
}

// A wall's size word as its two size values.
float WallSize(CString word) {
  // The piece still carries its quotes. The match is case-sensitive, and an unknown word gives 0.
  word.Remove(L'"');
  if (word == L"Small") return 0.75F;
  if (word == L"Medium") return 1.0F;
  if (word == L"Large") return 1.5F;
  return 0.0F;
}

}  // namespace

void WorldObject::RegisterMaker(const wchar_t* keyword, Maker maker) { Makers()[keyword] = maker; }

void WorldObject::UnregisterMaker(const wchar_t* keyword) { Makers().erase(keyword); }

std::unique_ptr<WorldObject> WorldObject::CreateFromLine(const CString& line) {
  CString keyword;
  CString rest;
  if (!SplitFirstToken(line, keyword, rest)) return nullptr;
  // Only the keyword is lowered; the rest keeps its case for the maker.
  keyword.MakeLower();
  if (keyword == L"#object") return CreateFromObjectLine(rest);
  if (keyword == L"#stand") keyword = L"stand";
  return Make(keyword, rest);
}

bool WorldObject::ConvertObjectLine(const CString& rest, CString& keyword, CString& text) {
  const std::vector<CString> t = TrimmedPieces(rest);
  const size_t count = t.size();
  const CString& kind = t[0];
  // The kind is compared with its quotes on. Each branch asks for more pieces than its highest
  // index: a tree reads piece 21, so it needs at least 22.
  if (kind == L"\"Stand\"" && count > 30) {
    keyword = L"stand";
    text = Joined(t, {1, 3, 4, 5, 24}) + L" : DrawStand " + Joined(t, {3, 4, 5, 24, 30});
  } else if (kind == L"\"Tree\"" && count > 21) {
    keyword = L"tree";
    text = Joined(t, {3, 4, 5, 21});
  } else if (kind == L"\"Hill\"" && count > 24) {
    keyword = L"hill";
    text = Joined(t, {3, 4, 5, 24, 22, 23, 21});
  } else if (kind == L"\"Fence\"" && count > 24) {
    keyword = L"fence";
    text = Joined(t, {3, 4, 5, 24, 22});
  } else if (kind == L"\"Wall\"" && count > 27) {
    keyword = L"wall";
    CString size;
    // "Medium" appends ",1.00,0.1,1.00" to the wall's pieces.
    size.Format(L"%.2f", static_cast<double>(WallSize(t[27])));
    text = Joined(t, {3, 4, 5, 24, 22, 23, 21, 25}) + L"," + size + L",0.1," + size;
  } else {
    return false;
  }
  return true;
}

std::unique_ptr<WorldObject> WorldObject::CreateFromObjectLine(const CString& rest) {
  CString keyword;
  CString text;
  if (!ConvertObjectLine(rest, keyword, text)) return nullptr;
  return Make(keyword, text);
}

void WorldObject::MoveTo(float x, float y, float z) {
  // The deltas must be taken before SetPosition overwrites the old position.
  const float dx = x - m_x;
  const float dy = y - m_y;
  SetPosition(x, y, z);
  if (m_host != nullptr) m_host->Moved(dx, dy);
}

void WorldObject::MoveBy(float dx, float dy) { MoveTo(Snapped(m_x + dx), Snapped(m_y + dy), m_z); }

bool WorldObject::IsInRect(float left, float bottom, float width, float height) const {
  return left <= m_x && m_x < left + width && bottom <= m_y && m_y < bottom + height;
}

void WorldObject::SetPosition(float x, float y, float z) {
  m_x = x;
  m_y = y;
  m_z = z;
}

void WorldObject::HoldWithin(float leastX, float leastY, float greatestX, float greatestY) {
  // std::clamp requires each least value not to exceed its greatest. SetPosition is used, so the
  // host gets no move message.
  const float x = std::clamp(m_x, leastX, greatestX);
  const float y = std::clamp(m_y, leastY, greatestY);
  if (x != m_x || y != m_y) SetPosition(x, y, m_z);
  // A bearing as the handles give it, below a full turn: far beyond, a float's turn and back
  // through the layout's angle no longer gives the same number.
  float bearing = std::fmod(m_direction, 360.0F);
  // fmod keeps the sign: -90 stays -90 and becomes 270 here, while 450 has already become 90.
  if (bearing < 0) bearing += 360.0F;
  if (bearing != m_direction) SetDirection(bearing);
}

void WorldObject::SetSelectionState(int state) {
  m_selectionState = state;
  if (m_host != nullptr) m_host->SelectionStateChanged();
}

void WorldObject::SetWorld(World* world) {
  m_world = world;
  // The deltas are zero here, yet the host is still told.
  MoveTo(m_x, m_y, m_z);
}

void WorldObject::OnDragOffset(float dx, float dy) {
  if (m_world == nullptr) return;
  const float x = Snapped(m_x + dx);
  const float y = Snapped(m_y + dy);
  // When either coordinate changes, both are sent.
  if (x == m_x && y == m_y) return;
  CString text;
  text.Format(L"%.2f", static_cast<double>(x));
  m_world->GetSideBar().ShowChangingValue(kControlX, text);
  text.Format(L"%.2f", static_cast<double>(y));
  m_world->GetSideBar().ShowChangingValue(kControlY, text);
}

void WorldObject::OnDragEnd() {
  if (m_world == nullptr) return;
  m_world->GetSideBar().ValueFinal(kControlX);
  m_world->GetSideBar().ValueFinal(kControlY);
}

void WorldObject::OnLButtonDown() {
  if (m_world == nullptr) return;
  Selection& selection = m_world->GetSelection();
  const bool ctrl = m_world->GetView().IsCtrlDown();
  // A plain click on an object already selected leaves the selection alone, so several objects can
  // be dragged together.
  if (!ctrl && m_selectionState <= 0) {
    selection.Clear(true, false, false);
    selection.Add(this, false);
  } else if (ctrl) {
    // With Ctrl, only state 3 is taken out of the selection; any other state is added.
    if (m_selectionState == 3) {
      selection.Remove(this, false);
    } else {
      selection.Add(this, false);
    }
  }
  // Tested after the selection was updated, so the new state decides whether a drag begins.
  if (m_selectionState >= 1) selection.BeginDrag();
  m_world->GetView().InvalidateView();
}

void WorldObject::PushHeightUndo(const HeightSlider& slider) {
  if (m_world == nullptr) return;
  auto record = std::make_unique<UndoRestoreRecord>();
  // A number rather than a pointer, because an undo step rebuilds every object.
  record->objects.push_back(m_world->GetObjectNumber(this));
  record->code = kRestoreHeightSlider;
  record->data = slider.GetAnchor();
  m_world->PushUndoState(std::move(record));
}

void WorldObject::TakeOverDrag() {
  // The old drag must end first: it gives up its capture, which would otherwise undo the new one.
  if (m_world != nullptr) m_world->GetSelection().EndDrag();
  if (m_host != nullptr) m_host->CaptureMouse();
}

void WorldObject::PushUndoIfChanged() {
  if (m_world == nullptr) return;
  const int step = m_world->GetUndoIndex();
  // The index is -1 while no step exists, and GetUndoText would throw for it, so the sign is
  // tested first.
  if (step >= 0 && m_world->GetUndoText(step) == m_world->WriteLayout()) return;
  m_world->PushUndoState(nullptr);
}

PlanRect FiguresBounds(const std::vector<PlanFigure>& figures) {
  bool any = false;
  float left = 0, bottom = 0, right = 0, top = 0;
  for (const PlanFigure& figure : figures) {
    if (figure.points.empty()) continue;
    const PlanRect b = FigureBounds(figure);
    // The first figure with points sets the box; starting from the zeros would stretch it to the
    // origin.
    if (!any) {
      left = b.left;
      // A PlanRect's top holds the least y, so top plus height is the greatest.
      bottom = b.top;
      right = b.left + b.width;
      top = b.top + b.height;
      any = true;
      continue;
    }
    left = std::min(left, b.left);
    bottom = std::min(bottom, b.top);
    right = std::max(right, b.left + b.width);
    top = std::max(top, b.top + b.height);
  }
  return {left, bottom, right - left, top - bottom};
}

void WorldObject::PlaceWindowOver(const PlanRect& box, int growPixels, bool bottom) const {
  if (m_world == nullptr || m_host == nullptr) return;
  // World y runs upwards and pixels downwards, so the window's top-left corner comes from the
  // greatest y. At 8 pixels per metre, a box of 2 by 1 metres with its corner at (100, 50), grown
  // by 3, gives 97, 47, 119, 61.
  const ClientPoint corner = m_world->WorldToClient(box.left, box.top + box.height);
  const int width = m_world->WorldToPixels(box.width);
  const int height = m_world->WorldToPixels(box.height);
  m_host->PlaceWindow(
      {corner.x - growPixels, corner.y - growPixels, corner.x + width + growPixels, corner.y + height + growPixels},
      bottom);
}

PlanPoint WorldObject::CursorPoint() const { return m_world != nullptr ? m_world->GetCursorWorldPoint() : PlanPoint{}; }

bool WorldObject::IsImperial() const { return m_world != nullptr && m_world->GetView().IsImperial(); }

// The result depends on the zoom: at 8 pixels per metre, 4 pixels are 0.5 m at zoom 1 and 0.25 m
// at zoom 2.
float WorldObject::Pixels(float pixels) const { return m_world != nullptr ? m_world->PixelsToWorld(pixels) : 0.0F; }

void WorldObject::InvalidateView() const {
  if (m_world != nullptr) m_world->GetView().InvalidateView();
}

}  // namespace designer
