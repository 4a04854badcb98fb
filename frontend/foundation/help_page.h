// Which page of the HTML manual (installed below the program's folder in "vkmanual\") a
// help request opens, and the browser's parameters for it. Portable; ShowHelpPage
// (win/help_page.h) finds the browser and starts it.
//
//   page "Room", language "fra":  vkmanual\fra\Room.html, else vkmanual\eng\Room.html, else
//                                 vkmanual\Room.html; none of them: the user guide, opened
//                                 at the anchor "Room"
//   no page:                      the user guide (vkmanual\fra\userguide.htm,
//                                 vkmanual\eng\guide.html, vkmanual\eng\userguide.htm,
//                                 vkmanual\userguide.htm: the first that exists, else the last)
//   a web address:                the address, in the browser of the page that was found
#pragma once
#include <functional>

#include "platform/core/cstring.h"

struct HelpTarget {
  CString file;        // the manual page whose browser opens the request
  CString parameters;  // the browser's command line
  bool pageFound = false;
};

HelpTarget ChooseHelpTarget(const CString& installFolder, const CString& language, const wchar_t* page,
                            const wchar_t* address, const wchar_t* anchor,
                            const std::function<bool(const CString&)>& exists);

// A web address as one argument of a command line: in double quotes, with blanks, control
// characters and double quotes percent-encoded, so nothing in it can end the argument.
CString QuotedWebAddress(const wchar_t* address);
