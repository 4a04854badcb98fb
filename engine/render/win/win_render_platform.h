// The renderer on Win32: windows and device contexts, GDI pixel formats, the WGL context, the
// failure text, the driver question through the modal seam, and the subclassing of paced
// windows with the engine's window procedure.
#pragma once

#include "render_state.h"

namespace vk::engine {

// Gives the engine state its renderer on this system's windows and OpenGL.
void AttachWin32Renderer(EngineState& e);

// The registered render message ("Velkora.VKGraph.Render"), 0 until a window is paced.
unsigned RenderMessage();
// The window property that holds a paced window's record.
extern const wchar_t* const kRenderWindowProperty;

}  // namespace vk::engine
