// The layout file's text, as the designer writes and reads it. The same text is read by the
// layout definition loader of the sessions and by the scene engine, which skips every line that
// begins with '#'.
#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

#include "designer/layout_line.h"
#include "designer/world.h"
#include "foundation/file_system.h"

namespace designer {

namespace {

// The lines of a text, split at CR and LF; empty lines left out.
std::vector<CString> SplitLines(const CString& text) {
  std::vector<CString> lines;
  int start = 0;
  const int length = text.GetLength();
  for (int i = 0; i <= length; ++i) {
    if (i == length || text[i] == L'\r' || text[i] == L'\n') {
      if (i > start) lines.push_back(text.Mid(start, i - start));
      start = i + 1;
    }
  }
  return lines;
}

}  // namespace

CString World::WriteLayout() const {
  CString text = L"#Version 4 \r\n";
  text += m_order.IsShuffled() != 0 ? L"#Options uselibrary, editable, shuffle \r\n"
                                    : L"#Options uselibrary, editable \r\n";
  const LimitsRect extent = ObjectsExtent();
  text.AppendFormat(L"#Limits %d,%d,%d,%d \r\n", extent.leastX, extent.greatestY, extent.leastY, extent.greatestX);
  // One "#Info" line per line of the information text; blank lines are not kept. A line ends at
  // CR LF, and at a CR or LF alone too: the reader splits at either, so a piece holding one would
  // read back as lines of its own, an object's among them.
  CString remaining = m_info;
  while (!remaining.IsEmpty()) {
    int end = 0;
    while (end < remaining.GetLength() && remaining[end] != L'\r' && remaining[end] != L'\n') ++end;
    const CString piece = remaining.Left(end);
    remaining = remaining.Mid(end);
    remaining.TrimLeft(L"\r\n");
    text += L"#Info " + piece + L"\r\n";
  }
  if (m_imagePath) text += L"#Image *,\"" + *m_imagePath + L"\"\r\n";
  text += L"InitialiseWorld \r\n";
  for (const auto& o : m_objects) text += o->GetHitZoneLine();
  for (const auto& o : m_objects) text += o->GetLayoutLine();
  for (const auto& t : m_targets) text += t->WriteLine();
  const int entries = m_order.GetCount();
  if (entries > 1 || (entries == 1 && m_order.GetEntry(0)->repeat > 1)) text += m_order.WriteLine();
  if (m_projection) text.AppendFormat(L"#Projection %d\r\n", *m_projection);
  return text;
}

void World::ReadLayout(const CString& source, bool fromText) {
  CString text;
  if (fromText) {
    text = source;
  } else {
    std::string bytes;
    // A file that cannot be read leaves the World empty; the user sees an empty canvas.
    if (!m_services.files.ReadAll(source, bytes)) return;
    text = CString::FromUtf8(bytes);
  }
  // A byte-order mark would hide the first line.
  if (!text.IsEmpty() && text[0] == 0xFEFF) text = text.Mid(1);

  std::vector<CString> lines = SplitLines(text);
  int games = 0;
  for (size_t next = 0; next < lines.size();) {
    const CString line = lines[next++];
    if (std::unique_ptr<WorldObject> object = WorldObject::CreateFromLine(line)) {
      HoldWithinLimits(*object);
      AddObject(std::move(object), true);
      continue;
    }
    CString keyword;
    CString value;
    if (!SplitFirstToken(line, keyword, value)) continue;
    if (keyword == L"#Options") {
      if (value.Find(L"shuffle") >= 0) m_order.SetShuffled(1);
    } else if (keyword == L"#Info") {
      m_info += value + L"\r\n";
    } else if (keyword == L"#Image") {
      CString star;
      CString path;
      if (!SplitFirstToken(value, star, path)) continue;
      path.Remove(L'"');
      m_imagePath = path;
    } else if (keyword == L"#Target") {
      auto target = std::make_unique<LayoutTarget>(this, value);
      if (target->IsValid()) AddTarget(std::move(target), true);
    } else if (keyword == L"#Round") {
      m_order.ParseLine(value);
    } else if (keyword == L"#Projection") {
      m_projection = ReadTruncated(value);
    } else if (keyword == L"#Anchor") {
      m_anchor = 1;
    } else if (keyword == L"#Game") {
      ReadGameLines(value, lines, next, games);
    } else if (keyword == L"#Clay") {
      ReadClayLine(value);
    }
  }
  if (games > 0) {
    // A designer layout holds traps or game points, not both. The traps go, and no target may
    // keep pointing at one.
    for (WorldObject* trap : ObjectsOfKind(kKindTrap)) {
      for (auto& t : m_targets) t->Forget(trap);
      RemoveObject(trap);
    }
  }
  if (!m_projection) m_projection = 3;
}

void World::ReadGameLines(const CString& rest, std::vector<CString>& lines, size_t& next, int& games) {
  CString flight;
  CString trap;
  // The "#Flight" and "Trap" lines that follow belong to the game point; any other line is
  // left to be read as a line of its own.
  for (int taken = 0; taken < 2 && next < lines.size(); ++taken) {
    const CString& following = lines[next];
    if (following.Find(L"#Game") == 0) break;
    const int blank = following.Find(L' ');
    const CString word = blank < 0 ? following : following.Left(blank);
    const CString after = blank < 0 ? CString() : following.Mid(blank + 1);
    if (word == L"#Flight" && taken == 0) {
      flight = after;
    } else if (word == L"Trap") {
      const int colon = after.Find(L':');
      trap = colon < 0 ? after : after.Left(colon);
      ++next;
      break;
    } else {
      break;
    }
    ++next;
  }
  if (GetLineHooks().readGame == nullptr) return;
  std::unique_ptr<WorldObject> game = GetLineHooks().readGame(*this, rest, flight, trap);
  if (game == nullptr || !game->IsValid()) return;
  HoldWithinLimits(*game);
  AddObject(std::move(game), true);
  ++games;
}

void World::ReadClayLine(const CString& rest) {
  const std::vector<CString> pieces = TrimmedPieces(rest);
  // A line that names no trap is ignored.
  WorldObject* trap = GetTrap(ReadTruncated(pieces[0]));
  if (trap == nullptr || GetLineHooks().readClay == nullptr) return;
  GetLineHooks().readClay(*trap, pieces.size() > 1 ? pieces[1] : CString(), pieces.size() > 2 ? pieces[2] : CString());
}

}  // namespace designer
