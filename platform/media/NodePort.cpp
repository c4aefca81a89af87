/*
 * Carries work to a node's thread through a locked message queue and keeps a process-wide table
 * from port ids to queues. A blocking call wraps its work in a message with two ends, run and
 * drop, which share a CallState with the waiting caller; whichever end finishes first sets the
 * result. Ports without a looper have their work run on the calling thread. Closing a port refuses
 * later posts and hands back what was still queued.
 */
#include "platform/media/NodePort.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "platform/kernel/OS.h"
#include "platform/media/MediaRoster.h"

namespace {

std::atomic<port_id> sNextPort{1000};

// One hour in µs. It caps a single sleep in Wait, while call_on_port treats a timeout this long or
// longer as no limit: 5000000 is a timed wait, 3600000000 is not.
constexpr bigtime_t kLongestWait = 3600LL * 1000000;

struct PortTable {
	std::mutex lock;
	std::unordered_map<port_id, std::shared_ptr<NodePort>> ports;
};

// Never destroyed: node threads may still look ports up while the process exits.
PortTable& table()
{
	static PortTable* sTable = new PortTable;
	return *sTable;
}

struct CallState {
	std::mutex lock;
	std::condition_variable done;
	bool finished = false;
	bool started = false;
	bool withdrawn = false;  // timed out before it started: never runs
	status_t result = B_OK;

	// False when the caller gave up first.
	bool Begin()
	{
		// Begin and the caller's timeout path take the same lock, so work is either started or
		// withdrawn, never both.
		std::lock_guard<std::mutex> guard(lock);
		if (withdrawn)
			return false;
		started = true;
		return true;
	}

	void Finish(status_t status)
	{
		{
			std::lock_guard<std::mutex> guard(lock);
			if (finished)
				return;
			finished = true;
			result = status;
		}
		done.notify_all();
	}
};

}  // namespace

NodePort::NodePort(BMediaNode* node) : fID(sNextPort++), fNode(node) {}

status_t NodePort::Post(PortMessage message)
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		// Checked under the lock Close takes, so a message is either refused here or part of what
		// Close returns.
		if (fClosed)
			return B_BAD_PORT_ID;
		fQueue.push_back(std::move(message));
	}
	fChanged.notify_one();
	return B_OK;
}

bool NodePort::TryTake(PortMessage* out)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fQueue.empty())
		return false;
	*out = std::move(fQueue.front());
	fQueue.pop_front();
	return true;
}

// May return with the queue empty, after a wake, a close or a passed deadline, so callers must
// check again.
void NodePort::Wait(bigtime_t deadline)
{
	std::unique_lock<std::mutex> lock(fLock);
	auto ready = [this]() { return !fQueue.empty() || fWoken || fClosed; };
	if (deadline == B_INFINITE_TIMEOUT) {
		fChanged.wait(lock, ready);
	} else {
		// At most an hour at a time: the caller loops, and huge waits
		// would overflow the clock arithmetic.
		bigtime_t wait = std::min<bigtime_t>(deadline - system_time(), kLongestWait);
		if (wait > 0)
			fChanged.wait_for(lock, std::chrono::microseconds(wait), ready);
	}
	// A wake sent while nobody waits stays set and ends the next Wait at once; clearing it here
	// uses it up.
	fWoken = false;
}

void NodePort::Wake()
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		fWoken = true;
	}
	fChanged.notify_one();
}

// The caller must run each returned message's drop, or a call_on_port waiting without limit would
// never return.
std::deque<PortMessage> NodePort::Close()
{
	std::deque<PortMessage> rest;
	{
		std::lock_guard<std::mutex> lock(fLock);
		fClosed = true;
		rest.swap(fQueue);
	}
	fChanged.notify_all();
	return rest;
}

bool NodePort::IsClosed()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fClosed;
}

void publish_port(const std::shared_ptr<NodePort>& port)
{
	std::lock_guard<std::mutex> lock(table().lock);
	table().ports[port->ID()] = port;
}

void withdraw_port(port_id id)
{
	// Declared before the guard, so it is destroyed after the unlock.
	std::shared_ptr<NodePort> gone;  // released outside the lock
	std::lock_guard<std::mutex> lock(table().lock);
	auto it = table().ports.find(id);
	if (it != table().ports.end()) {
		gone = std::move(it->second);
		table().ports.erase(it);
	}
}

std::shared_ptr<NodePort> find_port(port_id id)
{
	std::lock_guard<std::mutex> lock(table().lock);
	auto it = table().ports.find(id);
	return it == table().ports.end() ? nullptr : it->second;
}

status_t call_on_port(const std::shared_ptr<NodePort>& port, std::function<status_t()> work,
	bigtime_t timeout)
{
	if (!port || port->IsClosed())
		return B_MEDIA_BAD_NODE;
	// Queueing from the serving thread would make it wait for itself.
	if (port->looper == nullptr || port->IsServingThread())
		return work();

	auto state = std::make_shared<CallState>();
	PortMessage message;
	message.run = [state, work = std::move(work)]() {
		if (state->Begin())
			state->Finish(work());
	};
	// Releases the waiting caller if the port closes before the work is taken.
	message.drop = [state]() { state->Finish(B_MEDIA_BAD_NODE); };
	if (port->Post(std::move(message)) != B_OK)
		return B_MEDIA_BAD_NODE;

	std::unique_lock<std::mutex> lock(state->lock);
	auto finished = [&state]() { return state->finished; };
	if (timeout >= kLongestWait) {
		state->done.wait(lock, finished);
	} else if (!state->done.wait_for(lock,
				   std::chrono::microseconds(std::max<bigtime_t>(timeout, 0)), finished)) {
		// Work that has not started is withdrawn, so that a timed-out call
		// has done nothing; work under way is waited for, so that the
		// caller sees what it did.
		if (!state->started) {
			// The message stays queued, but its Begin now returns false and the work is skipped.
			state->withdrawn = true;
			return B_TIMED_OUT;
		}
		state->done.wait(lock, finished);
	}
	return state->result;
}

status_t post_to_port(const std::shared_ptr<NodePort>& port, std::function<void()> run,
	std::function<void()> drop)
{
	if (!port)
		return B_MEDIA_BAD_NODE;
	if (port->looper == nullptr) {
		if (port->IsClosed())
			return B_MEDIA_BAD_NODE;
		run();
		return B_OK;
	}
	PortMessage message;
	message.run = std::move(run);
	message.drop = std::move(drop);
	// If the post is refused, neither run nor drop is called; the status alone tells the caller.
	return port->Post(std::move(message)) == B_OK ? B_OK : B_MEDIA_BAD_NODE;
}

bigtime_t media_call_timeout()
{
	return BMediaRoster::Roster()->Timeout();
}
