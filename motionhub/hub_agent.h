// CRovAzovezAgent: carries out the hub's commands on its own thread, one at a time in arrival
// order, so that no handler holds up the reading of the clients. Keeps the registry of the one
// connected sensor. A sample that arrives while no command waits or runs is relayed on the
// server's thread (nothing earlier is left to overtake, and sending never blocks): the samples of
// one block read go to each consumer in one send. The agent's thread relays samples queued behind
// other commands, consecutive ones in one batch as well.
#pragma once
#include "hub_protocol.h"
#include "hub_server.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CSimpleCommandHandler {
 public:
  virtual ~CSimpleCommandHandler() = default;
  // Takes over the message; the connection stays valid (it may be closed) while it is held.
  virtual int OnCommand(const std::shared_ptr<CHubConnection>& connection, const CommandEntry& entry,
                        hub::CHubMessage message) {
    return -1;
  }
  virtual int OnConnectionClosed(CHubConnection& connection) { return -1; }
  // The server's thread has read one block of a client's input and dispatched its commands. A
  // handler that held back what they made, to send it in one piece, sends it now; one that holds
  // nothing back has nothing to do.
  virtual void InputRead() {}
  // Commands waiting; the server stops reading clients while too many wait.
  virtual size_t PendingCommands() const { return 0; }
};

struct QueuedCommand {
  int kind = 1;  // 1 command, 0 end of the thread
  std::shared_ptr<CHubConnection> connection;
  const CommandEntry* entry = nullptr;
  hub::CHubMessage message;
};

// First-in first-out queue between the server thread and the agent thread.
class CMessageQueue {
 public:
  void Push(std::unique_ptr<QueuedCommand> item);
  std::unique_ptr<QueuedCommand> Pop();  // waits for an item
  // The first item when it passes the test, else null (no wait).
  std::unique_ptr<QueuedCommand> PopIf(bool (*test)(const QueuedCommand&));
  size_t Size() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::unique_ptr<QueuedCommand>> items_;
};

struct SensorEntry {
  uint64_t connectionId;
  CString name;
  int type;
};

class CRovAzovezAgent : public CSimpleCommandHandler {
 public:
  // The server stops reading clients while more commands than this wait.
  static constexpr size_t kBusyCommands = 4096;

  CRovAzovezAgent() = default;
  ~CRovAzovezAgent() override;

  void RegisterCommands(CRovAzovezServer* server);
  void StartThread();
  // Ends the agent thread after the commands already queued and joins it.
  void StopThread();
  void BroadcastPing();
  CString GetHubName() const;
  int GetSensorCount() const;

  int OnCommand(const std::shared_ptr<CHubConnection>& connection, const CommandEntry& entry,
                hub::CHubMessage message) override;
  int OnConnectionClosed(CHubConnection& connection) override;
  void InputRead() override { SendHeld(); }
  size_t PendingCommands() const override { return queue_.Size(); }

 private:
  void RunQueue();
  void HandleCommand(const std::shared_ptr<CHubConnection>& connection, const CommandEntry& entry,
                     const hub::CHubMessage& message);
  // Samples written once as plain bytes and once as WebSocket frames, then sent together.
  struct RelayBatch {
    std::string plain;
    std::string framed;
    void Add(const hub::CHubMessage& message);
  };
  void RelaySamples(const RelayBatch& batch);
  // Relays the queued sample and every sample queued right behind it.
  void RelayQueued(const QueuedCommand& first);
  // Sends the samples held back on the server's thread (before anything that must follow them).
  void SendHeld();
  void OnRegister(CHubConnection& sender, const CJsonNode* arguments);
  void OnAddSensor(CHubConnection& sender, const CJsonNode* arguments);
  void RemoveSensor(CHubConnection& connection);
  void UpdateSensorCount();
  // Both called with the registry lock held.
  bool RemoveEntryLocked(uint64_t connectionId);
  void SendSensorListLocked();

  CRovAzovezServer* server_ = nullptr;
  mutable std::mutex nameMutex_;
  CString hubName_;
  CMessageQueue queue_;
  // Commands pushed and not yet handled to their end (queued or running): while any is, a new
  // sample waits its turn in the queue.
  std::atomic<size_t> unfinished_{0};
  RelayBatch held_;                   // server thread only: samples of the block being read
  mutable std::mutex registryMutex_;  // the one lock of the sensor registry
  std::vector<SensorEntry> sensors_;
  std::thread thread_;
};
