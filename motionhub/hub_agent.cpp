// The hub's command handlers and their thread.
#include "hub_agent.h"

#include "websocket.h"

namespace {

bool IsSample(int id) { return id == hub::kCmdGm || id == hub::kCmdFire; }

// Also the test that ends a batch: the end item has kind 0 and fails it, so PopIf leaves it for
// RunQueue.
bool IsQueuedSample(const QueuedCommand& item) {
  return item.kind == 1 && item.entry && item.connection && IsSample(item.entry->id);
}

}  // namespace

void CMessageQueue::Push(std::unique_ptr<QueuedCommand> item) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    items_.push_back(std::move(item));
  }
  // Notified after the lock is released, so the woken thread doesn't block on it at once.
  ready_.notify_one();
}

std::unique_ptr<QueuedCommand> CMessageQueue::Pop() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate covers spurious wakeups and an item pushed before the wait began.
  ready_.wait(lock, [this] { return !items_.empty(); });
  std::unique_ptr<QueuedCommand> item = std::move(items_.front());
  items_.pop_front();
  return item;
}

// The test runs under the queue's lock, so it must not call back into the queue.
std::unique_ptr<QueuedCommand> CMessageQueue::PopIf(bool (*test)(const QueuedCommand&)) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (items_.empty() || !test(*items_.front())) return nullptr;
  std::unique_ptr<QueuedCommand> item = std::move(items_.front());
  items_.pop_front();
  return item;
}

size_t CMessageQueue::Size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return items_.size();
}

// Destroying a std::thread that is still joinable ends the process, so the thread is joined first.
CRovAzovezAgent::~CRovAzovezAgent() { StopThread(); }

void CRovAzovezAgent::RegisterCommands(CRovAzovezServer* server) {
  server_ = server;
  server->SetCloseHandler(this);
  for (const hub::CommandName& c : hub::kCommands) server->RegisterCommand(this, c.name, c.id, 0);
}

void CRovAzovezAgent::StartThread() {
  // A second call while the thread exists does nothing; after StopThread a new one can be started.
  if (!thread_.joinable()) thread_ = std::thread([this] { RunQueue(); });
}

void CRovAzovezAgent::StopThread() {
  if (!thread_.joinable()) return;
  // The end item queues behind the commands already waiting, so they are handled first. It isn't
  // counted in unfinished_, and RunQueue returns on it without subtracting.
  auto end = std::make_unique<QueuedCommand>();
  end->kind = 0;
  queue_.Push(std::move(end));
  thread_.join();
}

int CRovAzovezAgent::OnCommand(const std::shared_ptr<CHubConnection>& connection, const CommandEntry& entry,
                               hub::CHubMessage message) {
  // On the server's thread, which pushes every command the clients send, nothing can be queued
  // between this test and the relay. (A command dispatched from elsewhere waits its turn.)
  if (server_->OnServerThread() && IsSample(entry.id) && unfinished_.load(std::memory_order_acquire) == 0) {
    // A sample without an argument object is dropped, yet still reported as handled.
    if (message.ArgumentObject()) held_.Add(message);
    return 0;
  }
  SendHeld();  // the samples read before this command go out before it is handled
  // Counted before the push: the agent thread could otherwise finish the item and subtract first,
  // wrapping the unsigned count below zero.
  unfinished_.fetch_add(1, std::memory_order_relaxed);
  auto item = std::make_unique<QueuedCommand>();
  item->connection = connection;  // keeps the connection alive while the command waits
  item->entry = &entry;
  item->message = std::move(message);
  queue_.Push(std::move(item));
  return 0;
}

void CRovAzovezAgent::RunQueue() {
  for (;;) {
    std::unique_ptr<QueuedCommand> item = queue_.Pop();
    if (item->kind == 0) return;
    if (IsQueuedSample(*item)) {
      RelayQueued(*item);
      continue;
    }
    if (item->kind == 1 && item->entry && item->connection)
      HandleCommand(item->connection, *item->entry, item->message);
    // Subtracted only after the handler has returned, and also for an item that was skipped. The
    // release pairs with the acquire in OnCommand, so a sample relayed directly there follows all
    // that this command sent.
    unfinished_.fetch_sub(1, std::memory_order_release);
  }
}

