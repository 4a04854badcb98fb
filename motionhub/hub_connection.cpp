// One client connection of the hub.
#include "hub_connection.h"

#include "hub_http.h"

#include <cstring>
#include <system_error>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\r' || c == '\n'; }

std::atomic<uint64_t> g_nextId{1};
std::atomic<int> g_live{0};

bool IsGet(const std::string& word) {
  return word.size() == 3 && (word[0] | 0x20) == 'g' && (word[1] | 0x20) == 'e' && (word[2] | 0x20) == 't';
}

}  // namespace

CHubConnection::CHubConnection(hubnet::Socket socket, IConnectionHost* host, bool loopbackPeer)
    : socket_(socket), host_(host), loopbackPeer_(loopbackPeer), id_(g_nextId.fetch_add(1)) {
  decoder_.RequireMask(true);  // clients mask every frame; the hub reads no other
  g_live.fetch_add(1);
}

int CHubConnection::LiveCount() { return g_live.load(); }

CHubConnection::~CHubConnection() {
  Close();
  g_live.fetch_sub(1);
}

void CHubConnection::MarkDrop() {
  if (!drop_.exchange(true) && host_) host_->WakeUp();
}

// ---- reading

int CHubConnection::ReadSocket() {
  char buffer[kReceiveBuffer];
  if (socket_ == hubnet::kInvalidSocket) return -1;
  const int n = hubnet::Recv(socket_, buffer, sizeof buffer);
  if (n == hubnet::kWouldBlock) return 0;
  if (n <= 0) return -1;
  hubnet::AckPromptly(socket_);
  return ReceiveBlock(buffer, n);
}

int CHubConnection::ReceiveBlock(const char* buffer, int n) {
  int pos = 0;
  while (pos < n) {
    const int r = OnReceive(buffer + pos, n - pos);
    if (r == kDisconnect) return -1;
    if (r == kInputError) {
      // The message is dropped with the rest of its line; reading goes on at the line feed. The
      // line is the one of the malformed byte, which may itself be the line feed: however the
      // stream was cut into segments, the same bytes are dropped.
      ResetMessage();
      const int from = errorAt_ >= 0 ? pos + errorAt_ : pos + 1;
      const void* lf = from < n ? std::memchr(buffer + from, '\n', static_cast<size_t>(n - from)) : nullptr;
      if (lf) {
        pos = static_cast<int>(static_cast<const char*>(lf) - buffer);
      } else {
        mode_ = Mode::kDiscardLine;
        pos = n;
      }
      continue;
    }
    pos += r;
  }
  return 0;
}

int CHubConnection::OnReceive(const char* bytes, int count) {
  if (count <= 0) return 0;
  return upgraded_.load() ? ReceiveFrame(bytes, count) : ReceivePlain(bytes, count);
}

int CHubConnection::ReceivePlain(const char* bytes, int count) {
  int i = 0;
  switch (mode_) {
    case Mode::kDiscardLine: {
      const void* lf = std::memchr(bytes, '\n', static_cast<size_t>(count));
      if (!lf) return count;
      mode_ = Mode::kIdle;
      return static_cast<int>(static_cast<const char*>(lf) - bytes);
    }
    case Mode::kJson:
      return ReadJson(bytes, count);
    case Mode::kHttpHead:
      return ReadHttpHead(bytes, count);
    case Mode::kIdle:
      while (i < count && IsBlank(bytes[i])) ++i;
      if (i == count) return count;
      if (bytes[i] == '"' || bytes[i] == '[' || bytes[i] == '{') return StartJson(bytes, count, i, false);
      mode_ = Mode::kWord;
      word_.clear();
      [[fallthrough]];
    case Mode::kWord:
      while (i < count && !IsBlank(bytes[i])) {
        if (word_.size() >= kMaxWord) return kDisconnect;
        word_ += bytes[i++];
      }
      if (i == count) return count;
      if (IsGet(word_)) {
        // An HTTP request: the word, its blank and what follows make up the head.
        mode_ = Mode::kHttpHead;
        inHttpRequest_.store(true);
        request_ = word_;
        int r = ReadHttpHead(bytes + i, count - i);
        return r < 0 ? r : i + r;
      }
      commandWord_ = MakeWideString(word_);
      if (bytes[i] != ' ') {  // CR or LF: the word alone
        DispatchMessage(nullptr);
        return i;
      }
      mode_ = Mode::kAfterWord;
      [[fallthrough]];
    case Mode::kAfterWord:
      while (i < count && bytes[i] == ' ') ++i;
      if (i == count) return count;
      if (bytes[i] == '\r' || bytes[i] == '\n') {
        DispatchMessage(nullptr);
        return i;
      }
      return StartJson(bytes, count, i, true);
  }
  return count;
}

