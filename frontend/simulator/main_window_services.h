// MainWindowServices: what the simulator binding asks of the main window (CMainFrame implements
// it). AcceptShot runs on the engine's thread, inside the engine's event callback, for every shot
// spot that is about to be taken while the main window holds the simulator event window: it may
// only read and write state that is safe there, and must not wait for the window thread.
#pragma once

class MainWindowServices {
 public:
  virtual ~MainWindowServices() = default;
  // type 0: a shot spot (record: the engine's spot report); 1 refuses the shot, 0 takes it.
  virtual int AcceptShot(int type, const void* record) = 0;
};
