// The editor under a real window manager, driven by real X input: the menu
// shortcuts from every window, the focus after a window closes, and a short
// session as a new user would have it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "DesktopSession.h"
#include "tests/render/MovieFixtures.h"

namespace fs = std::filesystem;

namespace {
std::string fresh_folder(const std::string& name)
{
	const char* base = std::getenv("KESTREL_TEST_TMP");
	fs::path folder = fs::path(base ? base : "/tmp") / (name + "-" + std::to_string(getpid()));
	fs::remove_all(folder);
	fs::create_directories(folder / "config");
	return folder.string();
}

class DesktopTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string missing = DesktopSession::Missing();
		if (!missing.empty())
			GTEST_SKIP() << missing;
		std::string error;
		ASSERT_TRUE(session.Start(&error)) << error;
	}
	void StartEditor(const std::string& folder)
	{
		std::string error;
		ASSERT_TRUE(session.StartEditor(folder, folder + "/config", &error)) << error;
		ASSERT_NE(session.WaitForWindow("TimeLinE BoX", 60), "") << "the editor shows no timeline";
		ASSERT_NE(session.WaitForWindow("^Preview$"), "");
		// The windows are placed; the last shown has the focus.
		std::this_thread::sleep_for(std::chrono::milliseconds(500));
	}
	DesktopSession session;
};

TEST_F(DesktopTest, MenuShortcutsWorkFromEveryWindowAndClosingGivesTheFocusBack)
{
	std::string folder = fresh_folder("desktop-shortcuts");
	StartEditor(folder);
	const struct {
		const char* pattern;  // the window, as xdotool searches it
		const char* name;     // what its title holds
	} windows[] = {
		{"TimeLinE BoX", "TimeLinE BoX"}, {"^Rush BoX$", "Rush BoX"}, {"^Preview$", "Preview"},
		{"^Fx BoX$", "Fx BoX"}, {"^TransitioN BoX$", "TransitioN BoX"},
	};
	const struct {
		const char* keys;
		const char* opens;
		const char* closes;  // the keys that close it: the close box's, or Cancel's
	} shortcuts[] = {
		{"ctrl+p", "Project Settings", "alt+F4"},
		{"ctrl+i", "Select a file to import:", "Escape"},
	};
	for (const auto& w : windows) {
		std::string id = session.WaitForWindow(w.pattern);
		ASSERT_NE(id, "") << w.name;
		for (const auto& s : shortcuts) {
			// The window manager may still be busy with the window closed
			// before: ask again rather than once.
			std::string active;
			for (int attempt = 0; attempt < 3 && active.find(w.name) == std::string::npos; attempt++) {
				session.Activate(id);
				active = session.WaitForActive(w.name, 10);
			}
			ASSERT_NE(active.find(w.name), std::string::npos) << w.name;
			session.Key(s.keys);
			EXPECT_EQ(session.WaitForActive(s.opens), s.opens) << s.keys << " in " << w.name;
			if (session.ActiveName() != s.opens)
				continue;
			session.Key(s.closes);
			// Back where the user was: Space, J, K, L and Delete work at once.
			EXPECT_NE(session.WaitForActive(w.name).find(w.name), std::string::npos)
				<< "after " << s.opens << " closed, from " << w.name;
		}
	}
	session.Key("ctrl+q");
	EXPECT_EQ(session.WaitForEditor(30), 0);
}

TEST_F(DesktopTest, ImportDragRenderSaveAndQuitByHand)
{
	std::string folder = fresh_folder("desktop-smoke");
	std::string clip = folder + "/walk.mkv";
	ASSERT_EQ(write_solid_clip(clip, 320, 240, 25, 50, 0x3070c0), B_OK);
	StartEditor(folder);
	std::string timeline = session.WaitForWindow("TimeLinE BoX");
	std::string bin = session.WaitForWindow("^Rush BoX$");
	ASSERT_NE(timeline, "");
	ASSERT_NE(bin, "");

	// Import: the path typed into the panel.
	session.Activate(timeline);
	session.Key("ctrl+i");
	ASSERT_EQ(session.WaitForActive("Select a file to import:"), "Select a file to import:");
	session.Type(clip);
	session.Key("Return");
	// The entry appears once the clip has been looked at: slow under the
	// sanitizers on a small machine.
	std::this_thread::sleep_for(std::chrono::seconds(3));

	// One drag from the clip bin's first entry to the first track at about 2 s.
	int bx = 0, by = 0, tx = 0, ty = 0;
	ASSERT_TRUE(session.Position(bin, &bx, &by));
	ASSERT_TRUE(session.Position(timeline, &tx, &ty));
	std::string from = std::to_string(bx + 50) + " " + std::to_string(by + 20);
	session.Xdotool("mousemove --sync " + from + " click 1");
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	session.Xdotool("mousemove --sync " + from + " mousedown 1");
	for (int step = 1; step <= 10; step++) {
		int x = bx + 50 + (tx + 175 - bx - 50) * step / 10;
		int y = by + 20 + (ty + 45 - by - 20) * step / 10;
		session.Xdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
		std::this_thread::sleep_for(std::chrono::milliseconds(40));
	}
	session.Xdotool("mouseup 1");
	std::this_thread::sleep_for(std::chrono::milliseconds(500));

	// Render from the timeline: no output is chosen yet; an alert says so and
	// Project Settings opens to choose one.
	session.Activate(timeline);
	session.Key("ctrl+shift+r");
	std::string alert = session.WaitForWindow("^Render$");
	EXPECT_NE(alert, "") << "no alert from Render";
	EXPECT_EQ(session.WaitForActive("Project Settings"), "Project Settings");
	session.Key("alt+F4");
	if (!alert.empty()) {
		session.Activate(alert);
		session.Key("Return");
	}

	// Save: the new project's file, named in the panel.
	session.Activate(timeline);
	session.Key("ctrl+s");
	ASSERT_EQ(session.WaitForActive("Save the project to:"), "Save the project to:");
	std::string project = folder + "/walk.kestrel";
	session.Type(project);
	session.Key("Return");
	for (int i = 0; i < 300 && !fs::exists(project); i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
	ASSERT_TRUE(fs::exists(project)) << "the project was not saved";
	std::ifstream in(project);
	std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	// The dragged clip is on the first track (its path kept beside the project).
	EXPECT_NE(text.find("\"path\": \"walk.mkv\""), std::string::npos) << text;
	EXPECT_NE(text.find("\"kind\": \"video1\""), std::string::npos) << text;

	session.Key("ctrl+q");
	EXPECT_EQ(session.WaitForEditor(30), 0);
}
}  // namespace
