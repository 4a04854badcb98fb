// CRovAzovezClient: the front-end's client of the gun-motion hub VKMotion. It starts the hub,
// keeps one TCP connection to it on this computer, registers the front-end, tells the hub when a
// target is launched or ended, turns each relayed sample into a gun attitude (COrientationFilter),
// keeps the current target's samples in a recording and a store of raw samples, and tells its
// owner of the hub's sensor list, the trigger's pulls and the end of the connection.
//
//   CRovAzovezClient client(owner, launcher, clock, L"VK2 on PC (unit 1234)", L"");
//   client.StartHub();               // "VKMotion.exe", hidden
//   client.SetHubAddress(11711);
//   client.Connect();                // the connection thread: connects (retrying), then receives
//   client.TargetLaunched(false, 0, 0);
//   client.MarkLaunch(seconds);  ...  client.MarkShotSample();  ...
//   client.TargetEnded();  client.StopRecording();  client.ExportRecording(path, shots, files);
//   std::unique_ptr<CRovAzovezRecording> rec = client.DetachRecording();
//   client.Shutdown();
//
// Threads: the window thread runs every operation; one connection thread per Connect connects
// and runs the receive loop (HandleMessage included). One lock guards the sample state (current
// sample, filter, recording, store, counters, log, zero and bias); the connection thread holds it
// per message, the window thread per operation. The owner is only posted to. Only the window
// thread closes the socket, after the connection thread was joined.
//
// Portable: sockets through the hub's socket layer (motionhub/net), the shell and the window
// messages through the ports below.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/file_system.h"
#include "foundation/text_list.h"
#include "gunmotion/orientation_filter.h"
#include "gunmotion/rovazovez_recording.h"
#include "net/hub_socket.h"
#include "platform/core/cstring.h"

class CJsonNode;
class CJsonParser;

// What the client posts as "ZEB.VK2.RovAzovezData" (wParam); lParam is 0.
enum RovAzovezPost : int {
  kRovAzovezConnectionEnded = 1,
  kRovAzovezSensorList = 2,  // the owner reads SensorCount and SensorTypes
  kRovAzovezFire = 3,
};

// The window side of the client. Called on the connection thread: posts only.
class RovAzovezOwner {
 public:
  virtual ~RovAzovezOwner() = default;
  // To the owner (the main window).
  virtual void PostToOwner(int wParam) = 0;
  // To the window a target launch named (the connection's end).
  virtual void PostToWindow(std::intptr_t window, int wParam) = 0;
};

// Starts the hub program: 0 when started, else -1.
class HubLauncher {
 public:
  virtual ~HubLauncher() = default;
  virtual int StartHub() = 0;
};

class CRovAzovezClient {
 public:
  static constexpr uint16_t kHubPort = 11711;
  static constexpr int kReceiveBufferSize = 8192;
  static constexpr int kMaxShotMarks = 10;
  static constexpr int kFramesBeforeLaunch = 100;
  static constexpr int kFramesKeptAtRelease = 200;
  static constexpr int kSamplesPerSecond = 50;
  // Heading offset while no zeroing took place.
  static constexpr double kNoHeadingOffset = -314.159265358979;

  // Timings of the connection; tests shorten them.
  struct Timing {
    int retryPeriodMs = 250;      // a refused connect is tried again this often ...
    int retryForMs = 30000;       // ... for this long (a hub just started takes a moment to listen,
                                  // several seconds on a busy machine; the wait is the thread's own)
    int shutdownWaitMs = 500;     // "shutdown" is given this long before the socket goes
    int connectTimeoutMs = 1000;  // one attempt
  };

  // owner may be null (nothing is posted). The names are kept as given.
  CRovAzovezClient(RovAzovezOwner* owner, HubLauncher& launcher, RecordingClock& clock, const CString& deviceName,
                   const CString& hubName, const Timing& timing);
  CRovAzovezClient(RovAzovezOwner* owner, HubLauncher& launcher, RecordingClock& clock, const CString& deviceName,
                   const CString& hubName)
      : CRovAzovezClient(owner, launcher, clock, deviceName, hubName, Timing()) {}
  // As Shutdown, without the message: the connection thread is stopped and joined first.
  ~CRovAzovezClient();
  CRovAzovezClient(const CRovAzovezClient&) = delete;
  CRovAzovezClient& operator=(const CRovAzovezClient&) = delete;

