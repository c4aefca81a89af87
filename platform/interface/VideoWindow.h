// Private to the interface layer: the window of one video output connection.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/app/Messenger.h"
#include "platform/interface/View.h"
#include "platform/interface/Window.h"
#include "platform/media/MediaDefs.h"

class BBitmap;

// What the node thread and the window share for one connection.
struct VideoFrameSlot {
	std::mutex lock;
	std::vector<uint32> pixels;
	uint32 width = 0;
	uint32 height = 0;
	int64 frames = 0;
	bigtime_t lastTime = 0;
	BMessenger window;
	bool disconnected = false;
	media_node consumer;
	media_source source;
	media_destination destination;
	std::string title;
};

enum { kVideoFrameArrived = '_VFR', kVideoDisconnected = '_VDC' };

class VideoView : public BView {
public:
	VideoView(BRect frame, std::shared_ptr<VideoFrameSlot> slot);
	~VideoView() override;
	void Draw(BRect updateRect) override;

private:
	std::shared_ptr<VideoFrameSlot> fSlot;
	BBitmap* fFrame;
};

class VideoWindow : public BWindow {
public:
	VideoWindow(BRect frame, std::shared_ptr<VideoFrameSlot> slot);
	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

private:
	std::shared_ptr<VideoFrameSlot> fSlot;
	VideoView* fView;
};
