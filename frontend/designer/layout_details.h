// What the layout details (256) and save-as (320) dialogs check of a layout's name: the name
// becomes the file's name in "CDLayouts\", so it may not be empty nor hold a character that a
// file name cannot (a separator would take the file out of the folder).
#pragma once
#include "platform/core/cstring.h"

namespace designer {

class World;

// The tool panel as the layout details dialog reaches the World and the projector through it.
class LayoutDetailsHost {
 public:
  virtual ~LayoutDetailsHost() = default;
  virtual World& GetWorld() = 0;
  // The projector shows the picture as the layout's background at once (nothing without a
  // projector view).
  virtual void ShowBackgroundPicture(const CString& path) = 0;
  // The projector's own background picture again.
  virtual void ShowOwnBackgroundPicture() = 0;
};

// The fixed English box a refused name shows (caption "Layout Name", a warning).
struct LayoutNameRefusal {
  const wchar_t* text = nullptr;  // null: the name is accepted
  const wchar_t* caption = L"Layout Name";
};

// Empty, or holding one of \ / : * ? " < > |: refused.
LayoutNameRefusal CheckLayoutName(const CString& name);

}  // namespace designer
