/*
 * Moves the training setup between the window's controls and the rows of m_setup, whose rules
 * decide what each row may do. Changes in the lists and check boxes end in UpdateState, which
 * reads the controls into the rows, shows each row as the rules answer and settles the credit
 * notice and OK. List entries carry the addresses of users and plans as item data, so those
 * objects must live as long as the entries. OK builds a local training that reaches m_training
 * only on success, and the caller then collects it with TakeTraining.
 */
#include "sessions/win/multi_shooter_training_dlg.h"

#include <utility>

#include "data/multi_shooter_training.h"
#include "data/user_access_file.h"
#include "data/user_details.h"
#include "data/win/exercise_editor_dlgs.h"
#include "foundation/app_data.h"
#include "foundation/win/show_help.h"
#include "platform/ui_seam.h"
#include "sessions/win/squad_credits_dlg.h"

namespace {

namespace ts = training_setup;

constexpr COLORREF kWrongPasswordColour = RGB(192, 0, 0);

// Callers keep the result in a local declared before the access file, because the file is handed
// its address.
AccessShooter TrainingAccessShooter(const CUserDetails& user) { return AccessShooter{user.UserID, user.name}; }

}  // namespace

// Any access mode other than 0 counts as on.
bool UserAccessTrainingAccess::AccessControlOn() { return UserAccessFile(m_app, nullptr).GetAccessMode() != 0; }

// Needs both the file's second flag and the kChargeByRound bit of the payment options; with the
// flag off the options are not read.
bool UserAccessTrainingAccess::ChargesByRound() {
  UserAccessFile access(m_app, nullptr);
  return access.IsSecondFlagOn() && (access.GetPaymentOptions() & ts::kChargeByRound) != 0;
}

int UserAccessTrainingAccess::CheckPassword(const CUserDetails& user, const CString& password) {
  const AccessShooter shooter = TrainingAccessShooter(user);
  UserAccessFile access(m_app, &shooter);
  return access.CheckPassword(password);
}

// A user whose level cannot be loaded counts as having 0 credits, so the rules see an empty
// account and no separate failure.
int UserAccessTrainingAccess::CreditCounter(const CUserDetails& user) {
  const AccessShooter shooter = TrainingAccessShooter(user);
  UserAccessFile access(m_app, nullptr);
  // The user must be set before his level is loaded, and the level loaded before the credits are
  // read.
  access.SetCurrentUser(&shooter);
  if (!access.LoadCurrentUserLevel()) return 0;
  return access.GetCredits();
}

// m_setup is constructed from m_access, so m_access must stay declared before it in the class.
CMultiShooterTrainingDlg::CMultiShooterTrainingDlg(CAppData& app, RandomSource& random, TrainingDialogFrame& frame)
    : m_app(app), m_random(random), m_frame(frame), m_access(app), m_setup(m_access), m_plans(app, random) {}

// The rows' ad-hoc plans go with the setup; the plans with their list.
CMultiShooterTrainingDlg::~CMultiShooterTrainingDlg() = default;

// An empty result is remembered in m_plansScanned, so the call before the dialog opens and the one
// in OnInitDialog scan the folder once between them.
int CMultiShooterTrainingDlg::CountPlans() {
  if (m_plans.GetCount() == 0 && !m_plansScanned) {
    m_plans.Scan(-1, nullptr);
    m_plansScanned = true;
  }
  return m_plans.GetCount();
}

// Hands the training over once: without a successful OK, or on a second call, it returns 0 and
// leaves target alone.
int CMultiShooterTrainingDlg::TakeTraining(MultiShooterTraining& target) {
  if (!m_training) return 0;
  const int moved = MoveTrainingEntries(*m_training, target);
  m_training.reset();
  return moved;
}

