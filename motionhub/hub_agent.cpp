// The hub's command handlers and their thread.
#include "hub_agent.h"

void CMessageQueue::Push(std::unique_ptr<QueuedCommand> item) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    items_.push_back(std::move(item));
  }
  ready_.notify_one();
}

std::unique_ptr<QueuedCommand> CMessageQueue::Pop() {
  std::unique_lock<std::mutex> lock(mutex_);
  ready_.wait(lock, [this] { return !items_.empty(); });
  std::unique_ptr<QueuedCommand> item = std::move(items_.front());
  items_.pop_front();
  return item;
}

size_t CMessageQueue::Size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return items_.size();
}

CRovAzovezAgent::~CRovAzovezAgent() { StopThread(); }

void CRovAzovezAgent::RegisterCommands(CRovAzovezServer* server) {
  server_ = server;
  server->SetCloseHandler(this);
  for (const hub::CommandName& c : hub::kCommands) server->RegisterCommand(this, c.name, c.id, 0);
}

void CRovAzovezAgent::StartThread() {
  if (!thread_.joinable()) thread_ = std::thread([this] { RunQueue(); });
}

void CRovAzovezAgent::StopThread() {
  if (!thread_.joinable()) return;
  auto end = std::make_unique<QueuedCommand>();
  end->kind = 0;
  queue_.Push(std::move(end));
  thread_.join();
}

int CRovAzovezAgent::OnCommand(const std::shared_ptr<CHubConnection>& connection, const CommandEntry& entry,
                               hub::CHubMessage message) {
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
    if (item->kind == 1 && item->entry && item->connection)
      HandleCommand(item->connection, *item->entry, item->message);
  }
}

void CRovAzovezAgent::HandleCommand(const std::shared_ptr<CHubConnection>& connection, const CommandEntry& entry,
                                    const hub::CHubMessage& message) {
  const CJsonNode* arguments = message.ArgumentObject();
  switch (entry.id) {
    case hub::kCmdGm:
    case hub::kCmdFire:
      if (arguments) RelaySample(message);
      break;
    case hub::kCmdRegister:
      OnRegister(*connection, arguments);
      break;
    case hub::kCmdInfo:
      connection->SendText(hub::InfoText(GetHubName()));
      break;
    case hub::kCmdFilter:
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

void CRovAzovezAgent::RelaySample(const hub::CHubMessage& message) {
  server_->Broadcast(message.ToRelayText(L"\r\n"), hub::kNotifySamples);
}

void CRovAzovezAgent::OnRegister(CHubConnection& sender, const CJsonNode* arguments) {
  // Renaming the hub changes what discovery tells the whole network: only from this computer.
  if (!sender.IsLoopbackPeer() || !arguments || !arguments->FindChild(L"name")) return;
  const CString name = arguments->GetString(L"name");
  {
    std::lock_guard<std::mutex> lock(nameMutex_);
    hubName_ = name;
  }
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
  std::lock_guard<std::mutex> lock(registryMutex_);
  // A connection that closed while its command waited is not registered (its close was seen).
  if (sender.IsClosed()) return;
  for (const SensorEntry& s : sensors_)
    if (s.connectionId == sender.GetId()) return;
  if (!sensors_.empty()) {
    sender.MarkDrop();  // one sensor at a time: the second is disconnected
    return;
  }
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

int CRovAzovezAgent::OnConnectionClosed(CHubConnection& connection) {
  std::lock_guard<std::mutex> lock(registryMutex_);
  if (RemoveEntryLocked(connection.GetId())) SendSensorListLocked();
  return 0;
}

void CRovAzovezAgent::UpdateSensorCount() {
  std::lock_guard<std::mutex> lock(registryMutex_);
  SendSensorListLocked();
}

bool CRovAzovezAgent::RemoveEntryLocked(uint64_t connectionId) {
  for (auto it = sensors_.begin(); it != sensors_.end(); ++it)
    if (it->connectionId == connectionId) {
      sensors_.erase(it);
      return true;
    }
  return false;
}

void CRovAzovezAgent::SendSensorListLocked() {
  std::vector<hub::SensorInfo> list;
  list.reserve(sensors_.size());
  for (const SensorEntry& s : sensors_) list.push_back({s.name, s.type});
  server_->Broadcast(hub::SensorListText(list.data(), static_cast<int>(list.size())), 0);
  if (IHubWindow* w = server_->GetWindow()) w->ShowSensorCount(static_cast<int>(list.size()));
}

void CRovAzovezAgent::BroadcastPing() {
  if (server_) server_->Broadcast(hub::PingText(), 0);
}
