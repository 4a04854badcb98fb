// What the hub's server and agent show in, and ask of, the hub window. The window's side posts
// to its own thread, so no socket or agent thread ever waits for the window.
#pragma once

class IHubWindow {
 public:
  virtual ~IHubWindow() = default;
  virtual void ShowConnectionCount(int count) = 0;
  virtual void ShowSensorCount(int count) = 0;
  // Ends the program ("shutdown").
  virtual void RequestClose() = 0;
};
