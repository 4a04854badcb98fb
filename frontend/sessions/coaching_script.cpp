// The coaching script: reading, the condition rules, the pages and the frame's coaching codes.
// Runs on the main window's thread; a "PlaySound" line blocks it until the sound has played.
#include "sessions/coaching_script.h"

#include <cerrno>
#include <climits>

#include "foundation/text_file.h"

namespace {

bool CoachingIsBlank(wchar_t c) { return c == L' '; }
// A tab does not end a key: only a space or the end of the line does.
bool CoachingEndsKey(wchar_t c) { return c == L' ' || c == L'\r' || c == L'\n' || c == 0; }
// Spaces belong to the value, so a sentence after "Text" is kept whole.
bool CoachingEndsValue(wchar_t c) { return c == L'\r' || c == L'\n' || c == 0; }

// A path that needs no folder in front: a drive, a root or a network path.
bool CoachingIsAbsolute(const CString& path) {
  if (path.IsEmpty()) return false;
  // One leading slash is enough, which covers network paths too.
  if (path[0] == L'\\' || path[0] == L'/') return true;
  return path.GetLength() >= 2 && path[1] == L':';
}

}  // namespace

int CoachingNumber(const CString& value) {
  int i = 0;
  const int n = value.GetLength();
  while (i < n && (value[i] == L' ' || value[i] == L'\t')) ++i;
  bool negative = false;
  if (i < n && (value[i] == L'-' || value[i] == L'+')) negative = value[i++] == L'-';
  long long number = 0;
  for (; i < n && value[i] >= L'0' && value[i] <= L'9'; ++i) {
    number = number * 10 + (value[i] - L'0');
    // Capping after each digit also keeps the next multiplication far inside long long:
    // "99999999999" gives 2147483647, and with a minus -2147483647.
    if (number > INT_MAX) number = INT_MAX;  // a number too long to be meant stays large
  }
  return static_cast<int>(negative ? -number : number);
}

CCoachingScript::CCoachingScript(CoachingFramePort& frame, CoachingSideBarPort& sideBar, CoachingMediaPort& media,
                                 const wchar_t* name)
    : m_frame(frame), m_sideBar(sideBar), m_media(media) {
  firstTrap = m_frame.TrapA();
  m_sideBar.SetScript(this);
  // Page 1 is shown directly, without the check of its own conditions that GoToPage makes. After a
  // failed load nothing is shown.
  if (name != nullptr && Load(name) == 0) ShowPage(1);
}

// The side bar outlives the script (it belongs to the window): it must not call back.
CCoachingScript::~CCoachingScript() { m_sideBar.SetScript(nullptr); }

int CCoachingScript::Load(const wchar_t* name) {
  // Cleared before the file is opened, so a failed load leaves an empty script and not the
  // previous one.
  lines.clear();
  resourcePath.Empty();
  const CString path = m_frame.InstallFilePath(CString(L"Coaching\\") + name);
  CTextFile file;
  // A failed open need not set errno. Clearing it first keeps an older error from being reported,
  // and ENOENT stands in when it is still 0, so failure never returns 0.
  errno = 0;
  if (!file.Open(path.GetString(), CTextFile::Read)) return errno != 0 ? errno : ENOENT;
  ReadLines(file);
  file.Close();
  return 0;
}

void CCoachingScript::LoadText(const std::string& bytes) {
  lines.clear();
  resourcePath.Empty();
  CTextFile text;
  text.OpenBytes(bytes);
  ReadLines(text);
}

void CCoachingScript::ReadLines(CTextFile& text) {
  for (CString whole; text.ReadLine(whole);) {
    // The file is read in pieces of at most 299 characters: a longer line goes on as the next.
    for (int start = 0; start < whole.GetLength(); start += kCoachingPieceLength) {
      const CString piece = whole.Mid(start, kCoachingPieceLength);
      // start is below the length, so a piece has at least one character and piece[0] exists.
      if (piece[0] == L'#') continue;
      int i = 0;
      while (i < piece.GetLength() && CoachingIsBlank(piece[i])) ++i;
      if (i >= piece.GetLength() || piece[i] == L'\r' || piece[i] == L'\n') continue;
      lines.push_back(piece.Mid(i));
    }
  }
  // Looked up once all lines are in, so "Resources" may stand anywhere in the script; the first
  // one counts, and without one the path is empty.
  FindKey(L"Resources", &resourcePath, nullptr);
}

