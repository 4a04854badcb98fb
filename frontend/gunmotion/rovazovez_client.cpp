/*
 * Keeps one loopback TCP connection to a hub on a worker thread, cuts the received bytes into JSON
 * values and turns the samples among them into a gun attitude. Bytes go from ReceiveLoop through
 * ConsumeBytes and HandleMessage to HandleSample, which updates the current sample, the recording
 * and the raw store; the owner hears of events only through posts. sendMutex_ covers the socket,
 * waitMutex_ the timed waits and mutex_ the sample state. A port must be set before Connect, and
 * neither sendMutex_ nor mutex_ may be held while the worker thread is joined, because that thread
 * takes both.
 */
#include "gunmotion/rovazovez_client.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>

#include "common/json/json.h"
#include "gunmotion/rovazovez_export.h"

namespace {

constexpr double kClientPi = 3.14159265358979323846;
constexpr double kAccelerationUnit = 16384.0;
// The receive wait is bounded so a stop is seen even where shutting the socket down wakes no wait.
constexpr int kReceiveWaitMs = 200;
// The store never grows beyond an hour of samples, whatever the flight times add up to.
constexpr int kMaxStoreSeconds = 3600;

// A relayed number: any sensor may send anything, and a value that is not finite reads as 0.
double Number(const CJsonNode& object, const wchar_t* name) {
  const double v = object.GetDouble(name);
  return std::isfinite(v) ? v : 0.0;
}

// x 16384 truncated towards zero, saturated at the integer range.
int32_t AccelerationUnits(double g) {
  // 0.5 becomes 8192 and -0.00005 becomes 0 (-0.8192 truncated). A finite but huge input can still
  // overflow to infinity in this product, and then reads as 0 rather than the limit.
  const double v = g * kAccelerationUnit;
  if (!std::isfinite(v)) return 0;
  // The limits are tested before the cast because converting an out-of-range double to an integer
  // is undefined in C++.
  if (v >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (v <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// An absent child and one of the wrong type both give null, so callers need a single test before
// they use the node.
const CJsonNode* ChildOfType(const CJsonNode& node, const wchar_t* name, int type) {
  const CJsonNode* child = node.FindChild(name);
  return child && child->GetType() == type ? child : nullptr;
}

// Accepts both string node kinds, so it serves array elements and object members alike. A null
// node gives false, which lets a FindChild result be passed in unchecked.
bool IsString(const CJsonNode* node, const wchar_t* text) {
  return node && (node->GetType() == kJsonString || node->GetType() == kJsonNamedString) &&
         node->GetValueText() == CString(text);
}

std::string Ascii(const CString& text) { return text.ToUtf8(); }

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares
// CJsonParser, and unique_ptr needs the complete type to delete it.
CRovAzovezClient::StreamState::StreamState() : parser(std::make_unique<CJsonParser>()) {}
CRovAzovezClient::StreamState::~StreamState() = default;

CRovAzovezClient::CRovAzovezClient(RovAzovezOwner* owner, HubLauncher& launcher, RecordingClock& clock,
                                   const CString& deviceName, const CString& hubName, const Timing& timing)
    : owner_(owner), launcher_(launcher), clock_(clock), deviceName_(deviceName), hubName_(hubName), timing_(timing) {
  hubnet::Startup();
}

CRovAzovezClient::~CRovAzovezClient() { EndConnection(); }

// ---- the messages

std::string CRovAzovezClient::RegisterMessage(const CString& deviceName) {
  // The shape shared by the message builders: an array holding the command word, then one object
  // with its arguments.
  CJsonHelper json;
  CJsonNode* root = json.NewRootArray();
  root->AddArrayString(L"register");
  root->AddUnnamedObject()->AddString(L"name", deviceName);
  return Ascii(root->ToCompactText());
}

std::string CRovAzovezClient::FilterMessage(bool on) {
  CJsonHelper json;
  CJsonNode* root = json.NewRootArray();
  root->AddArrayString(L"filter");
  root->AddUnnamedObject()->AddInt(L"notify", on ? 1 : 0);
  return Ascii(root->ToCompactText());
}

std::string CRovAzovezClient::TargetLaunchedMessage(unsigned flags) {
  CJsonHelper json;
  CJsonNode* root = json.NewRootArray();
  root->AddArrayString(L"targetlaunched");
  root->AddUnnamedObject()->AddUnsigned(L"flags", flags);
  return Ascii(root->ToCompactText());
}

std::string CRovAzovezClient::RealtimeMessage(bool on) {
  CJsonHelper json;
  CJsonNode* root = json.NewRootArray();
  root->AddArrayString(L"realtime");
  root->AddUnnamedObject()->AddInt(L"enable", on ? 1 : 0);
  return Ascii(root->ToCompactText());
}

std::string CRovAzovezClient::RegistrationBytes() const {
  // The three messages are joined with no separator added, so the receiver has to tell them apart
  // by where each JSON value ends.
  return RegisterMessage(deviceName_) + FilterMessage(true) + kSensorListRequest;
}

// ---- the connection

int CRovAzovezClient::StartHub() { return launcher_.StartHub() == 0 ? 0 : -1; }

int CRovAzovezClient::SetHubAddress(uint16_t port) {
  // Belongs before Connect: the connection thread reads the port without a lock at each attempt.
  hubPort_ = port;
  return 1;
}

int CRovAzovezClient::Connect() {
  if (hubPort_ == 0) return -1;
  // Assigning to a std::thread that is still joinable terminates the program, so a running thread
  // refuses the call and an ended one is joined first.
  if (thread_.joinable()) {
    if (!connectionEnded_) return -1;
    EndConnection();  // the ended connection's thread joined and its socket closed first
  }
  // The flags are reset before the thread exists, so it cannot see a closing_ left by the last
  // EndConnection. The sensor count goes back to 0 so that ConsumeBytes may ask for registration
  // again on the new connection.
  closing_ = false;
  connectionEnded_ = false;
  connectionWasUp_ = false;
  endedByHub_ = false;
  sensorCount_ = 0;
  sensorTypes_ = 0;
  thread_ = std::thread([this] { RunConnection(); });
  return 0;
}

bool CRovAzovezClient::IsConnected() const {
  std::lock_guard<std::mutex> lock(sendMutex_);
  return socket_ != hubnet::kInvalidSocket;
}

void CRovAzovezClient::JoinEndedConnection() {
  // Returns at once while the connection still runs, so a late or repeated end message can neither
  // block the window thread nor cut a newer connection.
  if (!thread_.joinable() || !connectionEnded_) return;
  // A connection the hub ended is looked for again at once, and again after every attempt that
  // found no hub, until one answers: VKMotion started again, however much later, takes VK2 back
  // with no send first (each attempt is a refused loopback connect a quarter of a second).
  const bool lost = endedByHub_ && (connectionWasUp_ || hubLost_);
  EndConnection();
  // endedByHub_ is also set when the attempts simply ran out, which is why lost needs
  // connectionWasUp_ or hubLost_ as well: a hub that never answered is not retried from here.
  if (!lost) return;
  hubLost_ = true;
  Connect();
}

void CRovAzovezClient::EndConnection() {
  {
    // closing_ is set under waitMutex_ so the retry wait in RunConnection cannot test it, miss the
    // notify and then sleep its whole period.
    std::lock_guard<std::mutex> lock(waitMutex_);
    closing_ = true;
  }
  waitWake_.notify_all();
  {
    // The shutdown wakes a receive thread waiting on the socket. The lock ends with this block,
    // since RunConnection and ReceiveLoop take it too and the join below would otherwise deadlock.
    std::lock_guard<std::mutex> lock(sendMutex_);
    hubnet::ShutdownBoth(socket_);
  }
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(sendMutex_);
  // Closed only after the join: the receive thread works on its own copy of the handle, and the
  // system could give a closed handle's number to another socket.
  hubnet::Close(socket_);
  socket_ = hubnet::kInvalidSocket;
}

bool CRovAzovezClient::SendAll(hubnet::Socket socket, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // A send may take only part of the bytes, so the remainder is offered until none is left.
    // Would-block is tested ahead of the failure check so that it is retried and not taken for an
    // error.
    const int n = hubnet::Send(socket, bytes.data() + sent, static_cast<int>(bytes.size() - sent));
    if (n == hubnet::kWouldBlock) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

bool CRovAzovezClient::Send(const std::string& bytes) {
  bool connected = false;
  {
    // The lock covers the test and the whole message, so two senders cannot mix their bytes. It
    // must be released before EndConnection below, which locks the same non-recursive mutex.
    std::lock_guard<std::mutex> lock(sendMutex_);
    connected = socket_ != hubnet::kInvalidSocket;
    // A connection the hub ended fails here rather than on a later send into a closed socket.
    if (connected && !connectionEnded_ && SendAll(socket_, bytes)) return true;
  }
  if (!connected) {
    // Not connected: skipped. Once a hub was lost, the send tries one connect (unless one is under
    // way); a hub that never answered at the start is not looked for again.
    if (hubLost_ && (!thread_.joinable() || connectionEnded_)) Connect();
    return false;
  }
  // The failed connection ends whole (its thread joined, its socket closed) before the one new
  // connect, so no two receive threads ever run.
  EndConnection();
  hubLost_ = true;
  Connect();
  // False even if the new connect succeeds: it runs on its own thread, which registers by itself,
  // and this message is not queued for it.
  return false;
}

bool CRovAzovezClient::Register() { return Send(RegisterMessage(deviceName_)); }

bool CRovAzovezClient::SetFilterNotify(bool on) { return Send(FilterMessage(on)); }

bool CRovAzovezClient::SetRealtime(bool on) { return Send(RealtimeMessage(on)); }

int CRovAzovezClient::TargetLaunched(bool suppress, unsigned flags, std::intptr_t notifyWindow) {
  // Sent before mutex_ is taken, because a failed send joins the connection thread, and that
  // thread needs mutex_ to finish.
  if (!suppress) Send(TargetLaunchedMessage(flags));
  std::lock_guard<std::mutex> lock(mutex_);
  launchFlags_ = flags;
  notifyWindow_ = notifyWindow;
  StartRecordingLocked();
  return 0;
}

int CRovAzovezClient::TargetEnded() {
  // The window is forgotten only after the send, so if the send fails the ending connection thread
  // still finds it and can post to it.
  Send(kTargetEndedMessage);
  std::lock_guard<std::mutex> lock(mutex_);
  notifyWindow_ = 0;
  return 0;
}

void CRovAzovezClient::Shutdown() {
  bool sent = false;
  {
    std::lock_guard<std::mutex> lock(sendMutex_);
    if (socket_ != hubnet::kInvalidSocket && !connectionEnded_) sent = SendAll(socket_, kShutdownMessage);
  }
  if (sent) {
    // The hub ends on it and closes the connection, which ends the wait early.
    std::unique_lock<std::mutex> lock(waitMutex_);
    // RunConnection sets connectionEnded_ under the same mutex, so the wake cannot be lost. If the
    // connection has already ended, the wait returns at once.
    waitWake_.wait_for(lock, std::chrono::milliseconds(timing_.shutdownWaitMs),
                       [this] { return connectionEnded_.load(); });
  }
  // A hub that closes first counts as ended by the hub and posts to the owner. With the thread
  // joined here, JoinEndedConnection then finds nothing to join and does not reconnect.
  EndConnection();
  hubLost_ = false;  // ended on purpose: nothing is looked for again
}

void CRovAzovezClient::Post(int wParam) {
  if (owner_) owner_->PostToOwner(wParam);
}

void CRovAzovezClient::RunConnection() {
  const auto start = std::chrono::steady_clock::now();
  hubnet::Socket socket = hubnet::kInvalidSocket;
  while (!closing_) {
    socket = hubnet::TcpConnect("127.0.0.1", hubPort_, timing_.connectTimeoutMs);
    if (socket != hubnet::kInvalidSocket) break;
    // The hub just started may not listen yet: tried again for a while, never on the window thread.
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The limit is tested after a failed attempt, so at least one is made unless the client is
    // closing. With the default timings and instant refusals, that is about 120 attempts, 250 ms
    // apart within 30 s.
    if (elapsed >= std::chrono::milliseconds(timing_.retryForMs)) break;
    std::unique_lock<std::mutex> lock(waitMutex_);
    waitWake_.wait_for(lock, std::chrono::milliseconds(timing_.retryPeriodMs), [this] { return closing_.load(); });
  }
  bool connected = false;
  if (socket != hubnet::kInvalidSocket) {
    std::lock_guard<std::mutex> lock(sendMutex_);
    // EndConnection sets closing_ before it takes sendMutex_. So either the socket is published
    // first and gets its shutdown there, or closing_ is seen here and the socket is closed
    // unpublished; a connect finishing late cannot slip through.
    if (closing_) {
      hubnet::Close(socket);
    } else {
      socket_ = socket;
      connected = true;
    }
  }
  if (connected) {
    connectionWasUp_ = true;
    hubnet::SetNoDelay(socket);
    ReceiveLoop(socket);
  }
  // True whenever the client did not ask for the end: the hub closed, the socket failed or no hub
  // was found in time.
  const bool endedByHub = !closing_;
  endedByHub_ = endedByHub;
  std::intptr_t window = 0;
  {
    // The window is copied out so that mutex_ is not held during the posts below.
    std::lock_guard<std::mutex> lock(mutex_);
    window = notifyWindow_;
  }
  {
    std::lock_guard<std::mutex> lock(waitMutex_);
    // Set after connectionWasUp_ and endedByHub_, which JoinEndedConnection reads once it sees
    // this flag, and before the posts, since that method does nothing while the flag is false.
    connectionEnded_ = true;
  }
  waitWake_.notify_all();
  if (window && owner_) owner_->PostToWindow(window, kRovAzovezConnectionEnded);
  // The owner joins the thread on it; a client that closed the connection itself does that already.
  if (endedByHub) Post(kRovAzovezConnectionEnded);
}

void CRovAzovezClient::ReceiveLoop(hubnet::Socket socket) {
  StreamState state;
  std::unique_ptr<char[]> buffer(new char[kReceiveBufferSize]);
  while (!closing_) {
    hubnet::PollItem item;
    item.socket = socket;
    item.wantRead = true;
    // Writability is asked for only while a registration is due. An idle socket is nearly always
    // writable, so asking each time would turn the poll into a busy loop.
    item.wantWrite = state.registerPending;
    const int ready = hubnet::Poll(&item, 1, kReceiveWaitMs);
    if (ready < 0 || closing_) break;
    if (ready == 0) continue;
    // A failed socket that is still readable is read on, so bytes that arrived before the failure
    // are handled first.
    if (item.failed && !item.readable) break;
    if (state.registerPending && item.writable) {
      // The same lock as Send, so the registration cannot land in the middle of a message from the
      // window thread.
      std::lock_guard<std::mutex> lock(sendMutex_);
      // The receive thread never connects again: a failed send ends its connection.
      if (!SendAll(socket, RegistrationBytes())) break;
      state.registerPending = false;
    }
    if (item.readable) {
      const int n = hubnet::Recv(socket, buffer.get(), kReceiveBufferSize);
      if (n == hubnet::kWouldBlock) continue;
      // 0: the hub closed the connection. A failed receive ends it too: it would fail again at once.
      if (n <= 0) break;
      hubnet::AckPromptly(socket);  // the hub's small relayed lines are not held by a delayed acknowledgement
      ConsumeBytes(state, buffer.get(), n);
    }
  }
}

// ---- the stream

void CRovAzovezClient::ConsumeBytes(StreamState& state, const char* bytes, int length) {
  int i = 0;
  while (i < length) {
    // The parser and this flag live in StreamState, so both a value and a skipped line may span
    // several receives.
    if (state.skipToNewline) {
      const void* lf = std::memchr(bytes + i, '\n', static_cast<size_t>(length - i));
      if (!lf) return;  // the rest of the line comes with the next receive
      i = static_cast<int>(static_cast<const char*>(lf) - bytes);
      state.skipToNewline = false;  // the line feed itself goes to the parser
    }
    const int r = state.parser->Parse(bytes + i, length - i);
    if (r < 0) {
      // Taken before Reset, as it belongs to the failed parse. For the bytes [1,}x, a line feed
      // and [2], with the error at index 3, the search starts at 3, finds the line feed at 5 and
      // parsing resumes there; to a fresh parser it is mere whitespace.
      const int at = state.parser->ErrorIndex();
      state.parser->Reset();
      state.skipToNewline = true;
      if (sensorCount_ == 0) state.registerPending = true;
      i += at > 0 ? at : 0;  // the skip starts at the malformed byte (it may be the line feed)
      continue;
    }
    // Nothing more to take from this receive; a value begun stays in the parser and goes on with
    // the next bytes.
    if (r == 0) return;
    i += r;
    if (state.parser->IsComplete()) {
      // The value is detached before the parser is reset for the next one, as one receive may hold
      // several values.
      std::unique_ptr<CJsonNode> value = state.parser->DetachRoot();
      state.parser->Reset();
      if (value) HandleMessage(*value);
    }
  }
}

void CRovAzovezClient::HandleMessage(CJsonNode& value) {
  const CString text = value.ToCompactText();
  {
    // Each complete value is logged, recognised or not. The lock is dropped before HandleSample,
    // which takes it again.
    std::lock_guard<std::mutex> lock(mutex_);
    log_.Add(text);
  }
  if (value.GetType() == kJsonArray && value.GetChildCount() > 0) {
    const CJsonNode* name = value.GetChild(0);
    if (IsString(name, L"gm") && value.GetChildCount() == 2 && value.GetChild(1)->GetType() == kJsonObject) {
      HandleSample(*value.GetChild(1));
    } else if (IsString(name, L"fire")) {
      Post(kRovAzovezFire);
    }
    return;
  }
  if (value.GetType() == kJsonObject && IsString(value.FindChild(L"name"), L"gmsensors")) {
    const CJsonNode* data = ChildOfType(value, L"data", kJsonObject);
    if (!data) return;
    unsigned types = 0;
    if (const CJsonNode* sensors = ChildOfType(*data, L"sensors", kJsonArray)) {
      for (int i = 0; i < sensors->GetChildCount(); ++i) {
        const CJsonNode* sensor = sensors->GetChild(static_cast<unsigned>(i));
        // The types are combined as bits: sensors of type 1 and 4 give 5. Without a sensors array
        // the result is 0.
        if (sensor->GetType() == kJsonObject) types |= static_cast<unsigned>(sensor->GetInt(L"type"));
      }
    }
    sensorTypes_ = types;
    // Both values are stored before the post that tells the owner to read them. The count is the
    // hub's own figure, not the length of the array.
    sensorCount_ = data->GetInt(L"count");
    Post(kRovAzovezSensorList);
  }
}

// Two sample forms are told apart by their members: "time" marks an inertial sample with
// acceleration and rotation rates, "g" one with gravity, whose sight and attitude parts are
// optional. A message of neither form still reaches the common tail.
void CRovAzovezClient::HandleSample(const CJsonNode& a) {
  std::lock_guard<std::mutex> lock(mutex_);
  RovAzovezSample& cur = currentSample_;
  const int mode = a.GetInt(L"m");
  if (a.FindChild(L"time")) {
    const CJsonNode* acc = ChildOfType(a, L"acc", kJsonObject);
    const CJsonNode* gyro = ChildOfType(a, L"gyro", kJsonObject);
    if (acc && gyro) {
      const double ax = Number(*acc, L"x"), ay = Number(*acc, L"y"), az = Number(*acc, L"z");
      const double g[3] = {Number(*gyro, L"x"), Number(*gyro, L"y"), Number(*gyro, L"z")};
      // The raw rates are kept, before the bias is taken off. ZeroSensor copies them as the new
      // bias, and corrected rates would lose the earlier bias at a second zeroing.
      for (int i = 0; i < 3; ++i) lastGyro_[i] = g[i];
      const Quaternion q =
          filter_.Update(ax, ay, az, g[0] - gyroBias_[0], g[1] - gyroBias_[1], g[2] - gyroBias_[2], kSamplesPerSecond);
      // Pitch comes from the acceleration alone: 0, 0.5, 0.866 gives about 0.52 rad, or 30
      // degrees.
      const double pitch = std::atan2(ay, std::sqrt(ax * ax + az * az));
      double heading = std::atan2(2 * (q.q0 * q.q1 + q.q2 * q.q3), 1 - 2 * (q.q1 * q.q1 + q.q2 * q.q2));
      // atan2 gives -pi to pi; negative headings move up one turn, so -0.5 becomes about 5.78.
      if (heading < 0) heading += 2 * kClientPi;
      const double forward[4] = {0, 1, 0, 0};
      double aim[4];
      filter_.Rotate(forward, aim);
      cur.time = Number(a, L"time");
      cur.roll = 0;
      cur.pitch = pitch;
      cur.heading = heading;
      cur.acceleration[0] = AccelerationUnits(ax);
      cur.acceleration[1] = AccelerationUnits(ay);
      cur.acceleration[2] = AccelerationUnits(az);
      for (int i = 0; i < 3; ++i) cur.aim[i] = static_cast<float>(aim[i]);
      cur.mode = mode;
      cur.fire = a.GetInt(L"fire") != 0 ? -1 : 0;
      sampleSinceZero_ = true;
      if (recording_) {
        // The frame may be null, so the extras are filled in only when there is one. Its shot
        // field is written only on a pull and otherwise keeps what AddFrame left there.
        RovAzovezFrame* frame = recording_->AddFrame(cur.time, cur.roll, cur.pitch, cur.heading, mode,
                                                     launchMarked_ ? 0 : kFramesBeforeLaunch);
        if (frame) {
          for (int i = 0; i < 3; ++i) frame->aim[i] = cur.aim[i];
          if (cur.fire) frame->shot = cur.fire;
        }
      }
    }
  } else if (const CJsonNode* gravity = a.FindChild(L"g")) {
    cur.time = 0;
    cur.mode = mode;
    if (const CJsonNode* acc = ChildOfType(a, L"acc", kJsonObject)) {
      const int ix = acc->GetInt(L"x"), iy = acc->GetInt(L"y"), iz = acc->GetInt(L"z");
      // Widened before squaring: 50000 squared is already beyond a 32-bit int.
      const double ax = ix, ay = iy, az = iz;
      // The sign of az lets roll cover the full circle: with ax and ay at 0, az 16384 gives 0 and
      // az -16384 gives pi.
      const double s = az > 0 ? 1.0 : -1.0;
      cur.roll = std::atan2(ay, s * std::sqrt(0.001 * ax * ax + az * az));
      cur.pitch = std::atan2(-ax, std::sqrt(ay * ay + az * az));
      cur.heading = 0;
      cur.acceleration[0] = ix;
      cur.acceleration[1] = iy;
      cur.acceleration[2] = iz;
      if (recording_) recording_->AddSample(cur, 0);
    } else {
      // Without "acc" the message carries the reference itself. It outlives the current recording:
      // StartRecordingLocked hands it to each new one.
      gravityReference_[0] = gravity->GetInt(L"x");
      gravityReference_[1] = gravity->GetInt(L"y");
      gravityReference_[2] = gravity->GetInt(L"z");
      gravityRadius_ = Number(a, L"r");
      gravityPresent_ = true;
    }
    if (const CJsonNode* sight = ChildOfType(a, L"sight", kJsonArray)) {
      // A shorter list leaves the previous aim as it was.
      if (sight->GetChildCount() >= 3) {
        for (unsigned i = 0; i < 3; ++i) {
          const double v = sight->GetChild(i)->AsDouble();
          cur.aim[i] = static_cast<float>(std::isfinite(v) ? v : 0.0);
        }
      }
    }
    if (const CJsonNode* attitude = ChildOfType(a, L"attitude", kJsonObject)) {
      // The atomic is read once, so roll and pitch are chosen by the same orientation even if the
      // window thread changes it meanwhile.
      const int orientation = sensorOrientation_;
      const bool straight = orientation == 1 || orientation == 4;
      cur.roll = Number(*attitude, straight ? L"roll" : L"pitch");
      cur.pitch = Number(*attitude, straight ? L"pitch" : L"roll");
      cur.heading = Number(*attitude, L"yaw") - zeroSample_.heading;
      if (recording_) recording_->AddFrame(cur.time, 0, cur.pitch, cur.heading, cur.mode, 0);
    }
  }
  // The common tail of every sample message.
  if (launchMarked_ && storedSamples_ < storeCapacity_) store_[static_cast<size_t>(storedSamples_++)] = cur;
  ++messagesHandled_;
}

// ---- the recording

void CRovAzovezClient::StartRecordingLocked() {
  // Call with mutex_ held. A recording not yet detached is discarded here, while the zeroing, the
  // gyro bias and the current sample carry over to the new one. The store keeps its memory; only
  // its count returns to 0.
  recording_ = std::make_unique<CRovAzovezRecording>(nullptr, clock_);
  if (gravityPresent_) recording_->SetReference(gravityReference_, gravityRadius_);
  filter_.Reset();
  log_.RemoveAll();
  recordingActive_ = true;
  storedSamples_ = 0;
  shotMarks_ = 0;
}

int CRovAzovezClient::StartRecording() {
  std::lock_guard<std::mutex> lock(mutex_);
  StartRecordingLocked();
  return 0;
}

int CRovAzovezClient::MarkLaunch(int seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!recordingActive_ || !recording_) StartRecordingLocked();
  // Capped before multiplying, so the product stays at or below 180000; 20 seconds give 1000
  // samples.
  const int capped = seconds < 0 ? 0 : (seconds > kMaxStoreSeconds ? kMaxStoreSeconds : seconds);
  const int samples = capped * kSamplesPerSecond;
  // The store only grows. A shorter request keeps the larger store and the samples in it, while
  // growing overwrites them, hence the count of 0.
  if (samples > storeCapacity_) {
    store_.assign(static_cast<size_t>(samples), RovAzovezSample{});
    storeCapacity_ = samples;
    storedSamples_ = 0;
  }
  launchMarked_ = true;
  // The frames held so far precede the launch, so their count marks where it falls.
  recording_->launchFrame = recording_->FrameCount();
  log_.Add(L"{\"launch\":true}");
  return messagesHandled_;
}

int CRovAzovezClient::TrimRecording() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (recording_) recording_->RetainFrames(kFramesKeptAtRelease);
  return 0;
}

void CRovAzovezClient::CaptureReferenceAttitude() {
  std::lock_guard<std::mutex> lock(mutex_);
  filter_.Reset();
}

int CRovAzovezClient::StopRecording() {
  std::lock_guard<std::mutex> lock(mutex_);
  recordingActive_ = false;
  launchMarked_ = false;
  // The unset offset is about -314, while a real one comes from atan2 and lies within -pi to pi,
  // so -100 separates the two. The offset reaches the recording only if this runs before
  // DetachRecording.
  if (recording_) recording_->SetHeadingOffset(headingOffset_ < -100 ? 0 : headingOffset_);
  return storedSamples_;
}

std::unique_ptr<CRovAzovezRecording> CRovAzovezClient::DetachRecording() {
  std::lock_guard<std::mutex> lock(mutex_);
  recordingActive_ = false;
  launchMarked_ = false;
  // Ownership goes to the caller and recording_ becomes null, which the other methods test for;
  // MarkLaunch then starts a new recording.
  return std::move(recording_);
}

void CRovAzovezClient::LabelRecording(int target, const CString& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (recording_) recording_->SetTarget(target, name);
}

int CRovAzovezClient::MarkShotSample() {
  std::lock_guard<std::mutex> lock(mutex_);
  shotSample_ = currentSample_;
  // The index of the newest stored sample: 119 when 120 are stored, -1 when there are none. Beyond
  // ten marks only shotSample_ is still updated.
  if (shotMarks_ < kMaxShotMarks) shotSampleIndexes_[shotMarks_++] = storedSamples_ - 1;
  return 0;
}

int CRovAzovezClient::ZeroSensor() {
  std::lock_guard<std::mutex> lock(mutex_);
  zeroSample_ = currentSample_;
  zeroValid_ = true;
  // CurrentAim gives nothing until an inertial sample computed with the new bias arrives.
  sampleSinceZero_ = false;
  zeroAngles_[0] = currentSample_.roll;
  zeroAngles_[1] = currentSample_.pitch;
  zeroAngles_[2] = currentSample_.heading;
  for (int i = 0; i < 3; ++i) {
    zeroAcceleration_[i] = static_cast<float>(currentSample_.acceleration[i]);
    // The last raw rates are taken as the sensor's rest reading, so the gun should be still while
    // it is zeroed.
    gyroBias_[i] = lastGyro_[i];
  }
  headingOffset_ = std::atan2(static_cast<double>(currentSample_.acceleration[1]),
                              static_cast<double>(currentSample_.acceleration[0]));
  return 0;
}

bool CRovAzovezClient::ExportRecording(const CString& path, const std::vector<RovAzovezShotRecord>& shots,
                                       FileSystem& files) {
  // Held during the whole write so the log cannot change midway; the connection thread waits at
  // its next message until the file is done.
  std::lock_guard<std::mutex> lock(mutex_);
  return WriteRovAzovezExport(path, gyroBias_[0], gyroBias_[1], gyroBias_[2], log_, shots, files);
}

bool CRovAzovezClient::CurrentAim(double* horizontal, double* vertical) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!zeroValid_ || !sampleSinceZero_) return false;
  // Takes the short way round the circle: heading 0.1 with zero heading 6.2 differs by -6.1, which
  // becomes about 0.18.
  double h = std::remainder(currentSample_.heading - zeroAngles_[2], 2 * kClientPi);  // [-pi, pi]
  // remainder may return exactly -pi; folding it to pi leaves one value for the opposite
  // direction.
  if (h <= -kClientPi) h += 2 * kClientPi;
  *horizontal = h;
  *vertical = currentSample_.pitch - zeroAngles_[1];
  return true;
}

// ---- readers

bool CRovAzovezClient::IsRecording() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return recordingActive_;
}