int CHubConnection::StartJson(const char* bytes, int count, int at, bool wordForm) {
  mode_ = Mode::kJson;
  wordForm_ = wordForm;
  messageBytes_ = 0;
  reader_.Reset();
  const int r = ReadJson(bytes + at, count - at);
  if (r == kInputError && errorAt_ >= 0) errorAt_ += at;
  return r < 0 ? r : at + r;
}

int CHubConnection::ReadJson(const char* bytes, int count) {
  const int r = reader_.Parse(bytes, count);
  if (r < 0) {
    errorAt_ = reader_.ErrorIndex();
    return kInputError;
  }
  messageBytes_ += static_cast<size_t>(r);
  if (messageBytes_ > kMaxMessage) return kDisconnect;
  if (reader_.IsComplete()) DispatchMessage(reader_.DetachRoot());
  return r;
}

int CHubConnection::ReadHttpHead(const char* bytes, int count) {
  const size_t before = request_.size();
  const size_t room = hub::kMaxRequestHead - std::min(before, hub::kMaxRequestHead);
  request_.append(bytes, std::min(static_cast<size_t>(count), room));
  const size_t end = hub::FindHeadEnd(std::string_view(request_).substr(before > 3 ? before - 3 : 0));
  if (end == 0) {
    if (request_.size() >= hub::kMaxRequestHead) return kDisconnect;
    return count;
  }
  const size_t headEnd = (before > 3 ? before - 3 : 0) + end;
  request_.resize(headEnd);
  HandleHttpRequest();
  ResetMessage();
  return static_cast<int>(headEnd - before);
}

int CHubConnection::ReceiveFrame(const char* bytes, int count) {
  if (discardInput_) return count;
  size_t used = 0;
  switch (decoder_.Feed(bytes, static_cast<size_t>(count), &used)) {
    case hubws::CWebSocketDecoder::kTooLarge:
      FailConnection(hubws::kCloseTooBig);
      return count;
    case hubws::CWebSocketDecoder::kProtocolError:
      FailConnection(hubws::kCloseProtocolError);
      return count;
    case hubws::CWebSocketDecoder::kFrameComplete: {
      const hubws::WebSocketFrame frame = decoder_.Frame();
      decoder_.Next();
      if (HandleFrame(frame) == kDisconnect) return kDisconnect;
      if (discardInput_) return count;
      break;
    }
    case hubws::CWebSocketDecoder::kNeedMore:
      break;
  }
  return static_cast<int>(used);
}

int CHubConnection::HandleFrame(const hubws::WebSocketFrame& frame) {
  if (frame.opcode == hubws::kClose) return HandleClose(frame);
  // After the hub's own close frame only the peer's close counts.
  if (closing_.load()) return 0;
  if (frame.opcode == hubws::kPing) {
    std::string pong = hubws::EncodeFrame(hubws::kPong, frame.payload);
    SendRaw(pong.data(), pong.size());
    return 0;
  }
  if (frame.opcode == hubws::kPong) return 0;
  // Data: a whole message, or its fragments (control frames may come between them).
  if (frame.opcode == hubws::kContinuation) {
    if (messageOpcode_ == 0) {
      FailConnection(hubws::kCloseProtocolError);  // nothing to continue
      return 0;
    }
  } else if (messageOpcode_ != 0) {
    FailConnection(hubws::kCloseProtocolError);  // a new message before the last one ended
    return 0;
  } else {
    messageOpcode_ = frame.opcode;
    message_.clear();
  }
  if (message_.size() + frame.payload.size() > kMaxMessage) {
    FailConnection(hubws::kCloseTooBig);
    return 0;
  }
  message_ += frame.payload;
  if (!frame.fin) return 0;
  const int opcode = messageOpcode_;
  std::string message;
  message.swap(message_);
  messageOpcode_ = 0;
  if (opcode == hubws::kText && !hubws::IsValidUtf8(message)) {
    FailConnection(hubws::kCloseInvalidData);
    return 0;
  }
  HandleMessage(opcode, message);
  return 0;
}

int CHubConnection::HandleClose(const hubws::WebSocketFrame& frame) {
  // The peer's answer to the hub's close, or its own close: either way the exchange is over and
  // the hub, as the server, ends the TCP connection first.
  if (closing_.load()) return kDisconnect;
  const std::string& p = frame.payload;
  if (p.size() == 1) {
    FailConnection(hubws::kCloseProtocolError);
    return 0;
  }
  if (p.size() >= 2) {
    const int code = (static_cast<unsigned char>(p[0]) << 8) | static_cast<unsigned char>(p[1]);
    if (!hubws::IsValidCloseCode(code)) {
      FailConnection(hubws::kCloseProtocolError);
      return 0;
    }
    if (!hubws::IsValidUtf8(std::string_view(p).substr(2))) {
      FailConnection(hubws::kCloseInvalidData);
      return 0;
    }
  }
  // Answer with the peer's status code, then end the connection.
  std::string reply = hubws::EncodeFrame(hubws::kClose, p.substr(0, p.size() >= 2 ? 2 : 0));
  SendRaw(reply.data(), reply.size());
  return kDisconnect;
}

