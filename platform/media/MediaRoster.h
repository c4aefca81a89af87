// The roster: registers nodes, connects them and drives them.
//
// Every call that reaches a node sends a request to the node's control port
// and waits for the node's thread to carry it out. The wait is bounded
// (Timeout(), 5 s by default): a node that does not answer in time gives
// B_TIMED_OUT; an unknown node, or one that has quit, gives
// B_MEDIA_BAD_NODE at once. A call made on the node's own thread (from one
// of its hooks) runs the hook directly. The roster holds no lock while it
// waits, so calls from different threads do not block each other.
//
// Connect runs, one after the other, each on its node's thread:
//   1. producer FormatProposal(source, format)
//   2. consumer AcceptFormat(destination, format)
//   3. producer PrepareToConnect(source, destination, format, &source, name)
//   4. consumer Connected(source, destination, format, &input)
//   5. producer Connect(status of 4, source, input.destination, format, name)
// A failure in 1 to 3 ends the call with that status; a failure in 4 is
// passed to the producer's Connect (which undoes 3) and then returned.
// While the producer's Connect runs, the consumer's thread is idle, so
// FindLatencyFor from that hook is answered.
//
// Notices to watchers (StartWatching), each a BMessage with these fields:
//   B_MEDIA_NODE_STOPPED 'TRIM': "be:node_id" (int32), "be:performance_time"
//       (int64, the time of the handled stop event); sent after every
//       handled stop of the node (BMediaEventLooper).
//   B_MEDIA_NEW_PARAMETER_VALUE 'TRIL': "be:node_id" (int32), "be:parameter"
//       (int32 id), "be:when" (int64), "be:value" (B_RAW_TYPE, the value's
//       bytes); one per BroadcastNewParameterValue.
//   B_MEDIA_PARAMETER_CHANGED: "be:node_id", "be:parameter".
//   node errors (BMediaNode::ReportError): "be:node_id" and the info fields.
// Notices are posted from the node's thread and never waited for.
#pragma once

#include <memory>

#include "platform/media/MediaDefs.h"
#include "platform/media/MediaNode.h"
#include "platform/storage/EntryRef.h"

class BMediaNode;
class BMessage;
class BMessenger;
class BParameterWeb;
class BTimeSource;
struct RosterState;

class BMediaRoster {
public:
	// The one roster of the process (it is never deleted).
	static BMediaRoster* Roster(status_t* outError = nullptr);
	static BMediaRoster* CurrentRoster();

	// Timeout of every wait for a node, in µs.
	bigtime_t Timeout() const;
	void SetTimeout(bigtime_t timeout);

	// Registration. RegisterNode gives the node an id and one reference,
	// starts its control thread (event loopers) and runs NodeRegistered on
	// it, waiting (bounded) until it has run. UnregisterNode forgets the
	// node and breaks its connections: the other ends get Disconnect /
	// Disconnected on their threads (not waited for).
	status_t RegisterNode(BMediaNode* node);
	status_t UnregisterNode(BMediaNode* node);
	// Adds a reference (and fills `outNode`).
	status_t GetNodeFor(media_node_id node, media_node* outNode);
	// Drops a reference. At none left: the node's connections are broken
	// (its own Disconnect / Disconnected hooks are run on its thread and
	// waited for, never timing out, or on the caller once its thread is
	// gone; the other ends are told),
	// then the node is deleted through its DeleteHook.
	// B_NOT_ALLOWED from the node's own thread.
	status_t ReleaseNode(const media_node& node);
	status_t GetLiveNodeInfo(const media_node& node, live_node_info* outInfo);

	// Time sources. There is one: the system time source.
	status_t GetTimeSource(media_node* outNode);
	status_t GetSystemTimeSource(media_node* outNode);
	BTimeSource* MakeTimeSourceFor(const media_node& forNode);
	// Runs the node's SetTimeSource hook. B_MEDIA_BAD_NODE for an unknown
	// node or time source.
	status_t SetTimeSourceFor(media_node_id node, media_node_id timeSource);

	// The default video output (set by the desktop layer). B_NAME_NOT_FOUND
	// when there is none. GetVideoOutput adds a reference.
	status_t GetVideoOutput(media_node* outNode);
	status_t SetVideoOutput(const media_node& node);

	// Inputs and outputs, walked with the node's GetNextInput /
	// GetNextOutput, in the node's own order. Free: no source (inputs) or no
	// destination (outputs). `filterType` B_MEDIA_UNKNOWN_TYPE (or
	// B_MEDIA_NO_TYPE): any type; otherwise ports whose format type is that
	// type or a wildcard. At most `bufferSize` are copied; `outTotalCount`
	// gets the number copied.
	status_t GetFreeInputsFor(const media_node& node, media_input* outInputs, int32 bufferSize,
		int32* outTotalCount, media_type filterType = B_MEDIA_UNKNOWN_TYPE);
	status_t GetConnectedInputsFor(const media_node& node, media_input* outInputs,
		int32 bufferSize, int32* outTotalCount);
	status_t GetAllInputsFor(const media_node& node, media_input* outInputs, int32 bufferSize,
		int32* outTotalCount);
	status_t GetFreeOutputsFor(const media_node& node, media_output* outOutputs, int32 bufferSize,
		int32* outTotalCount, media_type filterType = B_MEDIA_UNKNOWN_TYPE);
	status_t GetConnectedOutputsFor(const media_node& node, media_output* outOutputs,
		int32 bufferSize, int32* outTotalCount);
	status_t GetAllOutputsFor(const media_node& node, media_output* outOutputs, int32 bufferSize,
		int32* outTotalCount);

