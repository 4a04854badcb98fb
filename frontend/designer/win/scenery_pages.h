// The side bar's pages of the scenery: StandPropertiesDialog (template 318, section
// "StandPropertiesDialog") and WallPropertiesDialog (template 321, section "LayoutDesign", with
// tool tips on its lettering size pictures). Each is a modeless child of the side bar made with
// its object; values still changing show grey (WM_USER+10 with the control and the text), black
// again once settled (WM_USER+11). A text edit records one undo step when it loses the focus
// after a change.
#pragma once
#include <windows.h>

#include "designer/designer_messages.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "platform/win/tooltip_dialog.h"

namespace designer {

class Stand;
class Wall;

enum SceneryPageControls {
  IDC_SCENERY_NAME = 1684,
  IDC_SCENERY_DRAW = 1444,
  IDC_SCENERY_TEXT = 1433,
  IDC_WALL_SMALL = 1681,
  IDC_WALL_MEDIUM = 1679,
  IDC_WALL_LARGE = 1680,
};
// The grey of a value still changing.
constexpr COLORREF kChangingValueColour = RGB(110, 110, 110);

// The rich edits' text colour, for all their text.
void SetRichEditColour(HWND dialog, int id, COLORREF colour);

class StandPropertiesDialog : public CDialogImpl<StandPropertiesDialog> {
 public:
  enum { IDD = kPaneStand };
  HWND Create(HWND parent, Stand* stand);

  BEGIN_MSG_MAP(StandPropertiesDialog)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_HANDLER(IDC_SCENERY_NAME, EN_CHANGE, OnNameChange)
    COMMAND_HANDLER(IDC_SCENERY_NAME, EN_KILLFOCUS, OnNameDone)
    COMMAND_HANDLER(IDC_SCENERY_DRAW, BN_CLICKED, OnDrawClicked)
    MESSAGE_HANDLER(kMsgValueChanging, OnValueChanging)
    MESSAGE_HANDLER(kMsgValueFinal, OnValueFinal)
  END_MSG_MAP()

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&);
  LRESULT OnNameChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnNameDone(WORD, WORD, HWND, BOOL&);
  LRESULT OnDrawClicked(WORD, WORD, HWND, BOOL&);
  LRESULT OnValueChanging(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
  LRESULT OnValueFinal(UINT, WPARAM wParam, LPARAM, BOOL&);

  Stand* m_stand = nullptr;
  CMessageSection m_texts;
};

class WallPropertiesDialog : public CDialogImpl<WallPropertiesDialog>, public CToolTipDialog<WallPropertiesDialog> {
 public:
  enum { IDD = kPaneWall };
  HWND Create(HWND parent, Wall* wall);
  // The values again, with the picture of the wall's lettering size highlighted.
  void FillValues();
  // The size code whose picture is highlighted (0 none).
  int GetHighlighted() const { return m_highlighted; }

  BEGIN_MSG_MAP(WallPropertiesDialog)
    CHAIN_MSG_MAP(CToolTipDialog<WallPropertiesDialog>)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_HANDLER(IDC_SCENERY_TEXT, EN_CHANGE, OnTextChange)
    COMMAND_HANDLER(IDC_SCENERY_TEXT, EN_KILLFOCUS, OnTextDone)
    COMMAND_RANGE_CODE_HANDLER(IDC_WALL_MEDIUM, IDC_WALL_SMALL, 1, OnSizeClicked)
    MESSAGE_HANDLER(kMsgValueChanging, OnValueChanging)
    MESSAGE_HANDLER(kMsgValueFinal, OnValueFinal)
  END_MSG_MAP()

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&);
  LRESULT OnTextChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnTextDone(WORD, WORD, HWND, BOOL&);
  LRESULT OnSizeClicked(WORD, WORD id, HWND, BOOL&);
  LRESULT OnValueChanging(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
  LRESULT OnValueFinal(UINT, WPARAM wParam, LPARAM, BOOL&);

  Wall* m_wall = nullptr;
  CMessageSection m_texts;
  int m_highlighted = 0;
};

}  // namespace designer