LRESULT CMultiShooterTrainingDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_helper.Attach(m_hWnd);
  m_texts.LoadSubSection(RootMessageSection, L"MultiShooterTraining");
  m_texts.SetDialogTexts(m_hWnd);
  m_helper.SetCaption(Text(ts::kCaption));
  ::SetWindowTextW(m_hWnd, Text(ts::kCaption));
  // The item data is the type itself, 0 to 2, so ReadRows does not depend on the order of the
  // list.
  for (int type = 0; type < 3; ++type)
    m_helper.AddComboItem(IDC_TRAINING_LAYOUT_TYPE, Text(ts::kFirstLayoutType + type), type);
  m_helper.SelectComboByData(IDC_TRAINING_LAYOUT_TYPE, 0);
  // The step equals the first value, so the entries are the multiples of kFirstRounds up to
  // kLastRounds.
  for (int rounds = ts::kFirstRounds; rounds <= ts::kLastRounds; rounds += ts::kFirstRounds) {
    m_texts.SetIntItem(1, rounds);
    m_helper.AddComboItem(IDC_TRAINING_ROUNDS, m_texts.GetTextWithItems(ts::kRoundsEntry), rounds);
  }
  m_helper.SelectComboByData(IDC_TRAINING_ROUNDS, ts::kDefaultRounds);
  // The plans must be listed before Open is handed the first one and before the rows' plan lists
  // are filled.
  CountPlans();

  CUserDetailsArray& users = Users(m_app);
  UserPointers listed;
  for (int i = 0; i < users.GetCount(); ++i) listed.push_back(users.Get(i));
  m_setup.Open(listed, m_frame.CurrentShooter(), m_plans.Get(0));
  // Each row's lists are filled before the selection is set, because SelectComboByData finds an
  // entry by its item data.
  for (int r = 0; r < ts::kRows; ++r) {
    const TrainingRow& row = m_setup.Row(r);
    for (int yards = ts::kFirstYardage; yards <= ts::kLastYardage; ++yards) {
      m_texts.SetIntItem(1, yards);
      m_helper.AddComboItem(kTrainingYardageIds[r], m_texts.GetTextWithItems(ts::kYardageEntry), yards);
    }
    m_helper.SelectComboByData(kTrainingYardageIds[r], row.yardage);
    // The user's address is the item data, so two users of the same name stay distinct and
    // ReadRows gets the pointer straight back.
    for (CUserDetails* user : listed)
      m_helper.AddComboItem(IDC_TRAINING_SHOOTER + r, user->name, reinterpret_cast<LPARAM>(user));
    m_helper.SelectComboByData(IDC_TRAINING_SHOOTER + r, reinterpret_cast<LPARAM>(row.user));
    for (int n = 1; n <= ts::kStartExercises; ++n) {
      m_texts.SetIntItem(1, n);
      m_helper.AddComboItem(IDC_TRAINING_STAND + r, m_texts.GetTextWithItems(ts::kStartExerciseEntry), n);
    }
    m_helper.SelectComboByData(IDC_TRAINING_STAND + r, row.startExercise);
    for (int i = 0; i < m_plans.GetCount(); ++i)
      m_helper.AddComboItem(IDC_TRAINING_PLAN + r, m_plans.Get(i)->Name, reinterpret_cast<LPARAM>(m_plans.Get(i)));
    m_helper.SelectComboByData(IDC_TRAINING_PLAN + r, reinterpret_cast<LPARAM>(row.plan));
  }
  // With access control on nobody has signed in yet, so the password heading comes first in place
  // of the stand, yardage and plan headings.
  ShowSignedInHeadings(!m_setup.AccessControlOn());
  ::CheckDlgButton(m_hWnd, IDC_TRAINING_PRESENT, BST_CHECKED);
  m_helper.ShowItem(IDC_TRAINING_WRONG_PASSWORD, SW_HIDE);
  // Reads the controls back into the rows, so it has to follow the filling of the lists and the
  // tick that marks row 0 present.
  UpdateState();
  CenterWindow(GetParent());
  return 1;
}

// The two sets of headings exclude each other and serve all rows together, so one row signing in
// switches them for the whole window.
void CMultiShooterTrainingDlg::ShowSignedInHeadings(bool shown) {
  for (int id : {IDC_TRAINING_STAND_HEADING, IDC_TRAINING_YARDAGE_HEADING, IDC_TRAINING_PLAN_HEADING})
    m_helper.ShowItem(id, shown ? SW_SHOW : SW_HIDE);
  m_helper.ShowItem(IDC_TRAINING_PASSWORD_HEADING, shown ? SW_HIDE : SW_SHOW);
}

