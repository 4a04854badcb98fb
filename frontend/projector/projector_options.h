// The projector options dialog's values and the projector test's aiming, without windows.
//
//   ProjectorOptionsForm form = LoadProjectorOptions(app, &layout, resultsShown, arcadeOptions);
//   ... the dialog's controls show and edit form ...
//   StoreProjectorOptions(form, app, &layout);   // on OK
//   app.ArcadeOptions = ProjectorOptionsArcade(form);   // by the frame, once the dialog is down
//
// The form holds what the controls hold; the settings are read at opening and written only by
// StoreProjectorOptions. The arcade options are the frame's: it keeps them off while the dialog
// is up (no arcade target flies meanwhile) and gives the dialog the ones it holds. A layout's own
// background ("Background", "BackgroundRect") lives in its ".custom" file, the global one in the
// settings.
#pragma once
#include <cstdint>

#include "foundation/controls/picture_geometry.h"
#include "platform/core/cstring.h"
#include "vkgraph.h"

class CAppData;
class CWorldDefinition;

enum ProjectorOptionsControl : int {
  kOptionsBrowse = 1003,
  kOptionsGallery = 1004,
  kOptionsUpload = 1005,
  kOptionsTrapHouses = 1138,
  kOptionsArcadeList = 1139,
  kOptionsScope = 1140,
  kOptionsResultsTime = 1378,
  kOptionsShowClays = 1444,
  kOptionsColourByTrap = 1445,
  kOptionsClaySlider = 1585,
  kOptionsTrapSlider = 1586,
  kOptionsPreview = 1587,
  kOptionsStandard = 1589,
  kOptionsOwnPicture = 1590,
  kOptionsWide = 1596,
  kOptionsEdgeText = 1613,
  kOptionsSetup = 1646,
  kOptionsDisplay8 = 1671,
  kOptionsDisplay32 = 1673,
  kOptionsArcade = 1670,
  kOptionsTest = 1693,
  kOptionsResultsLabel = 1696,
  kOptionsClayColour = 1712,
  kOptionsClayLabel = 1809,
  kOptionsTrapLabel = 1810,
  kOptionsResultsUnit = 1824,
  kOptionsResultsNegative = 1823,
  // The calibration row: the three calibrations by shots and the alignment.
  kOptionsCalibrateByPoints = 41400,
  kOptionsCalibrateFull = 41401,
  kOptionsCalibrateByCross = 41402,
  kOptionsAlignment = 41403,
};

struct ProjectorOptionsForm {
  // Check boxes 1444, 1445, 1671, 1673: display bits 2, 4, 8, 32.
  bool display[4] = {};
  unsigned arcadeOptions = 0;         // "ArcadeOptions" as given at opening
  bool arcade = false;                // 1670: arcade bit 1
  int arcadeEntry = 0;                // 1139: 0 none, 1 0xC, 2 0x10, 3 8
  int background = kOptionsStandard;  // 1589, 1590 or 1596
  CString picture;                    // the own picture (the layout's first)
  bool hasSelection = false;
  PixelRect selection;  // on the picture, its pixels
  int scope = 0;        // 1140: 0 all layouts, 1 this layout, 2 all, the layout's picture preferred
  int claySlider = 20, trapSlider = 20;
  bool resultsShown = true;
  CString resultsText;  // 1378: the magnitude
  bool resultsNegative = false;
  int trapOption = 0;  // 1138: -1 .. 2
  std::uint32_t clayColour = 0;
};

inline constexpr int kOptionsDisplayBoxes[4] = {kOptionsShowClays, kOptionsColourByTrap, kOptionsDisplay8,
                                                kOptionsDisplay32};
inline constexpr unsigned kOptionsDisplayBits[4] = {2, 4, 8, 32};

// resultsShown: static 1696 has a text (else the results controls are hidden and read as 0);
// arcadeOptions: the arcade options the dialog shows.
ProjectorOptionsForm LoadProjectorOptions(const CAppData& app, const CWorldDefinition* layout, bool resultsShown,
                                          unsigned arcadeOptions);
// False when the layout's ".custom" file could not be written (the settings are set all the same).
// The arcade options are not written (ProjectorOptionsArcade).
bool StoreProjectorOptions(const ProjectorOptionsForm& form, CAppData& app, CWorldDefinition* layout);
// The arcade options as the form leaves them: its box and list, the bits it does not show kept.
unsigned ProjectorOptionsArcade(const ProjectorOptionsForm& form);

// Sliders run 20 to 100 for the factors 1.0 to 5.0; their labels show percent of position x 5.
int OptionsSliderPosition(double factor);
double OptionsSliderFactor(int position);
CString OptionsSliderLabel(int position);

// The projector view's and the preview's pictures for the form's choice: "canvas.jpg" or
// "canvas_wide.jpg" (the view's names in the install folder's Images) or the own picture.
CString OptionsViewPicture(const ProjectorOptionsForm& form);
CString OptionsPreviewPicture(const ProjectorOptionsForm& form);
// OK is offered when an own picture is set or a standard canvas is chosen.
bool OptionsOkEnabled(const ProjectorOptionsForm& form);

// The laser records that point at an edge of the projection (kinds 0 left/top, 2 right/bottom;
// 1 and 1 the side points of flags bits 1 and 2). The rectangle's values and the shooter's height
// are inches when imperial. Returns the count (at most 2).
struct ProjectionEdgeAim {
  SimTargetRecord records[2] = {};
  int count = 0;
  bool sidePoints = false;
  double sideAcross[2] = {-0.8, 0.8};
};
ProjectionEdgeAim ProjectionEdgeRecords(const double rect[4], double shooterHeight, bool imperial, int across, int up,
                                        int flags);

// ---- the projector test ----
// A cell of the 128 x 128 grid on the projection rectangle: the laser's across (the rectangle's
// place plus the unit's offset to the right, as the calibration's cells of
// ProjectionModel::CellToScreen; the view's conversion with flag 1 takes it off again) and height
// above the shooter.
void ProjectorTestCellPoint(const double rect[4], double shooterHeight, double simulatorToRight, int cx, int cy,
                            double& across, double& height);
// The test record for a head: reference 0, laser mode 2, the head, the aim mode.
SimTargetRecord ProjectorTestRecord(double across, double height, int head, int mode);
// The pointer on a picture of the client size to a grid cell (0..127).
int ProjectorTestGridCell(int pointer, int size);
// "Head 1 adjustment: %d, %d" or "Error %d" for each head, joined by " / ".
struct HeadAdjustment {
  int error = 0;
  int x = 0, y = 0;
};
CString HeadAdjustmentText(const HeadAdjustment& first, const HeadAdjustment& second);
