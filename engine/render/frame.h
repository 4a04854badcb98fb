// Render windows and frames: the pixel format, the one rendering context made current on the
// window being drawn, a frame (scene passes, the caller's overlay, the buffer swap), the crash
// guard in the registry and the driver question, and pacing a window's redraws with its tick
// thread. Everything here runs on the caller's window thread.
#pragma once

#include <cstdint>

#include "render_state.h"

namespace vk::engine {

// The first qualifying format with the strictly highest score; false when none qualifies.
// softwareOnly skips device and generic accelerated formats.
bool ChoosePixelFormat(RenderPlatform& platform, DeviceContext dc, bool softwareOnly, int* number, PixelFormat* format);
// The score of a format on a display of that many bits per pixel; -1 when it does not qualify.
int PixelFormatScore(const PixelFormat& format, int displayBits, bool softwareOnly);

uint16_t RenderFrame(EngineState& e, RenderWindow& record);
// Client pixels with the origin at the top left, on identity matrices pushed for the overlay.
void BeginOverlay(EngineState& e, int32_t width, int32_t height);

// The exports.
uint16_t Render(EngineState& e, WindowHandle window);
uint16_t RenderEx(EngineState& e, WindowHandle window, int16_t renderNow, int16_t mode, OverlayCallback callback,
                  uint32_t parameter);
// One window (16 when it has no record) or, for null, every window.
uint16_t FreeWindow(EngineState& e, WindowHandle window);
uint16_t AllowHardwareRender(EngineState& e);

// Pacing.
uint16_t CreateRenderWindow(EngineState& e, RenderWindow& record, int16_t mode);
void StopRenderThread(EngineState& e, RenderWindow& record, bool end);
// The render message of a paced window: advances animations and redraws when something moved,
// then lets the tick thread post again, or lets it rest while nothing moves any more.
void HandleRenderMessage(EngineState& e, RenderWindow& record);
// Whether a paced window has anything that moves by itself: a model animation, its flight camera
// or the running scene clock.
bool WindowMoves(EngineState& e, const RenderWindow& record);
// Something may have started moving (models given commands, a flight camera, the scene clock):
// every paced window that rests ticks again.
void WakePacedWindows(EngineState& e);

// The texts painted into a window whose frame failed.
extern const char* const kDriverProblemText;
extern const char* const kRenderingProblemText;
extern const char* const kSoftwareRenderQuestion;

}  // namespace vk::engine
