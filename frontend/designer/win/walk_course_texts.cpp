/*
 * Loads its section when the first message is asked for, and tries again at each later call until
 * a load succeeds.
 */
#include "designer/win/walk_course_texts.h"

namespace designer {

CString WalkCourseTexts::Message(unsigned n, const CString& target, const CString& station) {
  if (!m_texts.IsLoaded() && !m_texts.LoadSubSection(RootMessageSection, L"WalkCourse")) return CString();
  m_texts.SetStringItem(1, target.GetString());
  m_texts.SetStringItem(2, station.GetString());
  return m_texts.GetTextWithItems(n);
}

}  // namespace designer