// Reads the "[...]" in front of a line and sets end to the index after it: "[SD!]Text" gives
// kCoachSingle, kCoachPair and kCoachNot with end 5. Letters count in upper case only, and others
// are skipped. Without a ']' the whole line is taken as prefix, which leaves the key empty.
unsigned CCoachingScript::ParsePrefix(const CString& line, int* end) {
  unsigned flags = 0;
  int i = 0;
  if (line.GetLength() > 0 && line[0] == L'[') {
    for (i = 1; i < line.GetLength() && line[i] != L']'; ++i) {
      switch (line[i]) {
        case L'S':
          flags |= kCoachSingle;
          break;
        case L'D':
          flags |= kCoachPair;
          break;
        case L'P':
          flags |= kCoachSimultaneous;
          break;
        case L'E':
          flags |= kCoachNoFirstTrap;
          break;
        case L'R':
          flags |= kCoachReport;
          break;
        case L'!':
          flags |= kCoachNot;
          break;
        default:
          break;
      }
    }
    if (i < line.GetLength()) ++i;  // the ']'
  }
  if (end != nullptr) *end = i;
  return flags;
}

// Splits a line into flags, key and value: "[D]Text  Swing through" gives kCoachPair, "Text" and
// "Swing through". Blanks at the end of the value are kept. Any of the outputs may be null.
int CCoachingScript::ParseLine(const CString& line, CString* key, CString* value, unsigned* flags) {
  int i = 0;
  const unsigned bits = ParsePrefix(line, &i);
  const int n = line.GetLength();
  while (i < n && CoachingIsBlank(line[i])) ++i;
  const int keyStart = i;
  while (i < n && !CoachingEndsKey(line[i])) ++i;
  if (key != nullptr) *key = line.Mid(keyStart, i - keyStart);
  while (i < n && CoachingIsBlank(line[i])) ++i;
  const int valueStart = i;
  while (i < n && !CoachingEndsValue(line[i])) ++i;
  if (value != nullptr) *value = line.Mid(valueStart, i - valueStart);
  if (flags != nullptr) *flags = bits;
  return 0;
}

int CCoachingScript::FindKey(const wchar_t* key, CString* value, unsigned* flags) const {
  for (size_t i = 0; i < lines.size(); ++i) {
    CString k;
    // Each line tried overwrites value and flags, so they are right on a hit but must be emptied
    // again after the loop on a miss.
    ParseLine(lines[i], &k, value, flags);
    if (k.Compare(key) == 0) return static_cast<int>(i);
  }
  if (value != nullptr) value->Empty();
  if (flags != nullptr) *flags = 0;
  return -1;
}

int CCoachingScript::FindPage(int n, unsigned* flags) const {
  // A "Page" value that is not a number reads as 0: such a page is never shown.
  if (n >= 1) {
    for (size_t i = 0; i < lines.size(); ++i) {
      CString key, value;
      unsigned bits = 0;
      ParseLine(lines[i], &key, &value, &bits);
      if (key.Compare(L"Page") == 0 && CoachingNumber(value) == n) {
        if (flags != nullptr) *flags = bits;
        return static_cast<int>(i);
      }
    }
  }
  if (flags != nullptr) *flags = 0;
  return -1;
}

// Describes the target now set in the frame. Exactly one of kCoachSingle and kCoachPair is set,
// and the others are added to it: trap A 3, trap B 0 and kind 2 give kCoachSingle and
// kCoachReport.
unsigned CCoachingScript::GetConditions() {
  const int trapA = m_frame.TrapA(), trapB = m_frame.TrapB(), kind = m_frame.TargetKind();
  const bool pair = trapA > 0 && trapB > 0;
  unsigned c = 0;
  if (!pair) c |= kCoachSingle;
  if (pair) c |= kCoachPair;
  if (pair && kind == 1) c |= kCoachSimultaneous;
  if (pair && m_frame.FirstTrapValue() <= 0) c |= kCoachNoFirstTrap;
  if (kind == 2) c |= kCoachReport;
  return c;
}

// Letters are alternatives, so one that holds is enough; with '!' none of them may hold. A line
// without letters applies under all conditions.
bool CCoachingScript::LineApplies(unsigned flags, unsigned conditions) {
  const unsigned bits = flags & kCoachLetterBits;
  if (bits == 0) return true;
  const bool any = (bits & conditions) != 0;
  return (flags & kCoachNot) != 0 ? !any : any;
}

