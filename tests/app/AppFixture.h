// One application object for a whole suite (start-up takes a second), with
// what it was asked to do recorded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DrawApp.h"
#include "platform/app/Message.h"
#include "platform/interface/InterfaceTesting.h"

using namespace interface_testing;

class TestApp : public DrawApp {
public:
	void MessageReceived(BMessage* message) override
	{
		codes.push_back(message->what);
		DrawApp::MessageReceived(message);
	}
	status_t Save(BMessage* message) override
	{
		saveStatus = DrawApp::Save(message);
		saves++;
		return saveStatus;
	}
	void PlayFile(const char* path) override
	{
		played.push_back(path);
		if (playForReal)
			DrawApp::PlayFile(path);
	}
	std::vector<uint32> codes;
	std::vector<std::string> played;
	bool playForReal = false;
	int saves = 0;
	status_t saveStatus = B_ERROR;
};

class AppTest : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		clear_window_events();
		app = new TestApp;
		app->Launch();
		process_gui_events();
	}
	static void TearDownTestSuite()
	{
		delete app;
		app = nullptr;
	}
	void SetUp() override
	{
		app->codes.clear();
		app->played.clear();
	}
	// Posts to the application and lets it handle the message.
	static void Send(uint32 what)
	{
		BMessage message(what);
		Send(&message);
	}
	static void Send(BMessage* message)
	{
		ASSERT_EQ(app->PostMessage(message), B_OK);
		process_gui_events();
	}
	static TestApp* app;
};
