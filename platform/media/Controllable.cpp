/*
 * Keeps a node's parameter web and tells the node's watchers about parameter changes.
 * SetParameterWeb stamps the web with the node's identity, and Web renews that stamp when the
 * node's id no longer matches it. Both broadcasts pack the node's id and the parameter's id into a
 * message that goes out through the roster.
 */
#include "platform/media/Controllable.h"

#include "platform/app/Message.h"
#include "platform/media/MediaRoster.h"
#include "platform/media/ParameterWeb.h"

BControllable::BControllable() : BMediaNode("BControllable"), fWeb(nullptr)
{
	AddNodeKind(B_CONTROLLABLE);
}

BControllable::~BControllable()
{
	delete fWeb;
}

status_t BControllable::SetParameterWeb(BParameterWeb* web)
{
	// Setting the same web again must stop here, or the delete below would free the web being
	// kept.
	if (web == fWeb)
		return B_OK;
	delete fWeb;
	fWeb = web;
	if (fWeb != nullptr)
		fWeb->SetNode(Node());
	return B_OK;
}

BParameterWeb* BControllable::Web()
{
	// The node's id and port are known only once it is registered.
	if (fWeb != nullptr && fWeb->Node().node != ID())
		fWeb->SetNode(Node());
	return fWeb;
}

status_t BControllable::GetParameterValue(int32, bigtime_t*, void*, size_t*)
{
	return B_BAD_VALUE;
}

void BControllable::SetParameterValue(int32, bigtime_t, const void*, size_t) {}

status_t BControllable::StartControlPanel(BMessenger*)
{
	return B_ERROR;
}


status_t BControllable::BroadcastNewParameterValue(bigtime_t when, int32 id, void* newValue,
	size_t valueSize)
{
	BMessage message(B_MEDIA_NEW_PARAMETER_VALUE);
	message.AddInt32("be:node_id", ID());
	message.AddInt32("be:parameter", id);
	message.AddInt64("be:when", when);
	// A null newValue is given size 0, whatever valueSize says.
	message.AddData("be:value", B_RAW_TYPE, newValue, newValue != nullptr ? ssize_t(valueSize) : 0);
	BMediaRoster::Roster()->Broadcast(ID(), &message);
	return B_OK;
}

status_t BControllable::BroadcastChangedParameter(int32 id)
{
	BMessage message(B_MEDIA_PARAMETER_CHANGED);
	message.AddInt32("be:node_id", ID());
	message.AddInt32("be:parameter", id);
	BMediaRoster::Roster()->Broadcast(ID(), &message);
	return B_OK;
}
