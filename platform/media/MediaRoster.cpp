/*
 * Keeps the table of registered nodes, their connections and the watchers, and carries calls from
 * any thread to the nodes. A request usually looks up the node's port under the state lock,
 * releases the lock, and then runs a hook through call_on_port or post_to_port. Arguments and
 * answers that must outlive the caller's wait travel in shared objects. Connect negotiates between
 * two ports and records the result; Disconnect, UnregisterNode and ReleaseNode take such records
 * out again and inform the ends. Reference counts decide when ReleaseNode deletes a node.
 */
#include "platform/media/MediaRoster.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/app/Message.h"
#include "platform/app/Messenger.h"
#include "platform/media/BufferConsumer.h"
#include "platform/media/BufferProducer.h"
#include "platform/media/Controllable.h"
#include "platform/media/FileInterface.h"
#include "platform/media/MediaEventLooper.h"
#include "platform/media/NodePort.h"
#include "platform/media/ParameterWeb.h"
#include "platform/media/TimeSource.h"

namespace {

constexpr media_node_id kSystemTimeSourceID = 1;
constexpr int32 kMaxPorts = 1024;  // guards against a node whose cookies never end

// The count starts at 1 on registration, rises with GetNodeFor and falls with ReleaseNode. Holding
// the port here lets lookups hand out a shared pointer to it.
struct NodeEntry {
	BMediaNode* node;
	std::shared_ptr<NodePort> port;
	int32 references;
};

// Written only after both ends have agreed, with the source and destination that came out of the
// negotiation, which may differ from those asked for.
struct Connection {
	media_node_id producer;
	media_node_id consumer;
	media_source source;
	media_destination destination;
};

// The two filters are independent, and a notice must pass both.
struct Watcher {
	BMessenger messenger;
	media_node_id node;  // -1: every node
	int32 what;          // B_MEDIA_WILDCARD: every notice
};

}  // namespace

// `lock` guards the other fields. It is released before node hooks run, because a hook may call
// the roster and would block on this mutex, which is not recursive.
struct RosterState {
	std::mutex lock;
	std::unordered_map<media_node_id, NodeEntry> nodes;
	std::vector<Connection> connections;
	std::vector<Watcher> watchers;
	// The first node gets id 2, since 1 belongs to the system time source. Ids only count upwards
	// and are not handed out twice, even after a failed registration.
	media_node_id nextID = kSystemTimeSourceID + 1;
	media_node_id videoOutput = -1;
	bigtime_t timeout = 5000000;
};

BTimeSource* system_time_source()
{
	// Created on first use, which the language makes thread-safe for a local static, and never
	// deleted, so the pointer stays valid until the process ends.
	static BTimeSource* sSource = new BTimeSource(kSystemTimeSourceID);
	return sSource;
}

BMediaRoster::BMediaRoster() : fState(std::make_unique<RosterState>()) {}

BMediaRoster::~BMediaRoster() = default;

BMediaRoster* BMediaRoster::Roster(status_t* outError)
{
	// Never destroyed: node threads may use it while the process exits.
	static BMediaRoster* sRoster = new BMediaRoster;
	if (outError != nullptr)
		*outError = B_OK;
	return sRoster;
}

BMediaRoster* BMediaRoster::CurrentRoster()
{
	return Roster();
}

bigtime_t BMediaRoster::Timeout() const
{
	std::lock_guard<std::mutex> lock(fState->lock);
	return fState->timeout;
}

void BMediaRoster::SetTimeout(bigtime_t timeout)
{
	std::lock_guard<std::mutex> lock(fState->lock);
	// A negative timeout becomes 0.
	fState->timeout = std::max<bigtime_t>(timeout, 0);
}

namespace {

// The port of a registered node, or null.
std::shared_ptr<NodePort> port_of(RosterState& state, media_node_id id)
{
	// The shared pointer keeps the port object alive after the lock is released, even if the node
	// is unregistered meanwhile.
	std::lock_guard<std::mutex> lock(state.lock);
	auto it = state.nodes.find(id);
	return it == state.nodes.end() ? nullptr : it->second.port;
}

// The port of the registered node that owns port id `port`, or null.
std::shared_ptr<NodePort> node_port(port_id port)
{
	// Looks up by port id rather than node id, and treats a closed port as unknown.
	std::shared_ptr<NodePort> found = find_port(port);
	return found && !found->IsClosed() ? found : nullptr;
}

// Tells the surviving end of each broken connection. For a connection from node 5 to node 7 with
// `gone` = 5, only node 7 hears of it, through Disconnected. A node connected to itself gets
// nothing here. The calls are posted without waiting, so a busy neighbour does not hold up the
// caller.
void tell_other_ends(const std::vector<Connection>& broken, media_node_id gone)
{
	for (const Connection& c : broken) {
		if (c.producer != gone) {
			std::shared_ptr<NodePort> port = find_port(c.source.port);
			if (port && port->producer != nullptr) {
				BBufferProducer* producer = port->producer;
				// `c` is captured by value, as the list may be gone when the message runs.
				post_to_port(port, [producer, c]() { producer->Disconnect(c.source, c.destination); });
			}
		}
		if (c.consumer != gone) {
			std::shared_ptr<NodePort> port = find_port(c.destination.port);
			if (port && port->consumer != nullptr) {
				BBufferConsumer* consumer = port->consumer;
				post_to_port(port,
					[consumer, c]() { consumer->Disconnected(c.source, c.destination); });
			}
		}
	}
}

// Removes the connections in which the node is either end and returns them. The caller must hold
// state.lock, which is not taken here.
std::vector<Connection> take_connections(RosterState& state, media_node_id id)
{
	std::vector<Connection> taken;
	auto& list = state.connections;
	for (auto it = list.begin(); it != list.end();) {
		if (it->producer == id || it->consumer == id) {
			taken.push_back(*it);
			// erase returns the following element, so only the other branch advances.
			it = list.erase(it);
		} else {
			++it;
		}
	}
	return taken;
}

}  // namespace