// Overwrites the rows with what the window shows. signedIn and adHoc have no control to read and
// keep their values.
void CMultiShooterTrainingDlg::ReadRows() {
  m_setup.trapLayoutType = static_cast<int>(m_helper.GetComboSelData(IDC_TRAINING_LAYOUT_TYPE));
  m_setup.roundsPerChange = static_cast<int>(m_helper.GetComboSelData(IDC_TRAINING_ROUNDS));
  for (int r = 0; r < ts::kRows; ++r) {
    TrainingRow& row = m_setup.Row(r);
    // The boxes have consecutive ids: row 3 is 1415 + 3 = 1418.
    row.present = ::IsDlgButtonChecked(m_hWnd, IDC_TRAINING_PRESENT + r) == BST_CHECKED;
    row.user = reinterpret_cast<CUserDetails*>(m_helper.GetComboSelData(IDC_TRAINING_SHOOTER + r));
    row.startExercise = static_cast<int>(m_helper.GetComboSelData(IDC_TRAINING_STAND + r));
    row.yardage = static_cast<int>(m_helper.GetComboSelData(kTrainingYardageIds[r]));
    row.plan = reinterpret_cast<ExercisePlan*>(m_helper.GetComboSelData(IDC_TRAINING_PLAN + r));
  }
}

// Shows and enables one row's controls as m_setup answers; the shooter list stays visible in each
// case and is only enabled or disabled.
void CMultiShooterTrainingDlg::SetRowState(int r) {
  const RowControls c = m_setup.RowState(r);
  m_helper.ShowItem(IDC_TRAINING_SHOOTER + r, SW_SHOW);
  m_helper.EnableItem(IDC_TRAINING_SHOOTER + r, c.shooterEnabled);
  for (int id :
       {IDC_TRAINING_STAND + r, kTrainingYardageIds[r], IDC_TRAINING_PLAN + r, IDC_TRAINING_GUIDANCE + r, AdHocId(r)}) {
    m_helper.ShowItem(id, c.setupShown ? SW_SHOW : SW_HIDE);
    m_helper.EnableItem(id, c.setupEnabled);
  }
  // These two have rules of their own and must follow the loop, which has just given them the
  // common state.
  m_helper.EnableItem(kTrainingYardageIds[r], c.yardageEnabled);
  m_helper.EnableItem(IDC_TRAINING_GUIDANCE + r, c.guidanceEnabled);
  for (int id : {IDC_TRAINING_PASSWORD + r, IDC_TRAINING_LOGIN + r}) {
    m_helper.ShowItem(id, c.loginShown ? SW_SHOW : SW_HIDE);
    m_helper.EnableItem(id, c.loginEnabled);
  }
}

// Returns the setup's result: below 0 means short of credit, and OnOK goes on only with a result
// above 0. The rows are read first because RowState and Update judge what is in them.
int CMultiShooterTrainingDlg::UpdateState() {
  ReadRows();
  for (int r = 0; r < ts::kRows; ++r) SetRowState(r);
  const SetupState state = m_setup.Update();
  const bool shortOfCredit = state.result < 0;
  if (shortOfCredit) {
    // Both items must be set before the notice text is composed from them.
    m_texts.SetStringItem(1, JoinShortOfCredit(state));
    m_texts.SetIntItem(2, state.charge);
    ::SetDlgItemTextW(m_hWnd, IDC_TRAINING_CREDIT_NOTICE, m_texts.GetTextWithItems(ts::kCreditNotice));
  }
  m_helper.ShowItem(IDC_TRAINING_CREDIT_NOTICE, shortOfCredit ? SW_SHOW : SW_HIDE);
  m_helper.ShowItem(IDC_TRAINING_CREDITS, shortOfCredit ? SW_SHOW : SW_HIDE);
  m_helper.EnableItem(IDC_TRAINING_CREDITS, shortOfCredit);
  m_helper.EnableItem(IDOK, state.okEnabled);
  return state.result;
}

// Leaves the row's own controls alone; OnLogin refreshes them with UpdateState once its rows are
// marked.
void CMultiShooterTrainingDlg::MarkSignedIn(int r) {
  m_setup.Row(r).signedIn = true;
  m_helper.ShowItem(IDC_TRAINING_WRONG_PASSWORD, SW_HIDE);
  ShowSignedInHeadings(true);
}

