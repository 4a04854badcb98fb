// The course designer's window messages. The numbers are fixed: every designer window uses them
// with these meanings, and the main window forwards its designer commands as 18, 19, 21 and 22.
#pragma once

namespace designer {

constexpr unsigned kUser = 0x0400;  // WM_USER

enum DesignerMessage : unsigned {
  kMsgLayoutArea = kUser + 1,       // design view to the World: lParam the offered rectangle;
                                    // side bar to its panel: the panel's size
  kMsgObjectMoved = kUser + 2,      // wParam, lParam: pointers to the float dx and dy (0 and 0
                                    // after creation and from the design view)
  kMsgZoomChanged = kUser + 3,      // the World to every object: resize the pens
  kMsgClipRegion = kUser + 4,       // the design view to its overlay's children: lParam a region
  kMsgSelectionState = kUser + 5,   // an object to its own window: its selection state changed
  kMsgDragOffset = kUser + 7,       // the selection to each selected object: lParam the offset
  kMsgDragEnd = kUser + 8,          // the selection to each selected object
  kMsgHeightChanged = kUser + 9,    // the height slider to its owner: value, 1 when complete
  kMsgValueChanging = kUser + 10,   // to the side bar: control 1378 or 1379, lParam the text
  kMsgValueFinal = kUser + 11,      // to the side bar: control 1378 or 1379
  kMsgOpenPanel = kUser + 12,       // the target pages to the side bar: panel 311, 312 or 314
  kMsgTargetsDeleted = kUser + 13,  // the World and the selection to the side bar
  kMsgObjectAddress = kUser + 14,   // to an object window: the result is the object
  kMsgCloseDesigner = kUser + 15,   // the tool panel to the main window
  kMsgMeasuringDone = kUser + 17,   // the measuring window to the tool panel
  kMsgUndo = kUser + 18,            // to the design view, then to the side bar and the panel
  kMsgRedo = kUser + 19,
  kMsgRestore = kUser + 20,  // undo and redo to each reselected object: lParam the record
  kMsgCopy = kUser + 21,     // to the design view
  kMsgPaste = kUser + 22,
  kMsgSwitchArrangement = kUser + 42,  // the tool panel to the side bar: 512 switches back
  kMsgCellEdited = kUser + 50,         // the list-view cell editor to the list's parent
};

// The side bar's controls that show a dragged object's x and y.
constexpr int kControlX = 1378;
constexpr int kControlY = 1379;
// Undo restore code: the height slider shown again at the recorded anchor.
constexpr int kRestoreHeightSlider = 308;
// The side bar's pages of the scenery objects, and their value controls.
constexpr int kPaneNone = 0;
constexpr int kPaneStand = 318;
constexpr int kPaneWall = 321;
constexpr int kPaneTargetCreation = 314;
constexpr int kControlHeight = 1585;
constexpr int kControlDirection = 1586;
constexpr int kControlLength = 1587;
constexpr int kControlThickness = 1588;
// The game point's page, and its list of flight points.
constexpr int kPaneGame = 339;
constexpr int kControlGamePoints = 1651;
// The side bar's target list panel.
constexpr int kPanelTargetList = 311;
// The chain through which an object's unhandled messages reach the World's map.
constexpr int kWorldChainId = 1337;

// Box styles and answers as the window system numbers them (MB_*, ID*).
constexpr unsigned kBoxOk = 0x0;
constexpr unsigned kBoxOkCancel = 0x1;
constexpr unsigned kBoxIconWarning = 0x30;  // the exclamation mark
constexpr int kAnswerOk = 1;

}  // namespace designer