// --- registration

status_t BMediaRoster::RegisterNode(BMediaNode* node)
{
	if (node == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<NodePort> port = node->Port();
	{
		std::lock_guard<std::mutex> lock(fState->lock);
		// An id alone does not refuse the node; the table must also hold an entry for that id.
		if (node->fID >= 0 && fState->nodes.count(node->fID) > 0)
			return B_MEDIA_NODE_ALREADY_EXISTS;
		if (port->IsClosed())
			return B_MEDIA_BAD_NODE;
		// The casts are done once, before the port is published, so whoever finds the port sees
		// them filled in. A null pointer means that the node lacks that interface, and later calls
		// test for it.
		port->consumer = dynamic_cast<BBufferConsumer*>(node);
		port->producer = dynamic_cast<BBufferProducer*>(node);
		port->controllable = dynamic_cast<BControllable*>(node);
		port->fileInterface = dynamic_cast<BFileInterface*>(node);
		port->looper = dynamic_cast<BMediaEventLooper*>(node);
		media_node_id id = fState->nextID++;
		node->fID = id;
		// The 1 is the reference held by whoever registered the node.
		fState->nodes[id] = NodeEntry{node, port, 1};
	}
	publish_port(port);
	if (port->looper != nullptr && !port->looper->StartThread()) {
		// No thread to run the node's hooks: it is not registered, and
		// nothing waits for a thread that never came.
		withdraw_port(port->ID());
		std::lock_guard<std::mutex> lock(fState->lock);
		// Erased before fID is reset, because fID is the key.
		fState->nodes.erase(node->fID);
		node->fID = -1;
		return B_NO_MORE_THREADS;
	}
	BControllable* controllable = port->controllable;
	// The node's own new thread takes this first: it is waited for, so that
	// a registered node has always run NodeRegistered.
	return call_on_port(port, [node, controllable]() {
		if (controllable != nullptr)
			controllable->Web();  // names the registered node
		node->NodeRegistered();
		return B_OK;
	}, B_INFINITE_TIMEOUT);
}

// Takes the node out of the table whatever its reference count, without deleting it.
status_t BMediaRoster::UnregisterNode(BMediaNode* node)
{
	if (node == nullptr)
		return B_BAD_VALUE;
	std::vector<Connection> broken;
	media_node_id id = node->fID;
	{
		std::lock_guard<std::mutex> lock(fState->lock);
		auto it = fState->nodes.find(id);
		// The pointer is compared as well as the id, so a node cannot remove an entry that belongs
		// to another.
		if (id < 0 || it == fState->nodes.end() || it->second.node != node)
			return B_MEDIA_BAD_NODE;
		fState->nodes.erase(it);
		broken = take_connections(*fState, id);
		// Otherwise the default output would go on naming a node that no longer exists.
		if (fState->videoOutput == id)
			fState->videoOutput = -1;
	}
	withdraw_port(node->ControlPort());
	// The node's destructor tests this id and does not unregister a second time.
	node->fID = -1;
	// Called after the lock is released and the port withdrawn; the list was taken out under the
	// lock, so no other call reports the same connections.
	tell_other_ends(broken, id);
	return B_OK;
}

status_t BMediaRoster::GetNodeFor(media_node_id id, media_node* outNode)
{
	if (outNode == nullptr)
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> lock(fState->lock);
	auto it = fState->nodes.find(id);
	if (it == fState->nodes.end())
		return B_MEDIA_BAD_NODE;
	// Each successful call adds a reference that the caller gives back with ReleaseNode.
	it->second.references++;
	*outNode = it->second.node->Node();
	return B_OK;
}

status_t BMediaRoster::ReleaseNode(const media_node& node)
{
	BMediaNode* target;
	std::shared_ptr<NodePort> port;
	std::vector<Connection> broken;
	{
		std::lock_guard<std::mutex> lock(fState->lock);
		auto it = fState->nodes.find(node.node);
		if (it == fState->nodes.end())
			return B_MEDIA_BAD_NODE;
		// Refused even if other references remain, and before the count changes, so a refused call
		// takes nothing away.
		if (it->second.port->IsServingThread())
			return B_NOT_ALLOWED;
		// After registration and one GetNodeFor the count is 2: the first release leaves 1 and
		// returns here, the second reaches 0 and goes on to delete the node.
		if (--it->second.references > 0)
			return B_OK;
		// The entry stays in the table for now, since the node's destructor removes it through
		// UnregisterNode. The connections are taken out already, so that later call finds none of
		// them to report again.
		target = it->second.node;
		port = it->second.port;
		broken = take_connections(*fState, node.node);
	}
	// Break the connections: the node's own hooks run on its thread and are
	// waited for however busy it is, so a disconnect never times out; once
	// its thread is gone they run here, as nothing else can run them. The
	// other ends are told.
	for (const Connection& c : broken) {
		// Two separate tests, because a node connected to itself must run both of its hooks.
		if (c.producer == node.node && port->producer != nullptr) {
			BBufferProducer* producer = port->producer;
			if (call_on_port(port, [producer, c]() {
					producer->Disconnect(c.source, c.destination);
					return B_OK;
				}, B_INFINITE_TIMEOUT) != B_OK)
				producer->Disconnect(c.source, c.destination);
		}
		if (c.consumer == node.node && port->consumer != nullptr) {
			BBufferConsumer* consumer = port->consumer;
			if (call_on_port(port, [consumer, c]() {
					consumer->Disconnected(c.source, c.destination);
					return B_OK;
				}, B_INFINITE_TIMEOUT) != B_OK)
				consumer->Disconnected(c.source, c.destination);
		}
	}
	tell_other_ends(broken, node.node);
	target->DeleteHook(target);
	// A DeleteHook that kept the node alive leaves it registered with no
	// references; forget it so that its id no longer answers.
	{
		// The node may be deleted by now, so `target` is only compared, never followed. The count
		// is checked too, so that an entry which gained a reference meanwhile stays.
		std::lock_guard<std::mutex> lock(fState->lock);
		auto it = fState->nodes.find(node.node);
		if (it != fState->nodes.end() && it->second.node == target && it->second.references <= 0)
			fState->nodes.erase(it);
	}
	return B_OK;
}

status_t BMediaRoster::GetLiveNodeInfo(const media_node& node, live_node_info* outInfo)
{
	if (outInfo == nullptr)
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> lock(fState->lock);
	auto it = fState->nodes.find(node.node);
	if (it == fState->nodes.end())
		return B_MEDIA_BAD_NODE;
	outInfo->node = it->second.node->Node();
	// strncpy leaves a long name without a terminator; the next line supplies it.
	std::strncpy(outInfo->name, it->second.node->Name(), B_MEDIA_NAME_LENGTH - 1);
	outInfo->name[B_MEDIA_NAME_LENGTH - 1] = '\0';
	return B_OK;
}

// Returns a bare pointer and adds no reference, so the caller must know by other means that the
// node stays alive.
BMediaNode* BMediaRoster::NodeFor(media_node_id id)
{
	std::lock_guard<std::mutex> lock(fState->lock);
	auto it = fState->nodes.find(id);
	return it == fState->nodes.end() ? nullptr : it->second.node;
}

// --- time sources and defaults

status_t BMediaRoster::GetTimeSource(media_node* outNode)
{
	return GetSystemTimeSource(outNode);
}

// Describes the system time source directly, without the node table and without counting a
// reference.
status_t BMediaRoster::GetSystemTimeSource(media_node* outNode)
{
	if (outNode == nullptr)
		return B_BAD_VALUE;
	*outNode = system_time_source()->Node();
	return B_OK;
}

BTimeSource* BMediaRoster::MakeTimeSourceFor(const media_node& forNode)
{
	BMediaNode* node = NodeFor(forNode.node);
	// An unknown node gets the system time source, so the result is never null.
	return node != nullptr ? node->TimeSource() : system_time_source();
}

status_t BMediaRoster::SetTimeSourceFor(media_node_id node, media_node_id timeSource)
{
	// The system time source is the only one accepted; any other id fails before the node is
	// looked up.
	if (timeSource != kSystemTimeSourceID)
		return B_MEDIA_BAD_NODE;
	std::shared_ptr<NodePort> port = port_of(*fState, node);
	if (!port)
		return B_MEDIA_BAD_NODE;
	BMediaNode* target = port->Node();
	BTimeSource* source = system_time_source();
	return call_on_port(port, [target, source]() {
		// Stored before the hook runs, so TimeSource() is right even if an override does not call
		// the base method.
		target->fTimeSource = source;
		target->SetTimeSource(source);
		return B_OK;
	}, Timeout());
}

status_t BMediaRoster::GetVideoOutput(media_node* outNode)
{
	if (outNode == nullptr)
		return B_BAD_VALUE;
	media_node_id id;
	{
		// Only the id is read under the lock; GetNodeFor takes the same mutex and would deadlock
		// inside this block.
		std::lock_guard<std::mutex> lock(fState->lock);
		id = fState->videoOutput;
	}
	if (id < 0)
		return B_NAME_NOT_FOUND;
	// Success adds a reference for the caller. A node that went away since the id was read counts
	// as no output at all.
	status_t status = GetNodeFor(id, outNode);
	return status == B_OK ? B_OK : B_NAME_NOT_FOUND;
}

status_t BMediaRoster::SetVideoOutput(const media_node& node)
{
	std::lock_guard<std::mutex> lock(fState->lock);
	// A negative id clears the default.
	if (node.node < 0) {
		fState->videoOutput = -1;
		return B_OK;
	}
	auto it = fState->nodes.find(node.node);
	// Only a registered consumer qualifies. Its reference count stays as it is, so being the
	// default does not keep a node alive.
	if (it == fState->nodes.end() || it->second.port->consumer == nullptr)
		return B_MEDIA_BAD_NODE;
	fState->videoOutput = node.node;
	return B_OK;
}

// --- inputs and outputs

namespace {

struct PortList {
	std::vector<media_input> inputs;
	std::vector<media_output> outputs;
};

// Walks the consumer's inputs on the node's own thread. `out` is written only on success, so a
// failed call leaves the caller's vector as it was.
status_t list_inputs(const std::shared_ptr<NodePort>& port, std::vector<media_input>* out,
	bigtime_t timeout)
{
	if (!port)
		return B_MEDIA_BAD_NODE;
	BBufferConsumer* consumer = port->consumer;
	if (consumer == nullptr)
		return B_MEDIA_BAD_NODE;
	// Shared with the queued function, so the list still exists if the wait ends before the
	// function does.
	auto list = std::make_shared<PortList>();
	status_t status = call_on_port(port, [consumer, list]() {
		int32 cookie = 0;
		for (int32 i = 0; i < kMaxPorts; i++) {
			media_input input;
			if (consumer->GetNextInput(&cookie, &input) != B_OK)
				break;
			list->inputs.push_back(input);
		}
		// Reached both when the node runs out of inputs and when the limit stops the walk, so the
		// cookie is given back either way.
		consumer->DisposeInputCookie(cookie);
		return B_OK;
	}, timeout);
	if (status == B_OK)
		*out = list->inputs;
	return status;
}

// The counterpart of list_inputs for a producer, with the same limit, cookie handling and
// treatment of `out`.
status_t list_outputs(const std::shared_ptr<NodePort>& port, std::vector<media_output>* out,
	bigtime_t timeout)
{
	if (!port)
		return B_MEDIA_BAD_NODE;
	BBufferProducer* producer = port->producer;
	if (producer == nullptr)
		return B_MEDIA_BAD_NODE;
	auto list = std::make_shared<PortList>();
	status_t status = call_on_port(port, [producer, list]() {
		int32 cookie = 0;
		for (int32 i = 0; i < kMaxPorts; i++) {
			media_output output;
			if (producer->GetNextOutput(&cookie, &output) != B_OK)
				break;
			list->outputs.push_back(output);
		}
		producer->DisposeOutputCookie(cookie);
		return B_OK;
	}, timeout);
	if (status == B_OK)
		*out = list->outputs;
	return status;
}

bool type_fits(media_type have, media_type want)
{
	// A wanted type of unknown or none accepts everything, and an end that has no type yet fits
	// any request. An end whose own type is B_MEDIA_UNKNOWN_TYPE gets no such pass: it fails a
	// request for a specific other type.
	return want == B_MEDIA_UNKNOWN_TYPE || want == B_MEDIA_NO_TYPE || have == want
		|| have == B_MEDIA_NO_TYPE;
}

template<typename T, typename Keep>
status_t copy_out(const std::vector<T>& all, T* out, int32 bufferSize, int32* outTotal, Keep keep)
{
	// A null `out` is allowed when bufferSize is 0 or less; the total is then 0.
	if (outTotal == nullptr || (out == nullptr && bufferSize > 0))
		return B_BAD_VALUE;
	int32 count = 0;
	for (const T& item : all) {
		if (!keep(item))
			continue;
		// Stops at the caller's capacity, and the total is the number copied: with five matches
		// and room for three it is 3.
		if (count >= bufferSize)
			break;
		out[count++] = item;
	}
	*outTotal = count;
	return B_OK;
}

}  // namespace

// Free means that the node itself reports a null source for the input; the roster's own list of
// connections is not consulted.
status_t BMediaRoster::GetFreeInputsFor(const media_node& node, media_input* outInputs,
	int32 bufferSize, int32* outTotalCount, media_type filterType)
{
	std::vector<media_input> all;
	status_t status = list_inputs(port_of(*fState, node.node), &all, Timeout());
	if (status != B_OK)
		return status;
	return copy_out(all, outInputs, bufferSize, outTotalCount, [filterType](const media_input& in) {
		return in.source == media_source::null && type_fits(in.format.type, filterType);
	});
}

status_t BMediaRoster::GetConnectedInputsFor(const media_node& node, media_input* outInputs,
	int32 bufferSize, int32* outTotalCount)
{
	std::vector<media_input> all;
	status_t status = list_inputs(port_of(*fState, node.node), &all, Timeout());
	if (status != B_OK)
		return status;
	return copy_out(all, outInputs, bufferSize, outTotalCount,
		[](const media_input& in) { return in.source != media_source::null; });
}

status_t BMediaRoster::GetAllInputsFor(const media_node& node, media_input* outInputs,
	int32 bufferSize, int32* outTotalCount)
{
	std::vector<media_input> all;
	status_t status = list_inputs(port_of(*fState, node.node), &all, Timeout());
	if (status != B_OK)
		return status;
	return copy_out(all, outInputs, bufferSize, outTotalCount,
		[](const media_input&) { return true; });
}

// An output is free while its destination is null, the mirror of the test for inputs.
status_t BMediaRoster::GetFreeOutputsFor(const media_node& node, media_output* outOutputs,
	int32 bufferSize, int32* outTotalCount, media_type filterType)
{
	std::vector<media_output> all;
	status_t status = list_outputs(port_of(*fState, node.node), &all, Timeout());
	if (status != B_OK)
		return status;
	return copy_out(all, outOutputs, bufferSize, outTotalCount,
		[filterType](const media_output& out) {
			return out.destination == media_destination::null
				&& type_fits(out.format.type, filterType);
		});
}

status_t BMediaRoster::GetConnectedOutputsFor(const media_node& node, media_output* outOutputs,
	int32 bufferSize, int32* outTotalCount)
{
	std::vector<media_output> all;
	status_t status = list_outputs(port_of(*fState, node.node), &all, Timeout());
	if (status != B_OK)
		return status;
	return copy_out(all, outOutputs, bufferSize, outTotalCount,
		[](const media_output& out) { return out.destination != media_destination::null; });
}

status_t BMediaRoster::GetAllOutputsFor(const media_node& node, media_output* outOutputs,
	int32 bufferSize, int32* outTotalCount)
{
	std::vector<media_output> all;
	status_t status = list_outputs(port_of(*fState, node.node), &all, Timeout());
	if (status != B_OK)
		return status;
	return copy_out(all, outOutputs, bufferSize, outTotalCount,
		[](const media_output&) { return true; });
}

status_t BMediaRoster::GetFormatFor(const media_output& output, media_format* ioFormat, uint32)
{
	if (ioFormat == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<NodePort> port = node_port(output.source.port);
	if (!port || port->producer == nullptr)
		return B_MEDIA_BAD_SOURCE;
	// The node is asked anew, so the answer is the format its output has now, not the one in the
	// caller's possibly older copy.
	std::vector<media_output> all;
	status_t status = list_outputs(port, &all, Timeout());
	if (status != B_OK)
		return status;
	for (const media_output& candidate : all) {
		// Matched by source alone. If no output has it, ioFormat keeps its old contents and the
		// call fails.
		if (candidate.source == output.source) {
			*ioFormat = candidate.format;
			return B_OK;
		}
	}
	return B_MEDIA_BAD_SOURCE;
}

status_t BMediaRoster::GetFormatFor(const media_input& input, media_format* ioFormat, uint32)
{
	if (ioFormat == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<NodePort> port = node_port(input.destination.port);
	if (!port || port->consumer == nullptr)
		return B_MEDIA_BAD_DESTINATION;
	std::vector<media_input> all;
	status_t status = list_inputs(port, &all, Timeout());
	if (status != B_OK)
		return status;
	for (const media_input& candidate : all) {
		// Inputs are matched by destination, as outputs are by source.
		if (candidate.destination == input.destination) {
			*ioFormat = candidate.format;
			return B_OK;
		}
	}
	return B_MEDIA_BAD_DESTINATION;
}

// --- connections

status_t BMediaRoster::Connect(const media_source& from, const media_destination& to,
	media_format* ioFormat, media_output* outOutput, media_input* outInput)
{
	return Connect(from, to, ioFormat, outOutput, outInput, 0);
}

// Five calls in a fixed order: FormatProposal on the producer, AcceptFormat on the consumer,
// PrepareToConnect on the producer, Connected on the consumer, Connect on the producer. The first
// three end the attempt on failure. Once PrepareToConnect has succeeded, the last call is made
// whatever the consumer answers.
status_t BMediaRoster::Connect(const media_source& from, const media_destination& to,
	media_format* ioFormat, media_output* outOutput, media_input* outInput, uint32, void*)
{
	if (ioFormat == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<NodePort> producerPort = node_port(from.port);
	if (!producerPort || producerPort->producer == nullptr)
		return B_MEDIA_BAD_SOURCE;
	std::shared_ptr<NodePort> consumerPort = node_port(to.port);
	if (!consumerPort || consumerPort->consumer == nullptr)
		return B_MEDIA_BAD_DESTINATION;
	BBufferProducer* producer = producerPort->producer;
	BBufferConsumer* consumer = consumerPort->consumer;
	bigtime_t timeout = Timeout();

	struct Negotiation {
		media_format format;
		media_source source;
		media_destination destination;
		media_input input;
		char name[B_MEDIA_NAME_LENGTH] = {};
	};
	// Each step reads and may change this shared record, so a format adjusted by one end is what
	// the other sees next. ioFormat is written only at the end, so a failed attempt leaves it
	// unchanged.
	auto n = std::make_shared<Negotiation>();
	n->format = *ioFormat;
	n->source = from;
	n->destination = to;

	status_t status = call_on_port(producerPort,
		[producer, n]() { return producer->FormatProposal(n->source, &n->format); }, timeout);
	if (status != B_OK)
		return status;
	status = call_on_port(consumerPort,
		[consumer, n]() { return consumer->AcceptFormat(n->destination, &n->format); }, timeout);
	if (status != B_OK)
		return status;
	status = call_on_port(producerPort, [producer, n]() {
		// Starts out as the requested source, so a producer that leaves it alone, or sets it to
		// null, keeps that one.
		media_source source = n->source;
		status_t result = producer->PrepareToConnect(n->source, n->destination, &n->format,
			&source, n->name);
		if (source != media_source::null)
			n->source = source;
		// Ends the name within the array whatever the producer wrote.
		n->name[B_MEDIA_NAME_LENGTH - 1] = '\0';
		return result;
	}, timeout);
	if (status != B_OK)
		return status;
	status_t connected = call_on_port(consumerPort, [consumer, n]() {
		// Filled in first, so a consumer that leaves its input untouched still yields a usable
		// description.
		n->input.source = n->source;
		n->input.destination = n->destination;
		n->input.format = n->format;
		status_t result = consumer->Connected(n->source, n->destination, n->format, &n->input);
		// The consumer may answer with another destination; a null one falls back to the one asked
		// for.
		if (n->input.destination == media_destination::null)
			n->input.destination = n->destination;
		// Set again because the source was settled with the producer, and what the consumer wrote
		// here does not count.
		n->input.source = n->source;
		return result;
	}, timeout);
	// The producer's Connect completes or undoes what PrepareToConnect
	// reserved: it is always waited for.
	status = call_on_port(producerPort, [producer, n, connected]() {
		// After a refusal the producer gets the failing status and the original destination, since
		// the consumer's answer names no valid input.
		producer->Connect(connected, n->source,
			connected == B_OK ? n->input.destination : n->destination, n->format, n->name);
		n->name[B_MEDIA_NAME_LENGTH - 1] = '\0';
		return B_OK;
	}, B_INFINITE_TIMEOUT);
	// The consumer's refusal is the cause, so it takes precedence over the outcome of the
	// producer's last call.
	if (connected != B_OK)
		return connected;
	if (status != B_OK)
		return status;

	{
		std::lock_guard<std::mutex> lock(fState->lock);
		// Recorded under the negotiated ends, so Disconnect must be given those to find the entry.
		// If the producer moved the source, the one first passed to Connect will not match.
		fState->connections.push_back(Connection{producerPort->Node()->ID(),
			consumerPort->Node()->ID(), n->source, n->input.destination});
	}
	*ioFormat = n->format;
	if (outOutput != nullptr) {
		outOutput->node = producerPort->Node()->Node();
		outOutput->source = n->source;
		outOutput->destination = n->input.destination;
		outOutput->format = n->format;
		std::memcpy(outOutput->name, n->name, B_MEDIA_NAME_LENGTH);
	}
	if (outInput != nullptr) {
		*outInput = n->input;
		// The consumer did not name its node in the input, so it is filled in here.
		if (outInput->node.node < 0)
			outInput->node = consumerPort->Node()->Node();
	}
	return B_OK;
}

status_t BMediaRoster::Disconnect(media_node_id sourceNode, const media_source& source,
	media_node_id destinationNode, const media_destination& destination)
{
	std::shared_ptr<NodePort> producerPort = port_of(*fState, sourceNode);
	std::shared_ptr<NodePort> consumerPort = port_of(*fState, destinationNode);
	if (!producerPort || !consumerPort)
		return B_MEDIA_BAD_NODE;
	// The port in each end must belong to the node named with it, so that one node's hook never
	// receives another node's source or destination.
	if (producerPort->producer == nullptr || source.port != producerPort->ID())
		return B_MEDIA_BAD_SOURCE;
	if (consumerPort->consumer == nullptr || destination.port != consumerPort->ID())
		return B_MEDIA_BAD_DESTINATION;
	// An unrecorded connection does not stop the call: both ends still get their hooks, and then
	// the result is B_MEDIA_NOT_CONNECTED.
	bool known = false;
	{
		std::lock_guard<std::mutex> lock(fState->lock);
		auto& list = fState->connections;
		for (auto it = list.begin(); it != list.end(); ++it) {
			if (it->source == source && it->destination == destination) {
				list.erase(it);
				known = true;
				break;
			}
		}
	}
	BBufferProducer* producer = producerPort->producer;
	BBufferConsumer* consumer = consumerPort->consumer;
	// The roster has forgotten the connection: both ends must too, so both
	// are waited for.
	status_t first = call_on_port(producerPort, [producer, source, destination]() {
		producer->Disconnect(source, destination);
		return B_OK;
	}, B_INFINITE_TIMEOUT);
	status_t second = call_on_port(consumerPort, [consumer, source, destination]() {
		consumer->Disconnected(source, destination);
		return B_OK;
	}, B_INFINITE_TIMEOUT);
	// Both hooks have been requested by now; if both calls failed, the producer's error is the one
	// returned.
	if (first != B_OK)
		return first;
	if (second != B_OK)
		return second;
	return known ? B_OK : B_MEDIA_NOT_CONNECTED;
}

// --- run control

namespace {

// Shared path of the run control calls. B_OK means that the hook ran, not that its effect has
// happened: for an event looper, Start has then only queued its event.
status_t run_hook(const std::shared_ptr<NodePort>& port, bigtime_t timeout,
	std::function<void(BMediaNode*)> hook)
{
	if (!port)
		return B_MEDIA_BAD_NODE;
	BMediaNode* node = port->Node();
	return call_on_port(port, [node, hook]() {
		hook(node);
		return B_OK;
	}, timeout);
}

}  // namespace

status_t BMediaRoster::SetRunModeNode(const media_node& node, BMediaNode::run_mode mode)
{
	// Modes 1 to 5 pass; 0 and 6 are refused before the node is touched.
	if (mode < BMediaNode::B_OFFLINE || mode > BMediaNode::B_RECORDING)
		return B_BAD_VALUE;
	return run_hook(port_of(*fState, node.node), Timeout(), [mode](BMediaNode* target) {
		// Stored before the hook, so RunMode() is right even if an override does not call the base
		// method.
		target->fRunMode = mode;
		target->SetRunMode(mode);
	});
}

status_t BMediaRoster::StartNode(const media_node& node, bigtime_t atPerformanceTime)
{
	return run_hook(port_of(*fState, node.node), Timeout(),
		[atPerformanceTime](BMediaNode* target) { target->Start(atPerformanceTime); });
}

status_t BMediaRoster::StopNode(const media_node& node, bigtime_t atPerformanceTime,
	bool immediate)
{
	return run_hook(port_of(*fState, node.node), Timeout(),
		[atPerformanceTime, immediate](BMediaNode* target) {
			target->Stop(atPerformanceTime, immediate);
		});
}

status_t BMediaRoster::SeekNode(const media_node& node, bigtime_t toMediaTime,
	bigtime_t atPerformanceTime)
{
	return run_hook(port_of(*fState, node.node), Timeout(),
		[toMediaTime, atPerformanceTime](BMediaNode* target) {
			target->Seek(toMediaTime, atPerformanceTime);
		});
}

// Seek, start and stop go in one message, so no other message to the node can come between them.
status_t BMediaRoster::RollNode(const media_node& node, bigtime_t startPerformance,
	bigtime_t stopPerformance, bigtime_t atMediaTime)
{
	return run_hook(port_of(*fState, node.node), Timeout(),
		[=](BMediaNode* target) {
			// -B_INFINITE_TIMEOUT means no seek. The seek goes first because an event looper keeps
			// events of equal time in queue order, so the position is set before the start is
			// handled.
			if (atMediaTime != -B_INFINITE_TIMEOUT)
				target->Seek(atMediaTime, startPerformance);
			target->Start(startPerformance);
			target->Stop(stopPerformance, false);
		});
}

status_t BMediaRoster::PrerollNode(const media_node& node)
{
	return run_hook(port_of(*fState, node.node), Timeout(),
		[](BMediaNode* target) { target->Preroll(); });
}

status_t BMediaRoster::GetLatencyFor(const media_node& producer, bigtime_t* outLatency)
{
	if (outLatency == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<NodePort> port = port_of(*fState, producer.node);
	if (!port)
		return B_MEDIA_BAD_NODE;
	if (port->producer == nullptr)
		return B_MEDIA_BAD_NODE;
	BBufferProducer* target = port->producer;
	// The hook writes here rather than through the caller's pointer, which may be invalid once the
	// wait has ended. outLatency changes only on success.
	auto latency = std::make_shared<bigtime_t>(0);
	status_t status = call_on_port(port, [target, latency]() {
		return target->GetLatency(latency.get());
	}, Timeout());
	if (status == B_OK)
		*outLatency = *latency;
	return status;
}

// --- files

status_t BMediaRoster::SetRefFor(const media_node& fileInterface, const entry_ref& file,
	bool createAndTruncate, bigtime_t* outLength)
{
	std::shared_ptr<NodePort> port = port_of(*fState, fileInterface.node);
	if (!port || port->fileInterface == nullptr)
		return B_MEDIA_BAD_NODE;
	BFileInterface* target = port->fileInterface;
	// The hook gets a place for the length even when the caller passed null.
	auto length = std::make_shared<bigtime_t>(0);
	status_t status = call_on_port(port, [target, file, createAndTruncate, length]() {
		return target->SetRef(file, createAndTruncate, length.get());
	}, Timeout());
	if (outLength != nullptr && status == B_OK)
		*outLength = *length;
	return status;
}

// outMimeType may be null; otherwise it must have room for 256 bytes, the longest answer with its
// terminator.
status_t BMediaRoster::GetRefFor(const media_node& fileInterface, entry_ref* outFile,
	char* outMimeType)
{
	if (outFile == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<NodePort> port = port_of(*fState, fileInterface.node);
	if (!port || port->fileInterface == nullptr)
		return B_MEDIA_BAD_NODE;
	BFileInterface* target = port->fileInterface;
	struct Answer {
		entry_ref ref;
		char mime[256] = {};
	};
	auto answer = std::make_shared<Answer>();
	status_t status = call_on_port(port, [target, answer]() {
		return target->GetRef(&answer->ref, answer->mime);
	}, Timeout());
	if (status == B_OK) {
		*outFile = answer->ref;
		if (outMimeType != nullptr) {
			// Bounds the strcpy that follows, whatever the node put in the array.
			answer->mime[255] = '\0';
			std::strcpy(outMimeType, answer->mime);
		}
	}
	return status;
}

// --- parameters

status_t BMediaRoster::GetParameterWebFor(const media_node& node, BParameterWeb** outWeb)
{
	if (outWeb == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<NodePort> port = port_of(*fState, node.node);
	if (!port)
		return B_MEDIA_BAD_NODE;
	if (port->controllable == nullptr)
		return B_MEDIA_BAD_NODE;
	BControllable* target = port->controllable;
	// The inner unique_ptr frees the clone if nobody collects it, for instance when the caller's
	// wait has already ended.
	auto copy = std::make_shared<std::unique_ptr<BParameterWeb>>();
	status_t status = call_on_port(port, [target, copy]() {
		BParameterWeb* web = target->Web();
		if (web == nullptr)
			return B_ERROR;
		// Cloned on the node's thread, so the node's hooks cannot change the web during the copy.
		copy->reset(web->Clone());
		return B_OK;
	}, Timeout());
	if (status != B_OK)
		return status;
	*outWeb = copy->release();
	return B_OK;
}

// Posts the change without waiting: B_OK means that it was queued, and the node's own verdict is
// not returned.
status_t BMediaRoster::SetParameterValue(const media_node& node, int32 id, bigtime_t when,
	const void* value, size_t size)
{
	std::shared_ptr<NodePort> port = port_of(*fState, node.node);
	if (!port || port->controllable == nullptr)
		return B_MEDIA_BAD_NODE;
	BControllable* target = port->controllable;
	auto bytes = std::make_shared<std::vector<uint8>>();
	if (value != nullptr)
		bytes->assign(static_cast<const uint8*>(value), static_cast<const uint8*>(value) + size);
	// Remembered separately, as an empty vector cannot tell a null value from one of size 0. The
	// hook gets null exactly when the caller passed null.
	bool null = value == nullptr;
	return post_to_port(port, [target, id, when, bytes, null, size]() {
		target->SetParameterValue(id, when, null ? nullptr : bytes->data(), size);
	});
}

status_t BMediaRoster::GetParameterValue(const media_node& node, int32 id,
	bigtime_t* outLastChange, void* value, size_t* ioSize)
{
	if (value == nullptr || ioSize == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<NodePort> port = port_of(*fState, node.node);
	if (!port || port->controllable == nullptr)
		return B_MEDIA_BAD_NODE;
	BControllable* target = port->controllable;
	struct Answer {
		std::vector<uint8> bytes;
		size_t size = 0;
		bigtime_t lastChange = 0;
	};
	auto answer = std::make_shared<Answer>();
	// The node fills a buffer of the caller's capacity that outlives the wait; `value` is written
	// only after success.
	answer->bytes.assign(*ioSize, 0);
	answer->size = *ioSize;
	status_t status = call_on_port(port, [target, id, answer]() {
		size_t capacity = answer->bytes.size();
		status_t result = target->GetParameterValue(id, &answer->lastChange,
			answer->bytes.data(), &answer->size);
		// Limits what is copied back: a node that reports 12 bytes for a capacity of 8 yields 8.
		answer->size = std::min(answer->size, capacity);
		return result;
	}, Timeout());
	if (status != B_OK)
		return status;
	std::memcpy(value, answer->bytes.data(), answer->size);
	*ioSize = answer->size;
	if (outLastChange != nullptr)
		*outLastChange = answer->lastChange;
	return B_OK;
}

// --- watching

status_t BMediaRoster::StartWatching(const BMessenger& where)
{
	return StartWatching(where, B_MEDIA_WILDCARD);
}

status_t BMediaRoster::StartWatching(const BMessenger& where, int32 notificationType)
{
	if (!where.IsValid())
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> lock(fState->lock);
	// Repeated requests are not merged. Watching twice gives two entries and two copies of each
	// matching notice.
	fState->watchers.push_back(Watcher{where, -1, notificationType});
	return B_OK;
}

status_t BMediaRoster::StartWatching(const BMessenger& where, const media_node& node,
	int32 notificationType)
{
	if (!where.IsValid())
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> lock(fState->lock);
	// The node must be registered now; watching an id in advance is refused.
	if (fState->nodes.count(node.node) == 0)
		return B_MEDIA_BAD_NODE;
	fState->watchers.push_back(Watcher{where, node.node, notificationType});
	return B_OK;
}

namespace {

// Removes all matching entries, duplicates included, and returns B_BAD_VALUE when none matched.
// `match` runs under the lock, so it must not call the roster.
status_t remove_watchers(RosterState& state, std::function<bool(const Watcher&)> match)
{
	std::lock_guard<std::mutex> lock(state.lock);
	auto& list = state.watchers;
	size_t before = list.size();
	list.erase(std::remove_if(list.begin(), list.end(), match), list.end());
	return list.size() < before ? B_OK : B_BAD_VALUE;
}

}  // namespace

status_t BMediaRoster::StopWatching(const BMessenger& where)
{
	// Ends everything for this messenger, including its watches on single nodes.
	return remove_watchers(*fState, [&where](const Watcher& w) { return w.messenger == where; });
}

status_t BMediaRoster::StopWatching(const BMessenger& where, int32 notificationType)
{
	return remove_watchers(*fState, [&](const Watcher& w) {
		// Only watches on all nodes qualify. The wildcard removes every type, but a specific type
		// does not remove a wildcard watch: that entry's `what` differs.
		return w.messenger == where && w.node < 0
			&& (notificationType == B_MEDIA_WILDCARD || w.what == notificationType);
	});
}

status_t BMediaRoster::StopWatching(const BMessenger& where, const media_node& node,
	int32 notificationType)
{
	return remove_watchers(*fState, [&](const Watcher& w) {
		// As above, but for the watches set on this one node; those on all nodes stay.
		return w.messenger == where && w.node == node.node
			&& (notificationType == B_MEDIA_WILDCARD || w.what == notificationType);
	});
}

void BMediaRoster::Broadcast(media_node_id node, BMessage* message)
{
	if (message == nullptr)
		return;
	// Receivers are collected under the lock and served after it, so a slow delivery does not
	// block the roster.
	std::vector<BMessenger> targets;
	{
		std::lock_guard<std::mutex> lock(fState->lock);
		for (const Watcher& w : fState->watchers) {
			// A notice from node 7 reaches a wildcard watcher on node 7 or on all nodes, but not
			// one on node 8.
			if ((w.node < 0 || w.node == node)
				&& (w.what == B_MEDIA_WILDCARD || w.what == int32(message->what)))
				targets.push_back(w.messenger);
		}
	}
	for (const BMessenger& target : targets) {
		// Each receiver gets its own copy, so sending leaves the caller's message unchanged.
		BMessage copy(*message);
		target.SendMessage(&copy);
	}
}
