/*
 * One link thread keeps a TCP connection to a hub and listens for announcement datagrams, whose
 * sender it then tries to connect to. Each pass of Run connects if there is no stream, polls both
 * sockets, and hands what arrives to OnDatagram or, line by line as JSON, to HandleHubMessage,
 * which drives the trigger unit. Other threads send through SendLine, which shares the stream and
 * its unsent output with the link thread under streamMutex_. CRovAzovezConnection sits on top and
 * turns raw motion counts into scaled, zeroed sample lines. Stop joins the thread before it closes
 * the sockets.
 */
#include "hub_link.h"

#include "common/json/json.h"

#include <chrono>
#include <cstdio>
#include <utility>

namespace trigger {

namespace {

constexpr int kPollMs = 20;                    // how soon the link thread sees a wake-up or a stop
constexpr int kConnectTimeoutMs = 2000;        // one attempt
constexpr size_t kMaxPendingOutput = 1 << 20;  // a hub that stops reading loses lines beyond this
constexpr size_t kMaxPendingInput = 1 << 16;   // a line longer than this is no hub message

// The first octet sits in the top byte: 0x7f000001 gives 127, 0, 0 and 1, joined by dots.
std::string IpText(uint32_t ip) {
  return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 255) + "." + std::to_string((ip >> 8) & 255) +
         "." + std::to_string(ip & 255);
}

}  // namespace

// ---- ListenerContext

ListenerContext::ListenerContext(Clock& clock, const HubLinkOptions& options) : clock_(clock), options_(options) {}

ListenerContext::~ListenerContext() { Stop(); }

// A second call while the thread exists changes nothing, not even the page, and reports again
// whether the port was bound.
bool ListenerContext::Start(HubLinkOwner* page) {
  if (thread_.joinable()) return datagram_ != hubnet::kInvalidSocket;
  page_ = page;
  hubnet::Startup();
  // Announcements are broadcasts from the front-end's computer, so every interface listens; only
  // the two announcement texts are taken, and they only choose where to connect.
  datagram_ = hubnet::UdpBind(options_.announcePort, nullptr, true);
  // With announcePort 0 the system picks the port, so the real number has to be read back from the
  // socket.
  if (datagram_ != hubnet::kInvalidSocket) announcePort_ = hubnet::LocalPort(datagram_);
  thread_ = std::thread([this] { Run(); });
  return datagram_ != hubnet::kInvalidSocket;
}

// Must not be called on the link thread, which cannot join itself. A connection attempt under way
// is waited out. The page gets no OnHubDisconnected from here.
void ListenerContext::Stop() {
  if (!thread_.joinable()) return;
  stopping_ = true;
  thread_.join();
  {
    // The link thread is gone by now, but other threads may still be in SendLine, so the stream is
    // closed under the lock.
    std::lock_guard<std::mutex> lock(streamMutex_);
    if (stream_ != hubnet::kInvalidSocket) hubnet::Close(stream_);
    stream_ = hubnet::kInvalidSocket;
    output_.clear();
  }
  if (datagram_ != hubnet::kInvalidSocket) hubnet::Close(datagram_);
  datagram_ = hubnet::kInvalidSocket;
}

void ListenerContext::WakeConnectLoop() { wake_ = true; }

// Tells only that a socket is held; a hub that has gone away is noticed at the link thread's next
// read.
bool ListenerContext::IsConnected() const {
  std::lock_guard<std::mutex> lock(streamMutex_);
  return stream_ != hubnet::kInvalidSocket;
}

void ListenerContext::SendAddSensor() { SendLine("[\"addsensor\",{\"type\":2}]\n"); }

void ListenerContext::SendRemoveSensor() { SendLine("[\"rmsensor\",{\"type\":2}]\n"); }

// True means sent or queued, not received. What the socket does not take at once waits in output_
// for FlushOutput.
bool ListenerContext::SendLine(const std::string& text) {
  std::lock_guard<std::mutex> lock(streamMutex_);
  if (stream_ == hubnet::kInvalidSocket) return false;
  size_t sent = 0;
  // While older output waits, new text must queue behind it; sending it directly would put it into
  // the middle of a half-sent line.
  if (output_.empty()) {
    const int n = hubnet::Send(stream_, text.data(), static_cast<int>(text.size()));
    if (n > 0) sent = static_cast<size_t>(n);
    // A failed send shows as a closed connection on the link thread's next read.
  }
  if (sent == text.size()) return true;
  if (output_.size() + (text.size() - sent) > kMaxPendingOutput) return false;
  output_.append(text.data() + sent, text.size() - sent);
  return true;
}

void ListenerContext::FlushOutput() {
  std::lock_guard<std::mutex> lock(streamMutex_);
  if (stream_ == hubnet::kInvalidSocket || output_.empty()) return;
  const int n = hubnet::Send(stream_, output_.data(), static_cast<int>(output_.size()));
  if (n > 0) output_.erase(0, static_cast<size_t>(n));
}

