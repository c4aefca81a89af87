// A window on the GUI thread for the tests of this folder, and a looper
// that collects what reaches it.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "platform/app/Looper.h"
#include "platform/app/Message.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/InterfaceTesting.h"
#include "platform/interface/View.h"
#include "platform/interface/Window.h"

using namespace interface_testing;

// Collects copies of the messages handled by a window or a view.
struct MessageLog {
	std::vector<BMessage> messages;
	std::vector<uint32> Codes() const
	{
		std::vector<uint32> codes;
		for (const BMessage& m : messages)
			codes.push_back(m.what);
		return codes;
	}
	const BMessage* Last(uint32 what) const
	{
		for (auto it = messages.rbegin(); it != messages.rend(); ++it)
			if (it->what == what)
				return &*it;
		return nullptr;
	}
};

class LogWindow : public BWindow {
public:
	explicit LogWindow(BRect frame = BRect(100, 100, 299, 199))
		: BWindow(frame, "test", B_TITLED_WINDOW, 0)
	{
	}
	void MessageReceived(BMessage* message) override { log.messages.push_back(*message); }
	MessageLog log;
};

class GuiTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		window = new LogWindow();
		window->Show();
		process_gui_events();
	}
	void TearDown() override
	{
		window->Lock();
		window->Quit();
		process_gui_events();
	}
	// The pixel word (0x00RRGGBB) of a view's backing image.
	static uint32 Pixel(BView* view, int x, int y)
	{
		BBitmap* image = view->CopyBackingImage();
		uint32 word = 0;
		if (x >= 0 && y >= 0 && x < image->PixelWidth() && y < image->PixelHeight())
			word = reinterpret_cast<const uint32*>(static_cast<const uint8*>(image->Bits())
				+ size_t(y) * image->BytesPerRow())[x];
		delete image;
		return word & 0x00ffffffu;
	}
	LogWindow* window = nullptr;
};
