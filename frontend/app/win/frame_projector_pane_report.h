// The test server's "projector pane": whether the embedded projector view holds the main view's
// pane, and painted copies (never read from the screen) of the view and of the whole frame.
#pragma once
#include <string>

#include "platform/core/cstring.h"

class CMainFrame;

// "inpane=<0|1> shown=<0|1> main=<0|1> unified=<0|1> width=<w> height=<h> wall=<grey pixels>
// tracepoint=<x,y of the gun-motion trace's first projected point, or ->";
// writes <folder>projector-pane.bmp (the view) and <folder>frame-printed.bmp (the frame's client
// area with its visible children painted over it, the lowest first).
std::string ReportProjectorPane(CMainFrame& frame, const CString& folder);