// Call only without a connection, since stream_ is overwritten and not closed first.
void ListenerContext::TryConnect(uint32_t ip) {
  const hubnet::Socket socket = hubnet::TcpConnect(IpText(ip).c_str(), options_.hubPort, kConnectTimeoutMs);
  if (socket == hubnet::kInvalidSocket) return;  // silently: the loop tries again
  // ReadStream reads until the socket would block; on a blocking socket that loop would hang the
  // link thread.
  hubnet::SetNonBlocking(socket, true);
  hubnet::SetNoDelay(socket);
  {
    std::lock_guard<std::mutex> lock(streamMutex_);
    stream_ = socket;
    output_.clear();
  }
  // The page is called after the lock is released: streamMutex_ is not recursive, so a page that
  // sent something from this call would otherwise deadlock.
  pendingInput_.clear();
  if (HubLinkOwner* page = page_.load()) page->OnHubConnected();
}

void ListenerContext::Disconnect() {
  {
    std::lock_guard<std::mutex> lock(streamMutex_);
    if (stream_ == hubnet::kInvalidSocket) return;
    hubnet::Close(stream_);
    stream_ = hubnet::kInvalidSocket;
    output_.clear();
  }
  // Half a line from the old connection must not become the start of the next one's first line.
  pendingInput_.clear();
  if (HubLinkOwner* page = page_.load()) page->OnHubDisconnected();
}

void ListenerContext::Run() {
  constexpr uint32_t kLoopback = 0x7f000001;
  uint64_t nextAttempt = 0;  // the first attempt at once
  while (!stopping_) {
    const uint64_t now = clock_.NowMs();
    if (!IsConnected()) {
      if (announcerPending_) {
        // Cleared before the attempt, so each announcement buys one try; if that fails, the
        // loopback attempt below may follow in the same pass.
        announcerPending_ = false;
        TryConnect(announcerIp_);
      }
      if (!IsConnected() && (wake_.exchange(false) || now >= nextAttempt)) {
        // The period counts from the start of an attempt: with 5000 ms, one that takes the full
        // 2000 ms leaves 3000 ms until the next.
        nextAttempt = now + options_.connectPeriodMs;
        TryConnect(kLoopback);
      }
    } else {
      // A wake-up that comes while connected is dropped; kept, it would force an extra attempt
      // right after the connection ends.
      wake_ = false;
    }

    hubnet::PollItem items[2];
    int count = 0;
    if (datagram_ != hubnet::kInvalidSocket) {
      items[count].socket = datagram_;
      items[count].wantRead = true;
      ++count;
    }
    int streamItem = -1;
    {
      // The lock covers only the setup, not the wait, so senders are not held up for the length of
      // a poll.
      std::lock_guard<std::mutex> lock(streamMutex_);
      if (stream_ != hubnet::kInvalidSocket) {
        streamItem = count;
        items[count].socket = stream_;
        items[count].wantRead = true;
        // Asked for only with output waiting: an idle stream is nearly always writable, and Poll
        // would return at once on each pass.
        items[count].wantWrite = !output_.empty();
        ++count;
      }
    }
    const int ready = count > 0 ? hubnet::Poll(items, count, kPollMs) : -1;
    if (ready < 0) {
      // Nothing to wait on (Winsock's select takes no empty set), or the wait failed: pace the loop.
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
      continue;
    }
    if (ready == 0) continue;
    if (datagram_ != hubnet::kInvalidSocket && (items[0].readable || items[0].failed)) ReadDatagrams();
    if (streamItem >= 0) {
      if (items[streamItem].writable) FlushOutput();
      if (items[streamItem].readable || items[streamItem].failed) ReadStream();
    }
  }
}

void ListenerContext::ReadDatagrams() {
  char buffer[256];  // the listener's inbound buffer: longer datagrams are cut
  for (;;) {
    hubnet::Address from;
    const int n = hubnet::RecvFrom(datagram_, buffer, static_cast<int>(sizeof buffer), &from);
    // Zero is no end here: an empty datagram is valid and goes to OnDatagram, which rejects it.
    if (n < 0) return;
    OnDatagram(std::string(buffer, static_cast<size_t>(n)), from);
  }
}

// One trailing LF is dropped, so "0 ?" counts with or without it, while "0 ?" followed by CR and
// LF does not.
bool ListenerContext::OnDatagram(const std::string& bytes, const hubnet::Address& from) {
  std::string text = bytes;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  // Only the front-end's two announcement texts; anything else could send the link anywhere.
  if (text != "0 ?" && text != "DVelkora4") {
    if (HubLinkOwner* page = page_.load()) page->ShowHubText("Unknown command");
    return false;
  }
  // A working connection is kept; the announcer is tried while there is none.
  announcerIp_ = from.ip;
  // Only the latest announcer is kept. One that arrives during a connection stays pending and is
  // tried first once that connection ends.
  announcerPending_ = true;
  return true;
}