bool CCoachingScript::PageApplies(unsigned flags, unsigned conditions) {
  const unsigned bits = flags & kCoachLetterBits;
  if (bits == 0) return true;
  // Stricter than for lines: '!' rules a page out only when all its letters hold. For a pair that
  // is no report, "[!DR]" lets a page be shown but leaves a line out.
  if ((flags & kCoachNot) != 0) return (bits & conditions) != bits;
  return (bits & conditions) != 0;
}

CString CCoachingScript::TrapChoiceText(const CString& name, bool trapA) {
  if (!name.IsEmpty()) return name;
  CString text;
  text.Format(L"Trap %d", trapA ? 1 : 2);
  return text;
}

CString CCoachingScript::ResourceFile(const CString& value) {
  // Joined without a separator, so the "Resources" value has to end in its own backslash. A drive
  // or root at the start of it makes the joined path absolute.
  const CString joined = resourcePath + value;
  return CoachingIsAbsolute(joined) ? joined : m_frame.InstallFilePath(joined);
}

void CCoachingScript::ShowPage(int n) {
  const int start = FindPage(n, nullptr);
  // Returns before Clear, so asking for a page that does not exist leaves the present one on the
  // side bar.
  if (start < 0) return;
  // Taken once, so all lines of the page are judged by the same conditions.
  const unsigned c = GetConditions();
  m_sideBar.Clear();
  for (size_t i = static_cast<size_t>(start) + 1; i < lines.size(); ++i) {
    CString key, value;
    unsigned flags = 0;
    ParseLine(lines[i], &key, &value, &flags);
    // The next "Page" line ends this page, whatever conditions it carries.
    if (key.Compare(L"Page") == 0) break;
    if (LineApplies(flags, c)) ActOnLine(key, value);
  }
  m_sideBar.FinishPage();
  currentPage = n;
}

void CCoachingScript::ActOnLine(const CString& key, const CString& value) {
  if (key.Compare(L"Title") == 0) {
    m_sideBar.AddTitle(value);
  } else if (key.Compare(L"Text") == 0) {
    m_sideBar.AddText(value);
  } else if (key.Compare(L"Graphic") == 0) {
    m_sideBar.AddPicture(ResourceFile(value));
  } else if (key.Compare(L"PlaySound") == 0) {
    // Paints what the page has added so far, which would otherwise appear only after the sound.
    m_sideBar.RepaintNow();
    PlayMedia(ResourceFile(value));
  } else if (key.Compare(L"PreviewButton") == 0) {
    m_sideBar.AddPreviewButton(value.IsEmpty() ? 100 : CoachingNumber(value));
  } else if (key.Compare(L"NextButton") == 0) {
    // Bit 1 of pageFlags is set by "SelectFirstTarget", so the argument is false when that line
    // ran earlier on the page. GoToPage clears the bit; ShowPage alone does not.
    m_sideBar.AddNextButton((pageFlags & 1) == 0);
  } else if (key.Compare(L"RestartButton") == 0) {
    m_sideBar.AddRestartButton();
  } else if (key.Compare(L"ReleaseButton") == 0) {
    m_sideBar.AddReleaseButton(value);
  } else if (key.Compare(L"Button") == 0) {
    m_sideBar.AddButton(value, -1);
  } else if (key.Compare(L"TargetSlider") == 0) {
    m_sideBar.AddSlider();
  } else if (key.Compare(L"SelectFirstTarget") == 0) {
    const int trapA = m_frame.TrapA(), trapB = m_frame.TrapB();
    m_sideBar.AddTrapChoices(TrapChoiceText(m_frame.TrapName(trapA), true),
                             TrapChoiceText(m_frame.TrapName(trapB), false));
    pageFlags |= 1;
  } else if (key.Compare(L"CheckKillPoint") == 0) {
    // OnSlider writes the position through this pointer. The record is chosen when the line runs,
    // so a "NextTarget" meant to affect it has to stand above it. With both check lines on a page,
    // the later one gets the positions.
    recordTarget = trapPoints[trapIndex != 0 ? 1 : 0].kill;
    m_sideBar.AddCheckKillButton();
  } else if (key.Compare(L"CheckHoldPoint") == 0) {
    recordTarget = trapPoints[trapIndex != 0 ? 1 : 0].hold;
    m_sideBar.AddCheckHoldButton();
  } else if (key.Compare(L"NextTarget") == 0) {
    // Switches between trap A and trap B and leaves firstTrap as it was.
    SelectTrap(1 - (trapIndex != 0 ? 1 : 0), false);
  } else if (key.Compare(L"SetHoldKillPoints") == 0) {
    SetHoldKillPoints();
  } else if (key.Compare(L"WaitForShots") == 0) {
    // From here the next TakeHold takes a new hold.
    holding = false;
  }
  // "ShowViewPoint" and unknown keys (an indented '#' line among them) do nothing.
}