void CRovAzovezAgent::RelayQueued(const QueuedCommand& first) {
  RelayBatch batch;
  // Counts samples without arguments too, since each raised unfinished_ when it was queued. With
  // three queued samples, one of them empty, two are relayed and 3 is subtracted.
  size_t handled = 1;
  if (first.message.ArgumentObject()) batch.Add(first.message);
  while (std::unique_ptr<QueuedCommand> next = queue_.PopIf(IsQueuedSample)) {
    ++handled;
    if (next->message.ArgumentObject()) batch.Add(next->message);
  }
  RelaySamples(batch);
  // Lowered only after the batch is sent; earlier, the server's thread could relay a newer sample
  // ahead of it.
  unfinished_.fetch_sub(handled, std::memory_order_release);
}

// Each sample gets its own frame header, so WebSocket clients still receive separate messages from
// one joined send. The header takes the length in UTF-8 bytes, not in characters.
void CRovAzovezAgent::RelayBatch::Add(const hub::CHubMessage& message) {
  const std::string bytes = message.ToRelayText(L"\r\n").ToUtf8();
  plain += bytes;
  framed += hubws::EncodeFrameHeader(hubws::kText, bytes.size());
  framed += bytes;
}

void CRovAzovezAgent::RelaySamples(const RelayBatch& batch) {
  if (!batch.plain.empty()) server_->BroadcastBytes(batch.plain, batch.framed, hub::kNotifySamples);
}

void CRovAzovezAgent::SendHeld() {
  // held_ is the server thread's own.
  if (!server_->OnServerThread() || held_.plain.empty()) return;
  RelaySamples(held_);
  // Emptied after sending, so the same samples don't go out again with the next block.
  held_.plain.clear();
  held_.framed.clear();
}

// Runs on the agent's thread. Samples don't come here, as RunQueue hands them to RelayQueued, and
// an id without a case is ignored.
void CRovAzovezAgent::HandleCommand(const std::shared_ptr<CHubConnection>& connection, const CommandEntry& entry,
                                    const hub::CHubMessage& message) {
  const CJsonNode* arguments = message.ArgumentObject();
  switch (entry.id) {
    case hub::kCmdRegister:
      OnRegister(*connection, arguments);
      break;
    case hub::kCmdInfo:
      connection->SendText(hub::InfoText(GetHubName()));
      break;
    case hub::kCmdFilter:
      // Without a "notify" member the connection keeps its current mask.
      if (arguments && arguments->FindChild(L"notify"))
        connection->SetNotifyMask(static_cast<uint32_t>(arguments->GetLong(L"notify", 0)));
      break;
    case hub::kCmdAddSensor:
      OnAddSensor(*connection, arguments);
      break;
    case hub::kCmdRemoveSensor:
      RemoveSensor(*connection);
      break;
    case hub::kCmdSensors:
      UpdateSensorCount();
      break;
    case hub::kCmdRestart:
      // Only from this computer: a peer elsewhere may relay samples but not end everyone's connection.
      if (connection->IsLoopbackPeer()) server_->DropAllConnections();
      break;
    case hub::kCmdShutdown:
      if (connection->IsLoopbackPeer() && server_->GetWindow()) {
        // The window pointer is read before Stop, so the close request doesn't depend on what the
        // server still holds afterwards.
        IHubWindow* window = server_->GetWindow();
        server_->Stop();
        window->RequestClose();
      }
      break;
    case hub::kCmdTargetLaunched:
    case hub::kCmdTargetEnded:
    case hub::kCmdZero:
    case hub::kCmdRealtime:
      server_->Broadcast(hub::EventText(entry.id, arguments), 0);
      break;
    default:
      break;
  }
}

void CRovAzovezAgent::OnRegister(CHubConnection& sender, const CJsonNode* arguments) {
  // Renaming the hub changes what discovery tells the whole network: only from this computer.
  if (!sender.IsLoopbackPeer() || !arguments || !arguments->FindChild(L"name")) return;
  const CString name = arguments->GetString(L"name");
  {
    std::lock_guard<std::mutex> lock(nameMutex_);
    hubName_ = name;
  }
  // Called after nameMutex_ is released, so the server's work doesn't hold up GetHubName.
  server_->SetHubName(name);
}

