// CMultiShooterTrainingDlg (template 276, section "MultiShooterTraining"): up to six shooters, each
// with his stand, yardage and training plan, signed in with his password when access control is
// on and checked for credit when the venue charges by the round. The rules are TrainingSetup's;
// this is the window. The frame takes the built training with TakeTraining after OK.
//
//   CMultiShooterTrainingDlg dlg(app, random, frame);
//   if (dlg.CountPlans() == 0) ...;                      // the frame says so and does not open it
//   if (dlg.DoModal(owner) == 1) dlg.TakeTraining(frameTraining);
#pragma once
#include <windows.h>

#include <memory>

#include "data/exercise_plan.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "sessions/training_setup.h"

class CAppData;
class CUserDetails;
class EngineIdSource;
class ExerciseEditorDialogs;
class MultiShooterTraining;
class RandomSource;
class ResultsOutputs;

enum MultiShooterTrainingControls : int {
  IDD_MULTI_SHOOTER_TRAINING = 276,
  IDC_TRAINING_PRESENT = 1415,       // 1415 .. 1420
  IDC_TRAINING_SHOOTER = 1138,       // 1138 .. 1143
  IDC_TRAINING_STAND = 1002,         // 1002 .. 1007
  IDC_TRAINING_PLAN = 1324,          // 1324 .. 1329
  IDC_TRAINING_GUIDANCE = 1504,      // 1504 .. 1509
  IDC_TRAINING_PASSWORD = 1539,      // 1539 .. 1544
  IDC_TRAINING_LOGIN = 1532,         // 1532 .. 1537
  IDC_TRAINING_AD_HOC_FIRST = 1001,  // row 0; rows 1 .. 5 are 1008 .. 1012
  IDC_TRAINING_AD_HOC_REST = 1008,
  IDC_TRAINING_LAYOUT_TYPE = 1354,
  IDC_TRAINING_ROUNDS = 1355,
  IDC_TRAINING_PASSWORD_HEADING = 1317,
  IDC_TRAINING_STAND_HEADING = 1320,
  IDC_TRAINING_YARDAGE_HEADING = 1321,
  IDC_TRAINING_PLAN_HEADING = 1547,
  IDC_TRAINING_WRONG_PASSWORD = 1545,
  IDC_TRAINING_CREDIT_NOTICE = 1551,
  IDC_TRAINING_CREDITS = 1552,
};
// The yardage lists are not in one run of ids.
constexpr int kTrainingYardageIds[training_setup::kRows] = {1538, 1332, 1337, 1342, 1347, 1352};

// What the training dialog needs of the main frame.
class TrainingDialogFrame {
 public:
  virtual ~TrainingDialogFrame() = default;
  // The frame's shooter preselects row 0; may be null.
  virtual CUserDetails* CurrentShooter() = 0;
  // The engine's object list: the training's stand markers and the trap layout dialog's.
  virtual EngineIdSource& EngineObjects() = 0;
  // The trap exercise editor's own dialogs, for an ad-hoc plan.
  virtual ExerciseEditorDialogs& EditorDialogs() = 0;
  // The credits dialog's printer.
  virtual ResultsOutputs& CreditOutputs() = 0;
};

// The access file behind the rows' rules.
class UserAccessTrainingAccess : public TrainingAccess {
 public:
  explicit UserAccessTrainingAccess(CAppData& app) : m_app(app) {}
  bool AccessControlOn() override;
  bool ChargesByRound() override;
  int CheckPassword(const CUserDetails& user, const CString& password) override;
  int CreditCounter(const CUserDetails& user) override;

 private:
  CAppData& m_app;
};

class CMultiShooterTrainingDlg : public CDialogImpl<CMultiShooterTrainingDlg> {
 public:
  enum { IDD = IDD_MULTI_SHOOTER_TRAINING };
  CMultiShooterTrainingDlg(CAppData& app, RandomSource& random, TrainingDialogFrame& frame);
  ~CMultiShooterTrainingDlg() override;
  CMultiShooterTrainingDlg(const CMultiShooterTrainingDlg&) = delete;
  CMultiShooterTrainingDlg& operator=(const CMultiShooterTrainingDlg&) = delete;