int CCoachingScript::GoToPage(int n) {
  const unsigned c = GetConditions();
  pageFlags = 0;
  for (;;) {
    unsigned flags = 0;
    // Pages that do not apply are passed over by counting up, and a gap in the numbers ends the
    // search: with pages 1, 2 and 4, a page 2 that does not apply leads to 3, which is missing,
    // and the side bar stays as it is.
    if (FindPage(n, &flags) < 0) return 0;
    if (PageApplies(flags, c)) break;
    // Stops before ++n would overflow.
    if (n == INT_MAX) return 0;
    ++n;
  }
  ShowPage(n);
  if (m_frame.HasProjectorWindow()) m_frame.ProjectorBlankScreenOff();
  m_frame.LeaveStopMotion();
  return 0;
}

void CCoachingScript::Restart() {
  firstTrap = m_frame.TrapA();
  preparing = false;
  // A hold taken on the last target ends with it: else every later target stayed held until a
  // page with "WaitForShots" came.
  holding = false;
  GoToPage(1);
}

// Acts once per hold: repeated calls return at once until "WaitForShots" or Restart clears
// holding. A new hold starts on trap A.
void CCoachingScript::TakeHold() {
  if (holding) return;
  trapIndex = 0;
  m_frame.SetStopMotionTrap(m_frame.TrapA());
  holding = true;
  m_frame.PostCoachingCode(kCoachTakeHold, 0);
}

void CCoachingScript::SelectTrap(int index, bool setFirst) {
  TakeHold();
  // Set after TakeHold, which puts trapIndex back to 0 when it takes a new hold.
  trapIndex = index != 0 ? 1 : 0;
  const int trap = trapIndex != 0 ? m_frame.TrapB() : m_frame.TrapA();
  m_frame.SetStopMotionTrap(trap);
  // Decides which trap SetHoldKillPoints marks first.
  if (setFirst) firstTrap = trap;
  m_frame.PostCoachingCode(kCoachSelectTrap, 0);
}

void CCoachingScript::OnSlider(int position) {
  TakeHold();
  m_frame.SetStopMotionSliders(position);
  // Read after the sliders are set, so the record gets the new position. Nothing is recorded until
  // a check line has chosen a target.
  if (recordTarget != nullptr) m_frame.GetStopMotionPosition(recordTarget, trapIndex);
}

void CCoachingScript::SetHoldKillPoints() {
  if (!m_frame.HasProjectorViews()) return;
  const int trapA = m_frame.TrapA(), trapB = m_frame.TrapB();
  m_frame.ResetTrack();
  // Each trap's marks come from its own record (0 trap A, 1 trap B), whichever is shot first.
  const int first = firstTrap;
  // With trap A 3, trap B 5 and firstTrap 5, trap 5 gets record 1 and then trap 3 gets record 0.
  const int firstRecord = trapB > 0 && first == trapB ? 1 : 0;
  m_frame.AddHoldPoint(first, trapPoints[firstRecord].hold);
  m_frame.AddKillPoint(first, trapPoints[firstRecord].kill);
  if (trapB > 0) {
    const int other = first == trapB ? trapA : trapB;
    const TrapPoints& points = trapPoints[1 - firstRecord];
    // The second trap gets a hold point only for kind 2; otherwise just its kill point is marked.
    if (m_frame.TargetKind() == 2) m_frame.AddHoldPoint(other, points.hold);
    m_frame.AddKillPoint(other, points.kill);
  }
  m_frame.SetScoreCounts(m_frame.CurrentTarget(), 1);
  m_frame.RedrawProjectors(true);
}

void CCoachingScript::Preview(int speed) {
  // Holds the target first, so kCoachTakeHold is posted ahead of the preview code.
  TakeHold();
  m_frame.PostCoachingCode(kCoachPreview, speed);
}

void CCoachingScript::StartRelease() {
  preparing = true;
  m_frame.PostCoachingCode(kCoachStartRelease, 0);
}

void CCoachingScript::Release() { m_frame.PostCoachingCode(kCoachRelease, 0); }

// Compares with the trap that trapIndex selects, asking the frame each time, so it follows a
// change of traps.
bool CCoachingScript::IsCurrentTrap(int trap) { return trap == (trapIndex != 0 ? m_frame.TrapB() : m_frame.TrapA()); }

void CCoachingScript::PlayMedia(const CString& file) { m_media.PlayMedia(file); }
