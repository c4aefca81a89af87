// The base of every media node.
//
// Threading: every node has a control port, a thread-safe message queue.
// A node that is a BMediaEventLooper has one control thread that takes the
// messages from the port one at a time, in arrival order, and runs the
// node's hooks; so every hook of a node runs on that thread and node code
// needs no locks. The roster (BMediaRoster) and the other nodes reach a node
// only through its port. A node that is not an event looper has no thread:
// its hooks then run on the caller's thread.
//
// Deleting a node: the roster deletes it through DeleteHook when its last
// reference is released (BMediaRoster::ReleaseNode); code that deletes a
// node itself must first stop its control thread (BMediaEventLooper::Quit)
// in the most derived destructor, then unregister it.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/media/MediaDefs.h"

class BMediaAddOn;
class BMessage;
class BTimeSource;
class NodePort;

class BMediaNode {
public:
	enum run_mode {
		B_OFFLINE = 1,              // no waiting for real time (see BMediaEventLooper)
		B_DECREASE_PRECISION = 2,
		B_INCREASE_LATENCY = 3,
		B_DROP_DATA = 4,
		B_RECORDING = 5,
	};

	// Errors a node reports to the roster's watchers (ReportError).
	enum node_error {
		B_NODE_FAILED_START = 'TRIO',
		B_NODE_FAILED_STOP,
		B_NODE_FAILED_SEEK,
		B_NODE_FAILED_SET_RUN_MODE,
		B_NODE_FAILED_TIME_WARP,
		B_NODE_FAILED_PREROLL,
		B_NODE_FAILED_SET_TIME_SOURCE_FOR,
		B_NODE_IN_DISTRESS,
	};

	virtual ~BMediaNode();

	BMediaNode(const BMediaNode&) = delete;
	BMediaNode& operator=(const BMediaNode&) = delete;

	const char* Name() const;
	media_node_id ID() const;  // -1 until registered
	uint64 Kinds() const;
	media_node Node() const;   // id, control port and kinds
	run_mode RunMode() const;
	BTimeSource* TimeSource() const;  // never null
	virtual port_id ControlPort() const;

	// The add-on that made the node; null here. `internalID` may be set.
	virtual BMediaAddOn* AddOn(int32* internalID) const;

	// Hooks, run on the node's thread. The defaults do nothing and succeed.
	virtual void Start(bigtime_t performanceTime);
	virtual void Stop(bigtime_t performanceTime, bool immediate);
	virtual void Seek(bigtime_t mediaTime, bigtime_t performanceTime);
	virtual void SetRunMode(run_mode mode);
	virtual void TimeWarp(bigtime_t atRealTime, bigtime_t toPerformanceTime);
	virtual void Preroll();
	virtual void SetTimeSource(BTimeSource* timeSource);

	// Raw messages written to the port (write_media_port). Return B_OK when
	// the message was understood; the default understands none.
	virtual status_t HandleMessage(int32 code, const void* data, size_t size);
	// Called for a message that no HandleMessage took; does nothing.
	void HandleBadMessage(int32 code, const void* data, size_t size);

	// Called once after registration, on the node's thread (or, for a node
	// without a thread, on the registering thread).
	virtual void NodeRegistered();
	// A request this node made of another (SetOutputBuffersFor) has been
	// carried out; `info.status` is the other node's answer.
	virtual status_t RequestCompleted(const media_request_info& info);
	// Deletes the node; called by the roster when the last reference goes.
	virtual status_t DeleteHook(BMediaNode* node);

	// Offline time of the node; BMediaEventLooper keeps it.
	virtual bigtime_t OfflineTime();

	// Sends `what` to the watchers of this node (fields "be:node_id" and,
	// when `info` is given, its fields too).
	status_t ReportError(node_error what, const BMessage* info = nullptr);
	// Sends B_MEDIA_NODE_STOPPED ('TRIM') to the watchers of this node.
	// BMediaEventLooper calls it after each stop.
	status_t NodeStopped(bigtime_t whenPerformance);

	// For the framework: the node's port object.
	const std::shared_ptr<NodePort>& Port() const { return fPort; }

protected:
	explicit BMediaNode(const char* name);
	BMediaNode(const char* name, media_node_id id, uint32 kinds);

	void AddNodeKind(uint64 kind);

private:
	friend class BMediaRoster;
	friend class BMediaEventLooper;

	std::string fName;
	std::atomic<media_node_id> fID;
	std::atomic<uint64> fKinds;
	std::atomic<int32> fRunMode;
	std::atomic<BTimeSource*> fTimeSource;
	std::shared_ptr<NodePort> fPort;
};

// Writes a raw message to a node's control port; the node's thread hands it
// to HandleMessage (then HandleBadMessage when not understood).
// B_BAD_PORT_ID for a port that is unknown or closed.
status_t write_media_port(port_id port, int32 code, const void* data, size_t size);