	// The current format of an output or input, as its node reports it now.
	status_t GetFormatFor(const media_output& output, media_format* ioFormat, uint32 flags = 0);
	status_t GetFormatFor(const media_input& input, media_format* ioFormat, uint32 flags = 0);

	// Connects (order above). `ioFormat` comes back as agreed; `outOutput`
	// and `outInput` describe the connection. B_MEDIA_BAD_SOURCE /
	// B_MEDIA_BAD_DESTINATION when no registered node has that port.
	status_t Connect(const media_source& from, const media_destination& to,
		media_format* ioFormat, media_output* outOutput, media_input* outInput);
	status_t Connect(const media_source& from, const media_destination& to,
		media_format* ioFormat, media_output* outOutput, media_input* outInput, uint32 flags,
		void* _reserved = nullptr);
	// Runs the producer's Disconnect, then the consumer's Disconnected.
	// B_MEDIA_BAD_NODE for unknown nodes, B_MEDIA_BAD_SOURCE /
	// B_MEDIA_BAD_DESTINATION when the port is not that node's,
	// B_MEDIA_NOT_CONNECTED when the roster made no such connection (the
	// hooks are run all the same).
	status_t Disconnect(media_node_id sourceNode, const media_source& source,
		media_node_id destinationNode, const media_destination& destination);

	// Run control: each runs the node's hook and waits for it to return.
	status_t SetRunModeNode(const media_node& node, BMediaNode::run_mode mode);
	status_t StartNode(const media_node& node, bigtime_t atPerformanceTime);
	status_t StopNode(const media_node& node, bigtime_t atPerformanceTime, bool immediate = false);
	status_t SeekNode(const media_node& node, bigtime_t toMediaTime,
		bigtime_t atPerformanceTime = 0);
	// Seek (to `atMediaTime` at `startPerformance`, only when it is not
	// -B_INFINITE_TIMEOUT), then Start at `startPerformance`, then Stop at
	// `stopPerformance`, in that order on the node's thread.
	status_t RollNode(const media_node& node, bigtime_t startPerformance,
		bigtime_t stopPerformance, bigtime_t atMediaTime = -B_INFINITE_TIMEOUT);
	status_t PrerollNode(const media_node& node);
	status_t GetLatencyFor(const media_node& producer, bigtime_t* outLatency);

	// File interfaces: runs SetRef / GetRef on the node's thread.
	status_t SetRefFor(const media_node& fileInterface, const entry_ref& file,
		bool createAndTruncate, bigtime_t* outLength);
	status_t GetRefFor(const media_node& fileInterface, entry_ref* outFile,
		char* outMimeType = nullptr);

	// Parameters. GetParameterWebFor gives a copy of the node's web that
	// the caller deletes; B_ERROR when the node has none.
	status_t GetParameterWebFor(const media_node& node, BParameterWeb** outWeb);
	// Queues the node's SetParameterValue (not waited for).
	status_t SetParameterValue(const media_node& node, int32 id, bigtime_t when,
		const void* value, size_t size);
	// Runs the node's GetParameterValue and waits for it.
	status_t GetParameterValue(const media_node& node, int32 id, bigtime_t* outLastChange,
		void* value, size_t* ioSize);

	// Watching. A watcher gets the notices of one node (or of every node) of
	// one kind (B_MEDIA_WILDCARD: every kind). StopWatching with fewer
	// arguments removes more: every notice of that node, or everything sent
	// to that messenger.
	status_t StartWatching(const BMessenger& where);
	status_t StartWatching(const BMessenger& where, int32 notificationType);
	status_t StartWatching(const BMessenger& where, const media_node& node,
		int32 notificationType);
	status_t StopWatching(const BMessenger& where);
	status_t StopWatching(const BMessenger& where, int32 notificationType);
	status_t StopWatching(const BMessenger& where, const media_node& node,
		int32 notificationType);

	// For the framework: sends `message` to the watchers of `node` that
	// want its kind (message->what).
	void Broadcast(media_node_id node, BMessage* message);
	// The node registered with this id, or null.
	BMediaNode* NodeFor(media_node_id id);

	BMediaRoster(const BMediaRoster&) = delete;
	BMediaRoster& operator=(const BMediaRoster&) = delete;

private:
	BMediaRoster();
	~BMediaRoster();

	std::unique_ptr<RosterState> fState;
};
