// The hub's socket server.
#include "hub_server.h"

#include "hub_agent.h"
#include "hub_http.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <fstream>
#include <system_error>

namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::unique_ptr<CRovAzovezServer> CRovAzovezServer::Create(const Options& options) {
  if (!hubnet::Startup()) return nullptr;
  std::unique_ptr<CRovAzovezServer> server(new CRovAzovezServer(options));
  if (!options.markerPath.empty()) {
    // Both a marker and an answering port mean another hub: a marker left by a crashed hub,
    // or a foreign program on the port alone, does not stop this one.
    std::error_code ec;
    if (std::filesystem::exists(options.markerPath, ec)) {
      hubnet::Socket probe = hubnet::TcpConnect("127.0.0.1", options.port, 1000);
      if (probe != hubnet::kInvalidSocket) {
        hubnet::Close(probe);
        return nullptr;
      }
    }
    std::ofstream marker(options.markerPath, std::ios::trunc);
  }
  if (!server->Listen()) return nullptr;
  return server;
}

CRovAzovezServer::CRovAzovezServer(const Options& options) : options_(options), port_(options.port) {
  // The names a browser here or on the network may use for this computer; its addresses are
  // taken from each connection.
  std::string name = hubnet::ComputerName();
  std::transform(name.begin(), name.end(), name.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  if (!name.empty()) {
    computerNames_.push_back(name);
    if (name.find('.') == std::string::npos) computerNames_.push_back(name + ".local");
  }
}

CRovAzovezServer::~CRovAzovezServer() { Stop(); }

bool CRovAzovezServer::Listen() {
  listen_ = hubnet::TcpListen(options_.port, options_.bindAddress, kListenBacklog);
  if (listen_ == hubnet::kInvalidSocket) return false;
  port_ = hubnet::LocalPort(listen_);
  // Several hubs (one per TCP port) share the discovery port.
  discovery_ = hubnet::UdpBind(options_.discoveryPort, options_.bindAddress, true);
  wake_ = hubnet::UdpBind(0, "127.0.0.1", false);
  if (wake_ == hubnet::kInvalidSocket) {
    hubnet::Close(listen_);
    hubnet::Close(discovery_);
    listen_ = discovery_ = hubnet::kInvalidSocket;
    return false;
  }
  wakeAddress_.ip = 0x7F000001;
  wakeAddress_.port = hubnet::LocalPort(wake_);
  return true;
}

void CRovAzovezServer::Start() {
  std::lock_guard<std::mutex> stopLock(stopMutex_);
  if (thread_.joinable() || stopped_.load() || listen_ == hubnet::kInvalidSocket) return;
  thread_ = std::thread([this] { Run(); });
}

uint16_t CRovAzovezServer::GetDiscoveryPort() const {
  return discovery_ == hubnet::kInvalidSocket ? 0 : hubnet::LocalPort(discovery_);
}

CommandEntry* CRovAzovezServer::RegisterCommand(CSimpleCommandHandler* handler, const wchar_t* name, int id,
                                                int flags) {
  std::lock_guard<std::mutex> lock(commandMutex_);
  commands_.push_back(std::make_unique<CommandEntry>(CommandEntry{handler, name, id, flags}));
  return commands_.back().get();
}

void CRovAzovezServer::SetHubName(const CString& name) {
  std::lock_guard<std::mutex> lock(nameMutex_);
  hubName_ = name;
}

CString CRovAzovezServer::GetHubName() const {
  std::lock_guard<std::mutex> lock(nameMutex_);
  return hubName_;
}

void CRovAzovezServer::DispatchCommand(const std::shared_ptr<CHubConnection>& connection, const CString& name,
                                       hub::CHubMessage message) {
  const CommandEntry* entry = nullptr;
  {
    std::lock_guard<std::mutex> lock(commandMutex_);
    for (const auto& e : commands_)
      if (e->name == name) {
        entry = e.get();
        break;
      }
  }
  if (!entry || !entry->handler) {
    connection->SendRaw(hub::kUnknownAnswer, sizeof hub::kUnknownAnswer - 1);
    return;
  }
  entry->handler->OnCommand(connection, *entry, std::move(message));
}

std::vector<std::shared_ptr<CHubConnection>> CRovAzovezServer::Snapshot() const {
  std::lock_guard<std::mutex> lock(connectionMutex_);
  return connections_;
}

int CRovAzovezServer::GetConnectionCount() const {
  std::lock_guard<std::mutex> lock(connectionMutex_);
  return static_cast<int>(connections_.size());
}

void CRovAzovezServer::Broadcast(const CString& text, uint32_t mask) {
  const std::string bytes = text.ToUtf8();
  BroadcastBytes(bytes, hubws::EncodeFrameHeader(hubws::kText, bytes.size()) + bytes, mask);
}

void CRovAzovezServer::BroadcastBytes(std::string_view plain, std::string_view framed, uint32_t mask) {
  for (const auto& c : Snapshot()) {
    if (mask != 0 && (c->GetNotifyMask() & mask) == 0) continue;
    if (!c->TakesBroadcasts()) continue;
    const std::string_view bytes = c->IsUpgraded() ? framed : plain;
    c->SendRaw(bytes.data(), bytes.size());
  }
}

void CRovAzovezServer::DropAllConnections() {
  for (const auto& c : Snapshot()) c->MarkDrop();
}

void CRovAzovezServer::WakeUp() {
  if (wakePending_.exchange(true)) return;  // one datagram is enough until the thread has seen it
  static const char kByte = 1;
  hubnet::SendTo(wake_, &kByte, 1, wakeAddress_);
}

void CRovAzovezServer::ShowConnectionCount() {
  if (IHubWindow* w = window_.load()) w->ShowConnectionCount(GetConnectionCount());
}

void CRovAzovezServer::Stop() {
  std::lock_guard<std::mutex> stopLock(stopMutex_);
  if (stopped_.exchange(true) && !thread_.joinable()) return;
  // The thread ends and is joined before anything it uses is closed.
  if (thread_.joinable()) {
    if (std::this_thread::get_id() == thread_.get_id()) {
      thread_.detach();  // never reached: handlers run on the agent thread
    } else {
      wakePending_.store(false);
      WakeUp();
      thread_.join();
    }
  }
  hubnet::Close(listen_);
  hubnet::Close(discovery_);
  hubnet::Close(wake_);
  listen_ = discovery_ = wake_ = hubnet::kInvalidSocket;
  for (const Refused& r : refused_) hubnet::Close(r.socket);
  refused_.clear();
  std::vector<std::shared_ptr<CHubConnection>> closing;
  {
    std::lock_guard<std::mutex> lock(connectionMutex_);
    closing.swap(connections_);
  }
  for (const auto& c : closing) {
    c->MarkClosed();
    c->Close();
  }
  // The command entries stay as long as the server: commands still queued for their handler
  // refer to them.
  ShowConnectionCount();
}

void CRovAzovezServer::DeleteMarkerFile() {
  Stop();
  if (!options_.markerPath.empty()) {
    std::error_code ec;
    std::filesystem::remove(options_.markerPath, ec);
  }
}

void CRovAzovezServer::RemoveConnection(const std::shared_ptr<CHubConnection>& connection) {
  {
    std::lock_guard<std::mutex> lock(connectionMutex_);
    for (auto it = connections_.begin(); it != connections_.end(); ++it)
      if (*it == connection) {
        connections_.erase(it);
        break;
      }
  }
  // Closed first, so that nothing more is sent to it; the close handler then forgets it.
  connection->MarkClosed();
  connection->Close();
  if (CSimpleCommandHandler* h = closeHandler_.load()) h->OnConnectionClosed(*connection);
  ShowConnectionCount();
}

void CRovAzovezServer::AcceptConnections() {
  for (int n = 0; n < 64; ++n) {
    hubnet::Address peer;
    hubnet::Socket s = hubnet::Accept(listen_, &peer);
    if (s == hubnet::kInvalidSocket) return;
    if (GetConnectionCount() >= kMaxClients) {
      // Refused. A browser is told why once its request is seen; other clients are closed.
      if (static_cast<int>(refused_.size()) >= kMaxRefused) {
        hubnet::Close(s);
        continue;
      }
      hubnet::SetNonBlocking(s, true);
      refused_.push_back({s, NowMs() + options_.refuseWaitMs});
      ServeRefused(refused_.size() - 1, NowMs());
      continue;
    }
    hubnet::SetNonBlocking(s, true);
    hubnet::SetNoDelay(s);
    auto connection = std::make_shared<CHubConnection>(s, this, hubnet::IsLoopback(peer));
    {
      std::lock_guard<std::mutex> lock(connectionMutex_);
      connections_.push_back(connection);
    }
    ShowConnectionCount();
  }
}

void CRovAzovezServer::ServeRefused(size_t index, int64_t now) {
  Refused& r = refused_[index];
  // Read first even past the deadline: a request that came while this thread was held up is
  // still answered.
  bool done = now >= r.deadline;
  {
    char head[4096];
    const int n = hubnet::Recv(r.socket, head, sizeof head);
    if (n != hubnet::kWouldBlock) {
      done = true;
      // The first bytes are all there is to go on; the rest of the request is read and dropped
      // below so that closing does not reset the connection under the answer.
      const bool http = n >= 4 && (std::memcmp(head, "GET ", 4) == 0 || std::memcmp(head, "get ", 4) == 0);
      if (http) {
        const std::string answer = hub::ServiceUnavailableResponse();
        hubnet::Send(r.socket, answer.data(), static_cast<int>(answer.size()));
        hubnet::ShutdownSend(r.socket);
        for (int k = 0; k < 16 && hubnet::Recv(r.socket, head, sizeof head) > 0; ++k) {
        }
      }
    }
  }
  if (!done) return;
  hubnet::Close(r.socket);
  refused_.erase(refused_.begin() + static_cast<std::ptrdiff_t>(index));
}

void CRovAzovezServer::AnswerDiscovery() {
  for (int n = 0; n < 64; ++n) {
    char request[64];
    hubnet::Address from;
    int got = hubnet::RecvFrom(discovery_, request, sizeof request, &from);
    if (got == hubnet::kWouldBlock || got == hubnet::kFailed) return;
    if (!hub::IsDiscoveryRequest(request, got)) continue;
    CString name = GetHubName();
    if (name.IsEmpty()) {
      std::string computer = hubnet::ComputerName();
      name = computer.empty() ? CString(L"?") : CString::FromUtf8(computer);
    }
    // In the system's ANSI code page, as the hub's other readers on Windows take its texts.
    const std::string answer = hubnet::AnsiText(hub::DiscoveryAnswer(name));
    hubnet::SendTo(discovery_, answer.data(), static_cast<int>(answer.size()), from);
  }
}

void CRovAzovezServer::Run() {
  serverThread_.store(std::this_thread::get_id());
  std::vector<hubnet::PollItem> items;
  std::vector<std::shared_ptr<CHubConnection>> watched;
  while (!stopped_.load()) {
    // Cleared before the connections' state is read for the wait: a wake-up after this point
    // sends its datagram and ends the wait; one before it is seen in the state. (Cleared after
    // draining instead, a datagram sent in between was drained while the flag stayed set, and
    // every later wake-up was swallowed.)
    wakePending_.store(false);
    // Connections the agent marked for dropping, and closing ones past their time, leave before
    // the wait.
    const int64_t now = NowMs();
    int64_t nextDeadline = INT64_MAX;
    watched = Snapshot();
    for (size_t k = 0; k < watched.size();) {
      CHubConnection& c = *watched[k];
      if (c.IsClosing() && c.closeDeadline == 0) c.closeDeadline = now + options_.closeTimeoutMs;
      if (c.IsDropMarked() || (c.closeDeadline != 0 && now >= c.closeDeadline)) {
        RemoveConnection(watched[k]);
        watched.erase(watched.begin() + static_cast<std::ptrdiff_t>(k));
        continue;
      }
      if (c.closeDeadline != 0) nextDeadline = std::min(nextDeadline, c.closeDeadline);
      ++k;
    }
    for (size_t k = refused_.size(); k-- > 0;) ServeRefused(k, now);
    for (const Refused& r : refused_) nextDeadline = std::min(nextDeadline, r.deadline);

    CSimpleCommandHandler* handler = closeHandler_.load();
    const bool busy = handler && handler->PendingCommands() > CRovAzovezAgent::kBusyCommands;
    items.clear();
    hubnet::PollItem item;
    item.wantRead = true;
    item.socket = wake_;
    items.push_back(item);
    item.socket = listen_;
    items.push_back(item);
    if (discovery_ != hubnet::kInvalidSocket) {
      item.socket = discovery_;
      items.push_back(item);
    }
    const size_t firstClient = items.size();
    for (const auto& c : watched) {
      hubnet::PollItem ci;
      ci.socket = c->GetSocket();
      ci.wantRead = !busy && c->WantsRead();
      ci.wantWrite = c->WantsWrite();
      items.push_back(ci);
    }
    const size_t firstRefused = items.size();
    for (const Refused& r : refused_) {
      item.socket = r.socket;
      items.push_back(item);
    }
    // While the agent is behind, clients wait in their sockets (TCP slows the senders).
    int timeout = busy ? 5 : -1;
    if (nextDeadline != INT64_MAX) {
      const int64_t wait = std::max<int64_t>(0, nextDeadline - now);
      timeout = timeout < 0 ? static_cast<int>(std::min<int64_t>(wait, INT_MAX))
                            : std::min<int>(timeout, static_cast<int>(wait));
    }
    if (hubnet::Poll(items.data(), static_cast<int>(items.size()), timeout) < 0) {
      if (stopped_.load()) break;
      continue;
    }
    if (stopped_.load()) break;
    if (items[0].readable) {
      char drain[64];
      while (hubnet::RecvFrom(wake_, drain, sizeof drain, nullptr) > 0) {
      }
    }
    // Every ready client is served in this pass.
    for (size_t k = 0; k < watched.size(); ++k) {
      const hubnet::PollItem& it = items[firstClient + k];
      const auto& c = watched[k];
      bool ok = true;
      if (it.writable && !c->FlushOutput()) ok = false;
      if (ok && (it.readable || (it.failed && it.wantRead))) {
        if (c->ReadSocket() < 0) ok = false;
        if (CSimpleCommandHandler* h = closeHandler_.load()) h->InputRead();
      }
      if (ok && it.failed && !it.wantRead && !it.readable) ok = c->FlushOutput();
      if (!ok) RemoveConnection(c);
    }
    const int64_t served = NowMs();
    for (size_t k = refused_.size(); k-- > 0;)
      if (items[firstRefused + k].readable || items[firstRefused + k].failed) ServeRefused(k, served);
    if (items[1].readable) AcceptConnections();
    if (firstClient == 3 && items[2].readable) AnswerDiscovery();
  }
}
