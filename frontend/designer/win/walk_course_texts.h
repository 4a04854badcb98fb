// The course walk's texts from section "WalkCourse", for the main window's WalkFrame::WalkMessage:
//
//   CString WalkMessage(unsigned n, const CString& target, const CString& station) override {
//     return m_walkTexts.Message(n, target, station);
//   }
#pragma once
#include "foundation/win/message_section.h"
#include "platform/core/cstring.h"

namespace designer {

class WalkCourseTexts {
 public:
  // Message n with item 1 the target's name and item 2 its station's; empty without the section.
  CString Message(unsigned n, const CString& target, const CString& station);

 private:
  CMessageSection m_texts;
};

}  // namespace designer