bool CRovAzovezClient::IsLaunchMarked() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return launchMarked_;
}

int CRovAzovezClient::StoredSamples() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return storedSamples_;
}

int CRovAzovezClient::MessagesHandled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return messagesHandled_;
}

int CRovAzovezClient::ShotMarks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return shotMarks_;
}

int CRovAzovezClient::ShotSampleIndex(int i) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Asking beyond the marks gives -1, the same value as a mark made before any sample was stored.
  return i >= 0 && i < shotMarks_ ? shotSampleIndexes_[i] : -1;
}

unsigned CRovAzovezClient::LaunchFlags() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return launchFlags_;
}

std::intptr_t CRovAzovezClient::NotifyWindow() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return notifyWindow_;
}

double CRovAzovezClient::HeadingOffset() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return headingOffset_;
}

RovAzovezSample CRovAzovezClient::CurrentSample() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return currentSample_;
}

RovAzovezSample CRovAzovezClient::ShotSample() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return shotSample_;
}

RovAzovezSample CRovAzovezClient::StoredSample(int i) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Slots past the stored count may hold samples of an earlier target, so they read as a default
  // sample.
  return i >= 0 && i < storedSamples_ ? store_[static_cast<size_t>(i)] : RovAzovezSample{};
}

CTextList CRovAzovezClient::MessageLog() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returned as a copy, so the caller can read it after the lock is gone while new messages are
  // being added.
  return log_;
}

void CRovAzovezClient::GyroBias(double out[3]) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int i = 0; i < 3; ++i) out[i] = gyroBias_[i];
}

int CRovAzovezClient::RecordingFrameCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return recording_ ? recording_->FrameCount() : 0;
}