  // ---- the connection (window thread) ----
  int StartHub();
  // 127.0.0.1 on the port (the hub's own by default); nonzero.
  int SetHubAddress(uint16_t port = kHubPort);
  // -1 when a connection thread runs or the port is 0; else starts the connection thread (which
  // retries a refused connect for a while) and returns 0.
  int Connect();
  // Sends what a connection is up for: false when not connected, or when the send failed (the
  // failed connection is then ended and one new Connect made; the message is lost). Once a hub
  // was lost, a send while not connected makes one new Connect too (none runs yet).
  bool Send(const std::string& bytes);
  bool Register();
  bool SetFilterNotify(bool on);
  // ["realtime",{"enable":n}]: true when sent.
  bool SetRealtime(bool on);
  // Without suppress ["targetlaunched",{"flags":n}] goes to the hub; the flags and the window
  // told of the connection's end are kept and a new recording starts.
  int TargetLaunched(bool suppress, unsigned flags, std::intptr_t notifyWindow);
  // ["targetended",null]; the notify window is forgotten.
  int TargetEnded();
  // "shutdown" (while connected), a wait for the hub to take it, then the connection ends.
  void Shutdown();
  // A socket is connected (a connection the hub ended counts until a send finds it).
  bool IsConnected() const;
  // Joins a connection thread whose connection ended (the owner's answer to the end); once the
  // hub ended a connection that was up, connects again, after each attempt that found none too.
  void JoinEndedConnection();
  // A connection thread exists (running, or ended and not yet joined).
  bool HasConnectionThread() const { return thread_.joinable(); }

  // ---- the target's recording (window thread; MarkShotSample also from the engine's thread) ----
  int StartRecording();
  // Launch marked; the store holds seconds x 50 samples; the number of messages handled.
  int MarkLaunch(int seconds);
  int TrimRecording();
  void CaptureReferenceAttitude();
  // Stored samples; the recording gets the heading offset (0 without zeroing).
  int StopRecording();
  std::unique_ptr<CRovAzovezRecording> DetachRecording();
  // The target the recording belongs to (the main window, once the target ended).
  void LabelRecording(int target, const CString& name);
  int MarkShotSample();
  int ZeroSensor();
  // "rovazovez.dat" at path from the message log, the gyro bias and the shots; false when the log
  // is empty or the file could not be written.
  bool ExportRecording(const CString& path, const std::vector<RovAzovezShotRecord>& shots, FileSystem& files);

  // The aim for automatic shots: once zeroed and an inertial sample came since, the heading less
  // the zero heading wrapped to (-pi, pi] and the pitch less the zero pitch (radians).
  bool CurrentAim(double* horizontal, double* vertical) const;
  // "RovAzovezSensorOrientation" (1 or 4 read "attitude" as roll and pitch, else swapped).
  void SetSensorOrientation(int orientation) { sensorOrientation_ = orientation; }

  // ---- what the owner and tests read ----
  int SensorCount() const { return sensorCount_; }
  unsigned SensorTypes() const { return sensorTypes_; }
  bool IsRecording() const;
  bool IsLaunchMarked() const;
  int StoredSamples() const;
  int MessagesHandled() const;
  int ShotMarks() const;
  int ShotSampleIndex(int i) const;
  unsigned LaunchFlags() const;
  std::intptr_t NotifyWindow() const;
  double HeadingOffset() const;
  RovAzovezSample CurrentSample() const;
  RovAzovezSample ShotSample() const;
  RovAzovezSample StoredSample(int i) const;
  CTextList MessageLog() const;
  void GyroBias(double out[3]) const;
  int RecordingFrameCount() const;
  const CString& DeviceName() const { return deviceName_; }
  const CString& HubName() const { return hubName_; }
  uint16_t HubPort() const { return hubPort_; }

