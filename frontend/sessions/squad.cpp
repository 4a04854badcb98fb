/*
 * Keeps squads of shooters in memory, and turns them into a text file of "key: value" lines and
 * back. The parser depends on line order: a squad name opens a squad, a member line opens a
 * member, and the values that follow belong to that member, which is the order the writer uses.
 * The configuration object's list is loaded by Squads on first use, and the functions taking that
 * object go through it. Members are tied to user records by name, not by id.
 */
#include "sessions/squad.h"

#include <climits>

#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/file_system.h"
#include "foundation/text_file.h"

namespace {

constexpr wchar_t kHeaderRule[] = L"'****************************************************";
constexpr wchar_t kHeaderTitle[] = L"'* Velkora Squad File";
constexpr wchar_t kSquadNameKey[] = L"Squad name";
constexpr wchar_t kLayoutKey[] = L"Layout";
constexpr wchar_t kMemberKey[] = L"Member";
constexpr wchar_t kTargetKey[] = L"Target";
constexpr wchar_t kHandicapKey[] = L"Handicap";
constexpr wchar_t kGunIndexKey[] = L"GunIndex";

// The reader takes lines in pieces of at most this many characters (the line feed counts).
constexpr int kLinePiece = 299;

bool IsLineEnd(wchar_t c) { return c == L'\r' || c == L'\n'; }

// The leading decimal digits (after blanks and a sign) as a number, held within an int's range;
// 0 when there are none.
int LeadingInt(const wchar_t* text) {
  while (*text == L' ' || *text == L'\t') ++text;
  bool negative = false;
  // Steps over either sign, but remembers only a minus.
  if (*text == L'-' || *text == L'+') negative = *text++ == L'-';
  long long value = 0;
  for (; *text >= L'0' && *text <= L'9'; ++text) {
    value = value * 10 + (*text - L'0');
    // Capping inside the loop keeps the next multiplication within range however many digits
    // follow. The limit is one above INT_MAX so that -2147483648 can still be reached; a positive
    // value is cut to INT_MAX after the loop.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

// One piece of a line: the key and value of a line with a colon; false without one.
bool SplitPiece(const CString& piece, CString& key, CString& value) {
  // The first colon splits the piece, so a value may contain more of them: "Layout: A:B" gives
  // "Layout" and "A:B".
  const int colon = piece.Find(L':');
  if (colon < 0) return false;
  key = piece.Left(colon);
  // Blanks before the colon are dropped, but blanks at the start of the line stay in the key, and
  // such a key matches none of the known ones.
  key.TrimRight(L" ");
  const wchar_t* v = piece.GetString() + colon + 1;
  while (*v == L' ') ++v;
  const wchar_t* end = v;
  while (*end != 0 && !IsLineEnd(*end)) ++end;
  // The value ends at the first line end or at the end of the piece; blanks at its end are kept.
  value = CString(v, static_cast<int>(end - v));
  return true;
}

void AppendLine(CString& text, const wchar_t* key, const CString& value) {
  text += key;
  text += L": ";
  text += value;
  text += L"\n";
}

void AppendLine(CString& text, const wchar_t* key, int value) {
  CString number;
  number.Format(L"%d", value);
  AppendLine(text, key, number);
}

}  // namespace

// ---- CSquadMember and CSquad ---------------------------------------------------------------

CSquadMember::CSquadMember(const CUserDetails* user)
    : userId(user->UserID), name(user->name), gunIndex(user->GunIndex), handicap(user->Handicap) {}

CSquadMember* CSquad::AddMember(const CString& memberName) {
  auto member = std::make_unique<CSquadMember>();
  member->name = memberName;
  // The squad owns the member through a pointer, so the address returned stays valid when more
  // members are added.
  members.push_back(std::move(member));
  return members.back().get();
}

CSquadMember* CSquad::AddMember(const CUserDetails* user) {
  members.push_back(std::make_unique<CSquadMember>(user));
  return members.back().get();
}

void CSquad::ReplaceMembers(std::vector<std::unique_ptr<CSquadMember>> newMembers) {
  members = std::move(newMembers);
  // The cached user list was made from the old members, so it is dropped and the next
  // GetMemberDetails builds it anew.
  m_memberDetails.reset();
}

bool CSquad::HasMember(const wchar_t* memberName) const {
  for (const auto& m : members) {
    if (m->name == memberName) return true;
  }
  return false;
}

bool CSquad::HasUser(const CUserDetails* user) const { return user != nullptr && HasMember(user->name); }

// Renames the first member with the old name and stops there; false means that there was none.
bool CSquad::RenameMember(const wchar_t* oldName, const CString& newName) {
  for (const auto& m : members) {
    if (m->name == oldName) {
      m->name = newName;
      return true;
    }
  }
  return false;
}

CString& CSquad::JoinMemberNames(CString& out, const wchar_t* separator) const {
  // A flag, not a test for empty text, decides on the separator: out may already hold text, and
  // the names are appended to it. "Ann" and "Bob" with ", " add "Ann, Bob".
  bool first = true;
  for (const auto& m : members) {
    if (!first && separator != nullptr) out += separator;
    out += m->name;
    first = false;
  }
  return out;
}

// Finds the user records of the members and keeps the list for later calls. Building it also
// writes to those records: a member's gun, target and handicap replace the user's when they are 1
// or more. AddMember and RenameMember leave the kept list alone, so a caller passes rebuild to see
// their changes. A rebuild destroys the list returned before.
const UserPointers* CSquad::GetMemberDetails(const CUserDetailsArray& users, bool rebuild) {
  if (m_memberDetails && rebuild) m_memberDetails.reset();
  if (!m_memberDetails) {
    m_memberDetails = std::make_unique<UserPointers>();
    for (const auto& m : members) {
      CUserDetails* user = users.FindUserByName(m->name);
      // Members without a user record are left out, so the list can be shorter than members and
      // its positions can differ.
      if (user == nullptr) continue;
      if (m->gunIndex >= 1) user->GunIndex = m->gunIndex;
      if (m->target >= 1) user->NextTarget = m->target;
      if (m->handicap >= 1) user->Handicap = m->handicap;
      m_memberDetails->push_back(user);
    }
  }
  return m_memberDetails.get();
}

// ---- the squad list ------------------------------------------------------------------------

CSquad* SquadList::Get(int i) const {
  return i >= 0 && i < GetCount() ? squads[static_cast<size_t>(i)].get() : nullptr;
}

CSquad* SquadList::Add(std::unique_ptr<CSquad> squad) {
  squads.push_back(std::move(squad));
  return squads.back().get();
}

std::unique_ptr<CSquad> SquadList::Remove(const CSquad* squad) {
  for (auto it = squads.begin(); it != squads.end(); ++it) {
    if (it->get() == squad) {
      // Ownership is taken before the erase, which would otherwise destroy the squad. The caller
      // now owns it, and dropping the result frees it.
      std::unique_ptr<CSquad> taken = std::move(*it);
      squads.erase(it);
      return taken;
    }
  }
  return nullptr;
}

// Takes the squad out of the active list but keeps it alive in removed, so pointers to it held
// elsewhere remain valid.
bool SquadList::Retire(const CSquad* squad) {
  std::unique_ptr<CSquad> taken = Remove(squad);
  if (!taken) return false;
  removed.push_back(std::move(taken));
  return true;
}

// Swapping with an empty vector gives back the vector's storage as well, which a plain clear does
// not promise. Retired squads are not touched.
void FreeSquadList(SquadList& list) { std::vector<std::unique_ptr<CSquad>>().swap(list.squads); }

void ClearSquadList(SquadList& list) { list.squads.clear(); }

// With duplicate names the first squad in list order is found.
CSquad* FindSquadByName(const SquadList& list, const wchar_t* name) {
  for (const auto& s : list.squads) {
    if (s->name == name) return s.get();
  }
  return nullptr;
}

CSquad* FindSquadOfUser(const SquadList& list, const CUserDetails* user) {
  if (user == nullptr) return nullptr;
  for (const auto& s : list.squads) {
    if (s->HasUser(user)) return s.get();
  }
  return nullptr;
}

// ---- the squad file ------------------------------------------------------------------------

int ParseSquadFile(SquadList& list, std::string_view bytes) {
  CTextFile file;
  file.OpenBytes(bytes);
  // The squad and member that the following lines belong to. Both point to objects the list owns
  // through pointers, so they survive its growth.
  CSquad* squad = nullptr;
  CSquadMember* member = nullptr;
  CString key;
  CString value;
  for (CString line; file.ReadLine(line);) {
    // A long line is taken in pieces, each read as a line of its own.
    for (int start = 0; start < line.GetLength(); start += kLinePiece) {
      // Pieces without a colon, the header lines among them, are skipped. A line of 300 characters
      // gives one piece of 299 and one of 1.
      if (!SplitPiece(line.Mid(start, kLinePiece), key, value)) continue;
      if (key == kSquadNameKey) {
        auto made = std::make_unique<CSquad>();
        made->name = value;
        squad = list.Add(std::move(made));
        // A member's line before the new squad's first member must not change the previous
        // squad's last member.
        member = nullptr;
        continue;
      }
      // Until the first squad name there is nothing to attach a line to.
      if (squad == nullptr) continue;
      if (key == kLayoutKey) {
        squad->layout = value;
      } else if (key == kMemberKey) {
        member = squad->AddMember(value);
      } else if (member == nullptr) {
        // Member values before the squad's first member belong to nobody.
      } else if (key == kTargetKey) {
        member->target = LeadingInt(value);
      } else if (key == kHandicapKey) {
        member->handicap = LeadingInt(value);
      } else if (key == kGunIndexKey) {
        member->gunIndex = LeadingInt(value);
      }
    }
  }
  // Parsing appends, so this count includes squads that were in the list before.
  return list.GetCount();
}

int ReadSquadFile(SquadList& list, FileSystem& files, const CString& path) {
  std::string bytes;
  // Without a path, or when reading fails, the list stays as it was. The count returned does not
  // tell this from a file that added nothing.
  if (path.IsEmpty() || !files.ReadAll(path, bytes)) return list.GetCount();
  return ParseSquadFile(list, bytes);
}

CString FormatSquadFile(const SquadList& list) {
  CString text;
  text += kHeaderRule;
  text += L"\n";
  text += kHeaderTitle;
  text += L"\n";
  text += kHeaderRule;
  text += L"\n";
  for (const auto& s : list.squads) {
    AppendLine(text, kSquadNameKey, s->name);
    if (!s->layout.IsEmpty()) AppendLine(text, kLayoutKey, s->layout);
    for (const auto& m : s->members) {
      // The member line must come before its values, since the parser gives them to the member
      // named last. The target is written even when it is 0; a handicap or gun index of 0 or less
      // is left out.
      AppendLine(text, kMemberKey, m->name);
      AppendLine(text, kTargetKey, m->target);
      if (m->handicap > 0) AppendLine(text, kHandicapKey, m->handicap);
      if (m->gunIndex > 0) AppendLine(text, kGunIndexKey, m->gunIndex);
    }
  }
  return text;
}

int WriteSquadFile(const SquadList& list, FileSystem& files, const CString& path, SaveResult* result) {
  const SaveResult saved = SaveFileSafely(files, path, Utf8TextFileBytes(FormatSquadFile(list)));
  // The result is filled on success as well as on failure; callers that need only the return value
  // pass null.
  if (result != nullptr) *result = saved;
  return saved.ok() ? 0 : -1;
}

// ---- the configuration object's list -------------------------------------------------------

// The list holds the file's squads from its first use on: one written before the file was read
// would lose every squad saved.
SquadList& Squads(CAppData& app) {
  if (!app.squads) {
    // The list is set before the file is read and stays set if reading fails, so later calls do
    // not try the file again.
    app.squads = std::make_shared<SquadList>();
    ReadSquadFile(*app.squads, app.Platform().Files(), app.squadsFile);
  }
  return *app.squads;
}

int ReadSquadFile(CAppData& app) {
  SquadList& list = Squads(app);
  // Parsing appends, and Squads may just have loaded the same file, so without this each squad
  // would stand in the list twice. Pointers to the squads held until now become invalid here.
  ClearSquadList(list);
  return ReadSquadFile(list, app.Platform().Files(), app.squadsFile);
}

int WriteSquadFile(CAppData& app) {
  SaveResult result;
  if (WriteSquadFile(Squads(app), app.Platform().Files(), app.squadsFile, &result) == 0) return 0;
  // The failure is reported here, so callers need only act on the -1.
  app.Platform().ReportSaveFailure(result);
  return -1;
}