  // The plans on offer, the data folder scanned when none are listed yet.
  int CountPlans();
  // The built training's entries appended to target with its layout type and rounds; the number.
  int TakeTraining(MultiShooterTraining& target);
  const TrainingSetup& Setup() const { return m_setup; }

  BEGIN_MSG_MAP(CMultiShooterTrainingDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_CTLCOLORSTATIC, OnCtlColorStatic)
    COMMAND_ID_HANDLER(IDOK, OnOK)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
    COMMAND_ID_HANDLER(IDC_TRAINING_CREDITS, OnCredits)
    COMMAND_HANDLER(IDC_TRAINING_LAYOUT_TYPE, CBN_SELCHANGE, OnListChanged)
    COMMAND_HANDLER(IDC_TRAINING_ROUNDS, CBN_SELCHANGE, OnListChanged)
    COMMAND_RANGE_CODE_HANDLER(IDC_TRAINING_STAND, IDC_TRAINING_STAND + 5, CBN_SELCHANGE, OnListChanged)
    COMMAND_RANGE_CODE_HANDLER(IDC_TRAINING_PLAN, IDC_TRAINING_PLAN + 5, CBN_SELCHANGE, OnListChanged)
    COMMAND_RANGE_CODE_HANDLER(IDC_TRAINING_SHOOTER, IDC_TRAINING_SHOOTER + 5, CBN_SELCHANGE, OnShooterChanged)
    COMMAND_RANGE_CODE_HANDLER(IDC_TRAINING_PASSWORD, IDC_TRAINING_PASSWORD + 5, EN_CHANGE, OnPasswordChanged)
    COMMAND_RANGE_HANDLER(IDC_TRAINING_PRESENT, IDC_TRAINING_PRESENT + 5, OnPresent)
    COMMAND_RANGE_HANDLER(IDC_TRAINING_GUIDANCE, IDC_TRAINING_GUIDANCE + 5, OnPlanInfo)
    COMMAND_RANGE_HANDLER(IDC_TRAINING_LOGIN, IDC_TRAINING_LOGIN + 5, OnLogin)
    COMMAND_ID_HANDLER(IDC_TRAINING_AD_HOC_FIRST, OnEditPlan)
    COMMAND_RANGE_HANDLER(IDC_TRAINING_AD_HOC_REST, IDC_TRAINING_AD_HOC_REST + 4, OnEditPlan)
  END_MSG_MAP()

 private:
  CAppData& m_app;
  RandomSource& m_random;
  TrainingDialogFrame& m_frame;
  UserAccessTrainingAccess m_access;
  TrainingSetup m_setup;
  CMessageSection m_texts;
  CDialogHelper m_helper;
  ExercisePlanList m_plans;
  std::unique_ptr<MultiShooterTraining> m_training;  // built on OK, until TakeTraining
  bool m_plansScanned = false;

  CString Text(unsigned n) { return CString(m_texts.GetText(n)); }
  static int AdHocId(int row) { return row == 0 ? IDC_TRAINING_AD_HOC_FIRST : IDC_TRAINING_AD_HOC_REST + row - 1; }
  // Reads the lists into the rows.
  void ReadRows();
  void SetRowState(int row);
  int UpdateState();
  void MarkSignedIn(int row);
  void ShowSignedInHeadings(bool shown);

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCtlColorStatic(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnOK(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
  LRESULT OnCredits(WORD, WORD, HWND, BOOL&);
  LRESULT OnListChanged(WORD, WORD, HWND, BOOL&);
  LRESULT OnShooterChanged(WORD, WORD id, HWND, BOOL&);
  LRESULT OnPasswordChanged(WORD, WORD, HWND, BOOL&);
  LRESULT OnPresent(WORD, WORD, HWND, BOOL&);
  LRESULT OnPlanInfo(WORD, WORD id, HWND, BOOL&);
  LRESULT OnLogin(WORD, WORD id, HWND, BOOL&);
  LRESULT OnEditPlan(WORD, WORD id, HWND, BOOL&);
};
