/*
 * Holds what every node shares: its name, id, kinds, run mode, time source and control port, plus
 * do-nothing defaults for the hooks. Each constructor ends in the one that creates the port, so a
 * node has one before it is registered. Notices to watchers go out through the roster, while raw
 * messages written to a port id are queued there for the node's message hooks.
 */
#include "platform/media/MediaNode.h"

#include <vector>

#include "platform/app/Message.h"
#include "platform/media/MediaRoster.h"
#include "platform/media/NodePort.h"
#include "platform/media/TimeSource.h"

BMediaNode::BMediaNode(const char* name)
	: BMediaNode(name, -1, 0)
{
}

BMediaNode::BMediaNode(const char* name, media_node_id id, uint32 kinds)
	: fName(name != nullptr ? name : ""), fID(id), fKinds(kinds), fRunMode(B_INCREASE_LATENCY),
	  fTimeSource(nullptr), fPort(std::make_shared<NodePort>(this))
{
	// The whole name is kept (a file reader is named after its file's path,
	// which its video window's title comes from); the fixed-size copies in
	// node infos and outputs are cut to B_MEDIA_NAME_LENGTH - 1.
}

// Unregisters first, but only if an id was ever assigned (-1 means none). Messages left in the
// port are then dropped, not run: the derived parts of the node are already destroyed here.
BMediaNode::~BMediaNode()
{
	if (fID >= 0)
		BMediaRoster::Roster()->UnregisterNode(this);
	for (PortMessage& message : fPort->Close()) {
		if (message.drop)
			message.drop();
	}
}

const char* BMediaNode::Name() const
{
	return fName.c_str();
}

media_node_id BMediaNode::ID() const
{
	return fID;
}

uint64 BMediaNode::Kinds() const
{
	return fKinds;
}

media_node BMediaNode::Node() const
{
	media_node node;
	node.node = fID;
	node.port = ControlPort();
	node.kind = uint32(fKinds.load());
	return node;
}

BMediaNode::run_mode BMediaNode::RunMode() const
{
	return run_mode(fRunMode.load());
}

BTimeSource* BMediaNode::TimeSource() const
{
	// Read once, so the null test and the result agree even if another thread changes the field in
	// between.
	BTimeSource* source = fTimeSource;
	return source != nullptr ? source : system_time_source();
}

port_id BMediaNode::ControlPort() const
{
	return fPort->ID();
}

BMediaAddOn* BMediaNode::AddOn(int32* /*internalID*/) const
{
	return nullptr;
}

void BMediaNode::Start(bigtime_t) {}
void BMediaNode::Stop(bigtime_t, bool) {}
void BMediaNode::Seek(bigtime_t, bigtime_t) {}
void BMediaNode::TimeWarp(bigtime_t, bigtime_t) {}
void BMediaNode::Preroll() {}

void BMediaNode::SetRunMode(run_mode mode)
{
	fRunMode = mode;
}

void BMediaNode::SetTimeSource(BTimeSource* timeSource)
{
	fTimeSource = timeSource;
}

status_t BMediaNode::HandleMessage(int32, const void*, size_t)
{
	return B_ERROR;
}

void BMediaNode::HandleBadMessage(int32, const void*, size_t) {}

void BMediaNode::NodeRegistered() {}

status_t BMediaNode::RequestCompleted(const media_request_info&)
{
	return B_OK;
}

status_t BMediaNode::DeleteHook(BMediaNode* node)
{
	delete node;
	return B_OK;
}

bigtime_t BMediaNode::OfflineTime()
{
	return 0;
}

void BMediaNode::AddNodeKind(uint64 kind)
{
	fKinds |= kind;
}

status_t BMediaNode::ReportError(node_error what, const BMessage* info)
{
	BMessage message;
	if (info != nullptr)
		message = *info;
	// Set after the copy, which would overwrite it. The id field is removed before it is added,
	// since adding to an existing name would append a second value behind the one from info.
	message.what = uint32(what);
	message.RemoveName("be:node_id");
	message.AddInt32("be:node_id", ID());
	BMediaRoster::Roster()->Broadcast(ID(), &message);
	return B_OK;
}

status_t BMediaNode::NodeStopped(bigtime_t whenPerformance)
{
	BMessage message(B_MEDIA_NODE_STOPPED);
	message.AddInt32("be:node_id", ID());
	message.AddInt64("be:performance_time", whenPerformance);
	BMediaRoster::Roster()->Broadcast(ID(), &message);
	return B_OK;
}

status_t write_media_port(port_id port, int32 code, const void* data, size_t size)
{
	std::shared_ptr<NodePort> target = find_port(port);
	if (!target || (data == nullptr && size > 0))
		return B_BAD_PORT_ID;
	// The caller's buffer may be gone when the message runs, so the closure shares ownership of a
	// copy. Null data with size 0 gives an empty message.
	auto bytes = std::make_shared<std::vector<uint8>>(
		static_cast<const uint8*>(data), static_cast<const uint8*>(data) + size);
	BMediaNode* node = target->Node();
	status_t status = post_to_port(target, [node, code, bytes]() {
		if (node->HandleMessage(code, bytes->data(), bytes->size()) != B_OK)
			node->HandleBadMessage(code, bytes->data(), bytes->size());
	});
	// B_OK means the message was accepted, not that the node understood it. Any posting failure,
	// such as B_MEDIA_BAD_NODE from a closed port, becomes B_BAD_PORT_ID.
	return status == B_OK ? B_OK : B_BAD_PORT_ID;
}