void CHubConnection::HandleMessage(int opcode, const std::string& payload) {
  if (opcode != hubws::kText) return;  // binary messages are not used
  // One text message holds one JSON value (blanks around it allowed); anything else is dropped.
  CJsonParser parser;
  const int r = parser.Parse(payload.data(), static_cast<int>(payload.size()));
  if (r < 0) return;
  if (!parser.IsComplete() && parser.Finish() < 0) return;
  if (!parser.IsComplete()) return;
  for (size_t k = static_cast<size_t>(r); k < payload.size(); ++k)
    if (!IsBlank(payload[k])) return;
  commandWord_.Empty();
  wordForm_ = false;
  DispatchMessage(parser.DetachRoot());
}

void CHubConnection::FailConnection(int code) {
  message_.clear();
  messageOpcode_ = 0;
  // A frame that could not be read leaves the stream without a frame boundary: nothing after it
  // can be read, not even the peer's close.
  const bool framingLost = !decoder_.IsIdle();
  if (framingLost) discardInput_ = true;
  decoder_.Next();
  if (closing_.exchange(true)) return;
  const char status[2] = {static_cast<char>((code >> 8) & 0xFF), static_cast<char>(code & 0xFF)};
  const std::string frame = hubws::EncodeFrame(hubws::kClose, std::string_view(status, 2));
  {
    std::lock_guard<std::mutex> lock(outMutex_);
    if (socket_ == hubnet::kInvalidSocket) return;
    out_.append(frame);
    FlushLocked();
  }
  if (host_) host_->WakeUp();
}

void CHubConnection::DispatchMessage(std::unique_ptr<CJsonNode> value) {
  hub::CHubMessage message;
  message.value = std::move(value);
  message.wordForm = wordForm_ || (!commandWord_.IsEmpty() && !message.value);
  message.word = message.wordForm ? commandWord_ : CString();
  ResetMessage();
  CString name;
  if (!message.GetCommandName(&name)) return;  // no usable command name: dropped
  if (host_) host_->DispatchCommand(shared_from_this(), name, std::move(message));
}

void CHubConnection::ResetMessage() {
  mode_ = Mode::kIdle;
  word_.clear();
  commandWord_.Empty();
  wordForm_ = false;
  messageBytes_ = 0;
  reader_.Reset();
  request_.clear();
  inHttpRequest_.store(false);
}

// ---- HTTP

void CHubConnection::HandleHttpRequest() {
  hub::HttpRequest request;
  if (!hub::ParseRequestHead(request_, &request)) {
    std::string answer = hub::ErrorResponse(400);
    SendRaw(answer.data(), answer.size());
    return;
  }
  std::vector<std::string> names = host_ ? host_->ComputerNames() : std::vector<std::string>();
  names.push_back(hubnet::IpToString(hubnet::LocalAddress(socket_)));
  const hub::HostCheck hostCheck = hub::CheckHostAndOrigin(request, names);
  if (hostCheck != hub::kHostAllowed) {
    std::string answer = hub::ErrorResponse(hostCheck == hub::kHostMissing ? 400 : 403);
    SendRaw(answer.data(), answer.size());
    return;
  }
  switch (hub::CheckUpgrade(request)) {
    case hub::kUpgradeAccepted: {
      std::string answer = hub::UpgradeResponse(*request.Header("Sec-WebSocket-Key"));
      SendRaw(answer.data(), answer.size());
      upgraded_.store(true);
      return;
    }
    case hub::kUpgradeBadRequest: {
      std::string answer = hub::ErrorResponse(400);
      SendRaw(answer.data(), answer.size());
      return;
    }
    case hub::kNoUpgrade:
      break;
  }
  std::string relative;
  if (hub::MapPublicPath(request.target, &relative) != hub::kPathOk) {
    std::string answer = hub::ErrorResponse(403);
    SendRaw(answer.data(), answer.size());
    return;
  }
  // The file is opened and measured before any head goes out: a file that cannot be read is a 404.
  std::error_code ec;
  const std::filesystem::path path =
      (host_ ? host_->PublicFolder() : std::filesystem::path()) / std::filesystem::u8path(relative);
  std::ifstream file;
  uint64_t size = 0;
  if (std::filesystem::is_regular_file(path, ec)) {
    size = std::filesystem::file_size(path, ec);
    if (!ec) file.open(path, std::ios::binary);
  }
  if (ec || !file.is_open()) {
    std::string answer = hub::ErrorResponse(404);
    SendRaw(answer.data(), answer.size());
    return;
  }
  std::string head = hub::ResponseHead(200, hub::ContentTypeFor(relative), size);
  if (SendRaw(head.data(), head.size()) != 0) return;
  std::lock_guard<std::mutex> lock(outMutex_);
  if (size > 0) {
    file_ = std::move(file);
    fileRemaining_ = size;
    FlushLocked();
  }
}