void ListenerContext::ReadStream() {
  hubnet::Socket socket = hubnet::kInvalidSocket;
  {
    std::lock_guard<std::mutex> lock(streamMutex_);
    // The copy stays valid without the lock because only this thread closes the socket while it
    // runs.
    socket = stream_;
  }
  if (socket == hubnet::kInvalidSocket) return;
  char buffer[4096];
  for (;;) {
    const int n = hubnet::Recv(socket, buffer, static_cast<int>(sizeof buffer));
    if (n == hubnet::kWouldBlock) break;
    if (n <= 0) {
      Disconnect();  // the hub closed the connection, or it failed
      return;
    }
    pendingInput_.append(buffer, static_cast<size_t>(n));
  }
  size_t start = 0;
  // Handles each complete line and keeps the rest for the next read: after {"name":"zerogm"} and
  // its LF, start is 18, and a begun second line stays in pendingInput_. A line that does not
  // parse is skipped.
  for (size_t end = pendingInput_.find('\n'); end != std::string::npos; end = pendingInput_.find('\n', start)) {
    const std::string line = pendingInput_.substr(start, end - start);
    start = end + 1;
    CJsonParser parser;
    if (parser.Parse(line.data(), static_cast<int>(line.size())) < 0) continue;
    parser.Finish();
    const CJsonNode* root = parser.GetRoot();
    if (parser.IsComplete() && root && root->GetType() == kJsonObject) HandleHubMessage(*root);
  }
  pendingInput_.erase(0, start);
  if (pendingInput_.size() > kMaxPendingInput) pendingInput_.clear();
}

void ListenerContext::HandleHubMessage(const CJsonNode& object) {
  const CJsonNode* nameNode = object.FindChild(L"name");
  if (!nameNode || nameNode->GetType() != kJsonNamedString) return;
  const std::string name = nameNode->GetValueText().ToUtf8();
  HubLinkOwner* page = page_.load();
  CVelkoraTriggerUnit* unit = page ? page->GetTriggerUnit() : nullptr;
  // Without a page or a unit every message is ignored, "zerogm" included.
  if (!unit) return;
  if (name == "targetlaunched" || name == "startgm") {
    unit->StartRovAzovez();
  } else if (name == "targetended" || name == "stopgm") {
    unit->StopRovAzovez();
  } else if (name == "zerogm") {
    RequestZero();
  }
}

// ---- CRovAzovezConnection

CRovAzovezConnection::CRovAzovezConnection(Clock& clock, const HubLinkOptions& options) : context_(clock, options) {}

CRovAzovezConnection::~CRovAzovezConnection() { Stop(); }

bool CRovAzovezConnection::Start(HubLinkOwner* page) { return context_.Start(page); }

void CRovAzovezConnection::StartConnectLoop() { context_.WakeConnectLoop(); }

void CRovAzovezConnection::UnregisterSensor() { context_.SendRemoveSensor(); }

void CRovAzovezConnection::RegisterSensor() { context_.SendAddSensor(); }

bool CRovAzovezConnection::IsConnected() const { return context_.IsConnected(); }

void CRovAzovezConnection::RequestZero() { context_.RequestZero(); }

void CRovAzovezConnection::Stop() { context_.Stop(); }

// Acceleration is scaled here, while rotation must come in already scaled: 8192 counts on an axis
// give 1.00003, as %g keeps six digits.
std::string CRovAzovezConnection::FormatSample(double time, const int acc[3], const double rotation[3]) {
  char text[500];
  std::snprintf(text, sizeof text,
                "[\"gm\",{\"m\":1,\"time\":%0.3f,\"q\":{\"w\":0,\"x\":0,\"y\":0,\"z\":0},\"acc\":{\"x\":%g,\"y\":%g,"
                "\"z\":%g},\"gyro\":{\"x\":%g,\"y\":%g,\"z\":%g}}]\n",
                time, acc[0] * kAccelerationScale, acc[1] * kAccelerationScale, acc[2] * kAccelerationScale,
                rotation[0], rotation[1], rotation[2]);
  return text;
}

// Resting counts of 48, -76 and -64 leave -0.4827, 0.3552 and 0.3234 after the offsets, so x
// becomes about -0.000257.
void CRovAzovezConnection::SendSample(double time, int accX, int accY, int accZ, int gyroX, int gyroY, int gyroZ) {
  // The unit's resting offsets, then counts to radians per second.
  const double scaled[3] = {(gyroX - 48.4827) * kRotationScale, (gyroY + 76.3552) * kRotationScale,
                            (gyroZ + 64.3234) * kRotationScale};
  double rotation[3];
  {
    std::lock_guard<std::mutex> lock(zeroMutex_);
    // The request is used up by one sample, which becomes the reference and so goes out with
    // rotation 0, 0, 0. Later samples are relative to it, across reconnections too.
    if (context_.TakeZeroRequest()) {
      for (int i = 0; i < 3; ++i) zero_[i] = scaled[i];
    }
    for (int i = 0; i < 3; ++i) rotation[i] = scaled[i] - zero_[i];
  }
  const int acc[3] = {accX, accY, accZ};
  context_.SendLine(FormatSample(time, acc, rotation));
}

}  // namespace trigger
