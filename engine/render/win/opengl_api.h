// The GL interface bound to the system's OpenGL 1.1 (opengl32.dll).
#pragma once

#include "gl_api.h"

namespace vk::engine {

// The calls go to whatever context is current on the calling thread.
GlApi& SystemGl();

}  // namespace vk::engine