// ---- sending

int CHubConnection::SendText(const CString& text) {
  std::string bytes = text.ToUtf8();
  return SendFramed(bytes.data(), bytes.size());
}

int CHubConnection::SendFramed(const char* bytes, size_t count) {
  if (!upgraded_.load()) return SendRaw(bytes, count);
  std::string frame = hubws::EncodeFrameHeader(hubws::kText, count);
  frame.append(bytes, count);
  return SendRaw(frame.data(), frame.size());
}

int CHubConnection::SendRaw(const char* bytes, size_t count) {
  std::unique_lock<std::mutex> lock(outMutex_);
  if (socket_ == hubnet::kInvalidSocket || drop_.load() || closing_.load()) return -1;
  const bool wasIdle = out_.size() == outOffset_ && !file_.is_open();
  size_t sent = 0;
  if (wasIdle) {
    while (sent < count) {
      int n = hubnet::Send(socket_, bytes + sent, static_cast<int>(std::min<size_t>(count - sent, 1 << 20)));
      if (n == hubnet::kWouldBlock) break;
      if (n < 0) return -1;  // the reader sees the failure and closes the connection
      sent += static_cast<size_t>(n);
    }
  }
  if (sent == count) return 0;
  if (out_.size() - outOffset_ + (count - sent) > kMaxQueuedOutput) {
    // A peer that does not read must not hold up or exhaust the hub.
    lock.unlock();
    MarkDrop();
    return -1;
  }
  out_.append(bytes + sent, count - sent);
  lock.unlock();
  if (wasIdle && host_) host_->WakeUp();
  return 0;
}

bool CHubConnection::FlushOutput() {
  std::lock_guard<std::mutex> lock(outMutex_);
  return FlushLocked();
}

bool CHubConnection::FlushLocked() {
  if (socket_ == hubnet::kInvalidSocket) return false;
  for (;;) {
    if (out_.size() == outOffset_ && file_.is_open()) {
      // The next block of the file being served.
      char block[kFileBlock];
      file_.read(block, static_cast<std::streamsize>(std::min<uint64_t>(sizeof block, fileRemaining_)));
      const size_t got = static_cast<size_t>(file_.gcount());
      fileRemaining_ -= got;
      if (got == 0 || fileRemaining_ == 0) file_.close();
      if (got == 0 && fileRemaining_ > 0) return false;  // the file shrank: the length sent cannot be kept
      out_.assign(block, got);
      outOffset_ = 0;
    }
    if (out_.size() == outOffset_) {
      out_.clear();
      outOffset_ = 0;
      ShutdownIfClosedLocked();
      return true;
    }
    int n = hubnet::Send(socket_, out_.data() + outOffset_,
                         static_cast<int>(std::min<size_t>(out_.size() - outOffset_, 1 << 20)));
    if (n == hubnet::kWouldBlock) break;
    if (n < 0) return false;
    outOffset_ += static_cast<size_t>(n);
  }
  if (outOffset_ > 65536 && outOffset_ * 2 > out_.size()) {
    out_.erase(0, outOffset_);
    outOffset_ = 0;
  }
  return true;
}

void CHubConnection::ShutdownIfClosedLocked() {
  // The close frame is the last thing sent: the FIN follows it once it is out.
  if (!closing_.load() || sendShutDown_ || out_.size() != outOffset_ || file_.is_open()) return;
  hubnet::ShutdownSend(socket_);
  sendShutDown_ = true;
}

bool CHubConnection::WantsRead() const {
  std::lock_guard<std::mutex> lock(outMutex_);
  return !file_.is_open();  // a file being served is finished before the next request is read
}

bool CHubConnection::WantsWrite() const {
  std::lock_guard<std::mutex> lock(outMutex_);
  return out_.size() != outOffset_ || file_.is_open();
}

void CHubConnection::Close() {
  std::lock_guard<std::mutex> lock(outMutex_);
  if (socket_ == hubnet::kInvalidSocket) return;
  if (out_.size() != outOffset_)
    hubnet::Send(socket_, out_.data() + outOffset_,
                 static_cast<int>(std::min<size_t>(out_.size() - outOffset_, 65536)));
  hubnet::Close(socket_);
  socket_ = hubnet::kInvalidSocket;
  out_.clear();
  outOffset_ = 0;
  file_.close();
  fileRemaining_ = 0;
}