// Colours the wrong password notice alone; for other static controls handled goes back FALSE, so
// the default drawing applies.
LRESULT CMultiShooterTrainingDlg::OnCtlColorStatic(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  if (reinterpret_cast<HWND>(lParam) != ::GetDlgItem(m_hWnd, IDC_TRAINING_WRONG_PASSWORD)) {
    handled = FALSE;
    return 0;
  }
  HDC dc = reinterpret_cast<HDC>(wParam);
  ::SetTextColor(dc, kWrongPasswordColour);
  ::SetBkMode(dc, TRANSPARENT);
  // A system colour brush belongs to Windows and must not be deleted, so nothing has to be freed
  // after painting.
  return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT CMultiShooterTrainingDlg::OnListChanged(WORD, WORD, HWND, BOOL&) {
  UpdateState();
  return 0;
}

LRESULT CMultiShooterTrainingDlg::OnPresent(WORD, WORD, HWND, BOOL&) {
  UpdateState();
  return 0;
}

LRESULT CMultiShooterTrainingDlg::OnShooterChanged(WORD, WORD id, HWND, BOOL&) {
  // Ids run with the rows: 1141 is row 1141 - 1138 = 3.
  const int r = id - IDC_TRAINING_SHOOTER;
  auto* user = reinterpret_cast<CUserDetails*>(m_helper.GetComboSelData(id));
  // The rules get the new user before UpdateState stores it in the row; when they say so, the
  // password typed so far is cleared.
  if (m_setup.ShooterChanged(r, user)) ::SetDlgItemTextW(m_hWnd, IDC_TRAINING_PASSWORD + r, L"");
  // The row's yardage goes into the list before UpdateState, or ReadRows would copy the list's old
  // value back over it.
  m_helper.SelectComboByData(kTrainingYardageIds[r], m_setup.Row(r).yardage);
  UpdateState();
  return 0;
}

// A new attempt hides the notice of the last one. The password is not part of the row, so no
// UpdateState is needed.
LRESULT CMultiShooterTrainingDlg::OnPasswordChanged(WORD, WORD, HWND, BOOL&) {
  m_helper.ShowItem(IDC_TRAINING_WRONG_PASSWORD, SW_HIDE);
  return 0;
}

LRESULT CMultiShooterTrainingDlg::OnLogin(WORD, WORD id, HWND, BOOL&) {
  const int r = id - IDC_TRAINING_LOGIN;
  // Login must judge the shooter now selected, so the rows are read first; the tick set below
  // reaches the row with UpdateState at the end.
  ReadRows();
  const CString password = m_helper.GetItemText(IDC_TRAINING_PASSWORD + r);
  ::CheckDlgButton(m_hWnd, IDC_TRAINING_PRESENT + r, BST_CHECKED);
  const int result = m_setup.Login(r, password);
  if (result == ts::kWrongPassword) {
    ::SetFocus(::GetDlgItem(m_hWnd, IDC_TRAINING_PASSWORD + r));
    m_helper.ShowItem(IDC_TRAINING_WRONG_PASSWORD, SW_SHOW);
  } else {
    // After kEveryRowSignedIn each row the setup holds as signed in is marked; otherwise only row
    // r, and only if its signedIn is set.
    for (int other = 0; other < ts::kRows; ++other)
      if (m_setup.Row(other).signedIn && (other == r || result == ts::kEveryRowSignedIn)) MarkSignedIn(other);
  }
  UpdateState();
  return 0;
}

// The button's offset picks the plan list of the same row: 1506 - 1504 = 2 reads list 1324 + 2 =
// 1326.
LRESULT CMultiShooterTrainingDlg::OnPlanInfo(WORD, WORD id, HWND, BOOL&) {
  const auto* plan =
      reinterpret_cast<ExercisePlan*>(m_helper.GetComboSelData(IDC_TRAINING_PLAN + id - IDC_TRAINING_GUIDANCE));
  if (plan == nullptr) return 0;
  CString text;
  // A plan with an e-mail address gets a line for it and a blank line before the guidance.
  if (!plan->Email.IsEmpty()) {
    m_texts.SetStringItem(1, plan->Email);
    text = m_texts.GetTextWithItems(ts::kGuidanceEmail);
    text += L"\r\n\r\n";
  }
  text += plan->Guidance;
  vk::ui::ShowMessageBoxW(m_hWnd, text, plan->Name, MB_ICONINFORMATION | MB_OK);
  return 0;
}

LRESULT CMultiShooterTrainingDlg::OnEditPlan(WORD, WORD id, HWND, BOOL&) {
  // Row 0's button has an id apart from the others: 1001 is row 0, and 1010 is row 1010 - 1008 + 1
  // = 3.
  const int r = id == IDC_TRAINING_AD_HOC_FIRST ? 0 : id - IDC_TRAINING_AD_HOC_REST + 1;
  TrainingRow& row = m_setup.Row(r);
  // Owns a new plan until the editor is accepted. A row that already has an ad-hoc plan edits that
  // one in place and leaves this null.
  std::unique_ptr<ExercisePlan> made;
  ExercisePlan* plan = row.adHoc.get();
  if (plan == nullptr) {
    made = std::make_unique<ExercisePlan>(m_app, m_random, exercise::kTrapPlan);
    made->Name = L"_AdHoc_";
    made->adHoc = 1;
    plan = made.get();
  }
  CEditTrapExercisesDlg editor(m_app, m_frame.EditorDialogs());
  if (editor.RunForPlan(m_hWnd, *plan, &m_frame.EngineObjects()) != 1) return 0;  // a new plan goes with made
  if (plan->GetExerciseCount() > 0) {
    m_texts.SetStringItem(1, plan->GetExercise(0)->Name);
    plan->Name = m_texts.GetTextWithItems(ts::kAdHocNamed);
  } else {
    plan->Name = Text(ts::kAdHocEmpty);
  }
  const int list = IDC_TRAINING_PLAN + r;
  const int count = static_cast<int>(::SendDlgItemMessageW(m_hWnd, list, CB_GETCOUNT, 0, 0));
  // The old entry shows the former name, so it is removed by the plan's address and added again
  // below. Counting down keeps the indices still to be visited valid after a deletion.
  for (int i = count - 1; i >= 0; --i)
    if (m_helper.GetComboItemData(list, i, 0) == reinterpret_cast<LPARAM>(plan))
      ::SendDlgItemMessageW(m_hWnd, list, CB_DELETESTRING, static_cast<WPARAM>(i), 0);
  // Moving the pointer does not move the plan, so the address in plan stays good for the item
  // data.
  if (made) row.adHoc = std::move(made);
  m_helper.AddComboItem(list, plan->Name, reinterpret_cast<LPARAM>(plan));
  m_helper.SelectComboByData(list, reinterpret_cast<LPARAM>(plan));
  UpdateState();
  // Must follow UpdateState, which sets this button from the rules and would undo it.
  m_helper.EnableItem(IDC_TRAINING_GUIDANCE + r, false);
  return 0;
}

LRESULT CMultiShooterTrainingDlg::OnCredits(WORD, WORD, HWND, BOOL&) {
  UserAccessFile access(m_app, nullptr);
  if (access.AskAdministratorPassword(nullptr) != 1) return 0;
  ReadRows();
  UserPointers shooters;  // not owned: the program's users
  // Only shooters of rows the rules call ready are offered for credits.
  for (int r = 0; r < ts::kRows; ++r)
    if (m_setup.RowState(r).ready && m_setup.Row(r).user != nullptr) shooters.push_back(m_setup.Row(r).user);
  CSquadCreditsDlg credits(m_app, m_frame.CreditOutputs());
  if (credits.DoModal(m_hWnd, &shooters) == 1) {
    // The credits may have changed, so the cache is reset before UpdateState asks for the counters
    // again.
    UserAccessFile::ResetCache();
    UpdateState();
  }
  return 0;
}

LRESULT CMultiShooterTrainingDlg::OnOK(WORD, WORD, HWND, BOOL&) {
  // The setup is judged afresh from the controls, and both a positive result and an enabled OK are
  // required.
  if (UpdateState() <= 0 || !::IsWindowEnabled(::GetDlgItem(m_hWnd, IDOK))) return 0;
  auto training = std::make_unique<MultiShooterTraining>(m_app, m_frame.EngineObjects());
  // Lets Build put the duplicate shooter question without knowing the window; only Yes returns
  // true.
  const auto confirm = [this](const CUserDetails& user) {
    m_texts.SetStringItem(1, user.name);
    return m_helper.ShowMessage(m_texts.GetTextWithItems(ts::kDuplicateShooter), MB_ICONQUESTION | MB_YESNO) == IDYES;
  };
  // Any other outcome keeps the dialog open and drops the local training, so m_training is never
  // left half built.
  if (m_setup.Build(*training, confirm) != TrainingSetup::kBuilt) return 0;
  m_training = std::move(training);
  EndDialog(1);
  return 0;
}

LRESULT CMultiShooterTrainingDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

LRESULT CMultiShooterTrainingDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"MultiShooterTraining");
  return 0;
}
