// The control port of a node: a thread-safe queue of work for the node's
// control thread, and the process-wide table that finds a port by id.
// Framework-internal.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/media/MediaDefs.h"

class BBufferConsumer;
class BBufferProducer;
class BControllable;
class BFileInterface;
class BMediaEventLooper;
class BMediaNode;

struct PortMessage {
	std::function<void()> run;   // on the node's thread
	std::function<void()> drop;  // instead of run, when the port closes first
};

class NodePort {
public:
	explicit NodePort(BMediaNode* node);

	port_id ID() const { return fID; }
	BMediaNode* Node() const { return fNode; }

	// Interfaces of the node, filled in when it registers.
	BBufferConsumer* consumer = nullptr;
	BBufferProducer* producer = nullptr;
	BControllable* controllable = nullptr;
	BFileInterface* fileInterface = nullptr;
	BMediaEventLooper* looper = nullptr;  // null: no thread, hooks run on the caller

	// B_BAD_PORT_ID once closed.
	status_t Post(PortMessage message);
	bool TryTake(PortMessage* out);
	// Sleeps until a message is waiting, Wake() was called, the port closed
	// or the absolute system time `deadline` came (B_INFINITE_TIMEOUT: no
	// deadline).
	void Wait(bigtime_t deadline);
	void Wake();
	// Refuses further posts and hands back what is still queued.
	std::deque<PortMessage> Close();
	bool IsClosed();

	// The thread that serves the port.
	void SetServingThread(std::thread::id id) { fServing = id; }
	bool IsServingThread() const { return fServing.load() == std::this_thread::get_id(); }

private:
	port_id fID;
	BMediaNode* fNode;
	std::mutex fLock;
	std::condition_variable fChanged;
	std::deque<PortMessage> fQueue;
	bool fClosed = false;
	bool fWoken = false;
	std::atomic<std::thread::id> fServing;
};

// The port table.
void publish_port(const std::shared_ptr<NodePort>& port);
void withdraw_port(port_id id);
std::shared_ptr<NodePort> find_port(port_id id);

// Runs `work` on the port's node thread: inline when called on that thread
// (or for a node without a thread), else queued, waiting at most `timeout`
// for it to start. Work that has not started by then never runs (the call
// returns B_TIMED_OUT and has done nothing); work that has started is
// waited for. Returns what `work` returned, B_TIMED_OUT, or
// B_MEDIA_BAD_NODE when the port is closed or closes before the work ran.
// `work` must only use data it owns (copies, shared_ptr).
status_t call_on_port(const std::shared_ptr<NodePort>& port, std::function<status_t()> work,
	bigtime_t timeout);
// Queues `run` (inline for a node without a thread). B_MEDIA_BAD_NODE when
// the port is null or closed; `drop` is then not called.
status_t post_to_port(const std::shared_ptr<NodePort>& port, std::function<void()> run,
	std::function<void()> drop = {});

// The roster's wait limit.
bigtime_t media_call_timeout();

class BTimeSource;
// The system time source (MediaRoster.cpp).
BTimeSource* system_time_source();
