// The seven control window classes that dialog templates and views can name, registered once at
// start-up in this order: camera view, interactive picture, statistics graph, target control,
// room layout, game flight, panel message. Each is its working control, so a template naming one
// gets it. The panel message is the side panels' own window class: the panel helper makes its
// panes, and a pane a template names gets a message pane of its own.
#pragma once
#include <windows.h>

// The registered atoms in registration order (0 for a class that could not be registered).
struct ControlClassAtoms {
  ATOM atoms[7] = {};
};
ControlClassAtoms RegisterControlClasses();