CString CRovAzovezAgent::GetHubName() const {
  std::lock_guard<std::mutex> lock(nameMutex_);
  return hubName_;
}

int CRovAzovezAgent::GetSensorCount() const {
  std::lock_guard<std::mutex> lock(registryMutex_);
  return static_cast<int>(sensors_.size());
}

void CRovAzovezAgent::OnAddSensor(CHubConnection& sender, const CJsonNode* arguments) {
  // The closed check and the insertion share this lock with OnConnectionClosed, so a close can't
  // remove entries between the two and leave a dead sensor registered.
  std::lock_guard<std::mutex> lock(registryMutex_);
  // A connection that closed while its command waited is not registered (its close was seen).
  if (sender.IsClosed()) return;
  // A sensor that registers again keeps its entry, and no new list is sent; it must not reach the
  // check below, which would disconnect it.
  for (const SensorEntry& s : sensors_)
    if (s.connectionId == sender.GetId()) return;
  if (!sensors_.empty()) {
    sender.MarkDrop();  // one sensor at a time: the second is disconnected
    return;
  }
  // The name "---" and type 1 stand unless the arguments supply better: a type of 5 is taken,
  // while -2 or a text value leaves 1.
  SensorEntry entry{sender.GetId(), L"---", 1};
  if (arguments && arguments->FindChild(L"name")) entry.name = arguments->GetString(L"name");
  if (arguments) {
    const CJsonNode* type = arguments->FindChild(L"type");
    if (type && (type->GetType() == kJsonNamedNumber || type->GetType() == kJsonNumber) && type->AsLong() >= 0)
      entry.type = type->AsInt();
  }
  sensors_.push_back(entry);
  SendSensorListLocked();
}

void CRovAzovezAgent::RemoveSensor(CHubConnection& connection) {
  std::lock_guard<std::mutex> lock(registryMutex_);
  if (RemoveEntryLocked(connection.GetId())) {
    SendSensorListLocked();
  } else {
    connection.MarkDrop();  // "rmsensor" from a client that is no sensor ends that client
  }
}

// Most closing connections are not sensors' own, so the list is sent only when an entry was really
// removed.
int CRovAzovezAgent::OnConnectionClosed(CHubConnection& connection) {
  SendHeld();  // the samples read before the close go out before the sensor list that follows it
  std::lock_guard<std::mutex> lock(registryMutex_);
  if (RemoveEntryLocked(connection.GetId())) SendSensorListLocked();
  return 0;
}

void CRovAzovezAgent::UpdateSensorCount() {
  std::lock_guard<std::mutex> lock(registryMutex_);
  SendSensorListLocked();
}

// Stops at the first match, as OnAddSensor admits no second entry; erasing invalidates the
// iterator, hence the immediate return.
bool CRovAzovezAgent::RemoveEntryLocked(uint64_t connectionId) {
  for (auto it = sensors_.begin(); it != sensors_.end(); ++it)
    if (it->connectionId == connectionId) {
      sensors_.erase(it);
      return true;
    }
  return false;
}

// Sending under the registry lock keeps the lists in the order of the changes. The mutex isn't
// recursive, so nothing called from here may take it again on this thread, as GetSensorCount
// would.
void CRovAzovezAgent::SendSensorListLocked() {
  std::vector<hub::SensorInfo> list;
  list.reserve(sensors_.size());
  for (const SensorEntry& s : sensors_) list.push_back({s.name, s.type});
  server_->Broadcast(hub::SensorListText(list.data(), static_cast<int>(list.size())), 0);
  if (IHubWindow* w = server_->GetWindow()) w->ShowSensorCount(static_cast<int>(list.size()));
}

void CRovAzovezAgent::BroadcastPing() {
  // server_ is null until RegisterCommands has run, and a ping before that does nothing.
  if (server_) server_->Broadcast(hub::PingText(), 0);
}