  // ---- the receive side (the connection thread; tests and the fuzzer drive it directly) ----
  struct StreamState {
    StreamState();
    ~StreamState();
    std::unique_ptr<CJsonParser> parser;
    bool skipToNewline = false;
    bool registerPending = true;
  };
  // Receive loop step 6 on one receive's bytes: complete values handled, a syntax error skips
  // the rest of its line (and asks to register again while the hub reported no sensor).
  void ConsumeBytes(StreamState& state, const char* bytes, int length);
  // One complete value from the hub.
  void HandleMessage(CJsonNode& value);
  // The messages sent at registration, as one text.
  std::string RegistrationBytes() const;

  // The messages as sent.
  static std::string RegisterMessage(const CString& deviceName);
  static std::string FilterMessage(bool on);
  static std::string TargetLaunchedMessage(unsigned flags);
  static std::string RealtimeMessage(bool on);
  static constexpr const char* kSensorListRequest = "[\"gmsensors\",null]";
  static constexpr const char* kTargetEndedMessage = "[\"targetended\",null]";
  static constexpr const char* kShutdownMessage = "[\"shutdown\",null]";

 private:
  void RunConnection();
  // The receive loop on a connected socket, until the hub ends the connection, it fails or the
  // client closes it.
  void ReceiveLoop(hubnet::Socket socket);
  // Sends all bytes on the socket; false on failure. Called with sendMutex_ held.
  static bool SendAll(hubnet::Socket socket, const std::string& bytes);
  // Ends the connection: closing set, the socket shut down, the thread joined, the socket closed.
  void EndConnection();
  void HandleSample(const CJsonNode& arguments);
  void StartRecordingLocked();
  void Post(int wParam);

  RovAzovezOwner* owner_;
  HubLauncher& launcher_;
  RecordingClock& clock_;
  const CString deviceName_;
  const CString hubName_;
  const Timing timing_;
  uint16_t hubPort_ = 0;
  std::atomic<int> sensorOrientation_{0};

  // The connection: socket_ under sendMutex_ (set by the connection thread once connected,
  // cleared and closed only by the window thread after the join).
  mutable std::mutex sendMutex_;
  hubnet::Socket socket_ = hubnet::kInvalidSocket;
  std::thread thread_;
  std::atomic<bool> closing_{false};
  std::atomic<bool> connectionEnded_{false};
  // Set by the connection thread before connectionEnded_: it connected; the hub ended it.
  std::atomic<bool> connectionWasUp_{false};
  std::atomic<bool> endedByHub_{false};
  bool hubLost_ = false;  // window thread: a hub was lost and is looked for again
  std::mutex waitMutex_;
  std::condition_variable waitWake_;

  std::atomic<int> sensorCount_{0};
  std::atomic<unsigned> sensorTypes_{0};

  // The sample state, under mutex_.
  mutable std::mutex mutex_;
  RovAzovezSample shotSample_{};
  RovAzovezSample zeroSample_{};
  float zeroAcceleration_[3] = {};
  double zeroAngles_[3] = {};
  bool zeroValid_ = false;
  bool sampleSinceZero_ = false;
  std::unique_ptr<CRovAzovezRecording> recording_;
  RovAzovezSample currentSample_{};
  std::vector<RovAzovezSample> store_;  // capacity: store_.capacity() is not relied on
  int storeCapacity_ = 0;
  int storedSamples_ = 0;
  int messagesHandled_ = 0;
  bool recordingActive_ = false;
  bool launchMarked_ = false;
  unsigned launchFlags_ = 0;
  double headingOffset_ = kNoHeadingOffset;
  double gyroBias_[3] = {};
  double lastGyro_[3] = {};
  std::intptr_t notifyWindow_ = 0;
  int shotMarks_ = 0;
  int shotSampleIndexes_[kMaxShotMarks] = {};
  int32_t gravityReference_[3] = {};
  double gravityRadius_ = 0;
  bool gravityPresent_ = false;
  COrientationFilter filter_;
  CTextList log_;
};
