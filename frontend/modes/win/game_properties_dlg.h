// GamePropertiesDialog: the game point's page of the course designer's side bar (template 339,
// section "GamePropertiesDialog"), a modeless child of the side bar that edits the game point in
// place: its kind (1138, with the kind's first picture in 1712), its flight points (1651) with x,
// y and height, the start delay of a point without a flight, each point's time and velocity, and
// "+" and "-" for adding and removing points. The hint 1769 is shown in red.
//
//   GamePropertiesDialog page;
//   page.Create(sideBar, &game);                 // game: the designer's GameObjectEditing
//   ... WM_USER+10 (item, point or text), WM_USER+11 (item) from the designer's object
#pragma once
#include <windows.h>

#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "modes/game_object_editing.h"
#include "platform/win/dialog_impl.h"

enum GamePropertiesControls {
  IDD_GAME_PROPERTIES = 339,
  IDC_GAME_TIME = 1010,
  IDC_GAME_KIND = 1138,
  IDC_GAME_DELAY = 1182,
  IDC_GAME_X = 1378,
  IDC_GAME_Y = 1379,
  IDC_GAME_HEIGHT = 1585,
  IDC_GAME_VELOCITY = 1589,
  IDC_GAME_POINTS = 1651,
  IDC_GAME_PICTURE = 1712,
  IDC_GAME_ADD_POINT = 1759,
  IDC_GAME_DELAY_LABEL = 1760,
  IDC_GAME_REMOVE_POINT = 1761,
  IDC_GAME_VELOCITY_LABEL = 1762,
  IDC_GAME_TIME_LABEL = 1763,
  IDC_GAME_DELAY_UNIT = 1764,
  IDC_GAME_VELOCITY_UNIT = 1766,
  IDC_GAME_TIME_UNIT = 1767,
  IDC_GAME_HINT = 1769,
};

class GamePropertiesDialog : public CDialogImpl<GamePropertiesDialog> {
 public:
  enum { IDD = IDD_GAME_PROPERTIES };
  static constexpr UINT kSelectOrGreyMessage = WM_USER + 10;  // wParam item; lParam point or text
  static constexpr UINT kNormalColourMessage = WM_USER + 11;  // wParam item
  static constexpr COLORREF kGrey = 0x6E6E6E;
  static constexpr COLORREF kHintColour = 255;  // red

  // The page over the game point (which outlives it); null when it cannot be made.
  HWND Create(HWND parent, GameObjectEditing* game);
  // The picture file the kind's picture was last loaded from.
  const CString& PicturePath() const { return m_picturePath; }

  BEGIN_MSG_MAP(GamePropertiesDialog)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(kSelectOrGreyMessage, OnSelectOrGrey)
    MESSAGE_HANDLER(kNormalColourMessage, OnNormalColour)
    COMMAND_HANDLER(IDC_GAME_KIND, CBN_SELCHANGE, OnKindChosen)
    COMMAND_HANDLER(IDC_GAME_POINTS, LBN_SELCHANGE, OnPointChosen)
    COMMAND_HANDLER(IDC_GAME_DELAY, EN_CHANGE, OnDelayChanged)
    COMMAND_HANDLER(IDC_GAME_TIME, EN_CHANGE, OnTimeChanged)
    COMMAND_HANDLER(IDC_GAME_VELOCITY, EN_CHANGE, OnVelocityChanged)
    COMMAND_ID_HANDLER(IDC_GAME_ADD_POINT, OnAddPoint)
    COMMAND_ID_HANDLER(IDC_GAME_REMOVE_POINT, OnRemovePoint)
  END_MSG_MAP()

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&);
  LRESULT OnSelectOrGrey(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
  LRESULT OnNormalColour(UINT, WPARAM wParam, LPARAM, BOOL&);
  LRESULT OnKindChosen(WORD, WORD, HWND, BOOL&);
  LRESULT OnPointChosen(WORD, WORD, HWND, BOOL&);
  LRESULT OnDelayChanged(WORD, WORD, HWND, BOOL&);
  LRESULT OnTimeChanged(WORD, WORD, HWND, BOOL&);
  LRESULT OnVelocityChanged(WORD, WORD, HWND, BOOL&);
  LRESULT OnAddPoint(WORD, WORD, HWND, BOOL&);
  LRESULT OnRemovePoint(WORD, WORD, HWND, BOOL&);

  void RefreshPoints();
  void ShowPoint(int index);
  void SelectPoint(int index);
  int SelectedPoint() const;
  void LoadKindPicture(const CString& image, int frames);
  void SetItemColour(int id, COLORREF colour);
  void RefreshPreview();

  GameObjectEditing* m_game = nullptr;
  CMessageSection m_section;
  CDialogHelper m_helper;
  CString m_picturePath;
  bool m_showing = false;  // the page writes its own fields: their change notes are not edits
};
