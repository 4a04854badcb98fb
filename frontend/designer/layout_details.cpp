/*
 * Picks the message for a refused layout name, testing emptiness before forbidden characters; an
 * accepted name leaves the text null.
 */
#include "designer/layout_details.h"

namespace designer {

LayoutNameRefusal CheckLayoutName(const CString& name) {
  LayoutNameRefusal refusal;
  if (name.IsEmpty()) {
    refusal.text = L"Please enter a name for the layout.";
  } else if (name.FindOneOf(L"\\/:*?\"<>|") >= 0) {
    refusal.text = L"A layout name cannot contain any of these characters:\n\\ / : * ? \" < > |";
  }
  return refusal;
}

}  // namespace designer
