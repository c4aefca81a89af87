// A node with parameters, described by a parameter web. SetParameterValue
// and GetParameterValue run on the node's thread; BParameter::SetValue and
// GetValue (from any thread) reach them through the node's port.
#pragma once

#include "platform/media/MediaNode.h"

class BMessenger;
class BParameterWeb;

class BControllable : public virtual BMediaNode {
public:
	BControllable();
	~BControllable() override;  // deletes the web

	// Takes ownership of `web` (deleting the previous one) and makes it name
	// this node. Call it from the constructor or on the node's thread.
	status_t SetParameterWeb(BParameterWeb* web);
	BParameterWeb* Web();
	bool LockParameterWeb() { return true; }
	void UnlockParameterWeb() {}

	// Hooks. The defaults: B_BAD_VALUE, and nothing.
	virtual status_t GetParameterValue(int32 id, bigtime_t* lastChange, void* value,
		size_t* ioSize);
	virtual void SetParameterValue(int32 id, bigtime_t when, const void* value, size_t size);
	virtual status_t StartControlPanel(BMessenger* outMessenger);  // B_ERROR: no panel

	// Sends B_MEDIA_NEW_PARAMETER_VALUE ('TRIL') to the node's watchers.
	status_t BroadcastNewParameterValue(bigtime_t when, int32 id, void* newValue,
		size_t valueSize);
	// Sends B_MEDIA_PARAMETER_CHANGED to the node's watchers.
	status_t BroadcastChangedParameter(int32 id);

private:
	BParameterWeb* fWeb;
};
