/*
 * Checks entries, paths, nodes and file panels against real files in a scratch folder that is
 * rebuilt before each test. The file tests compare what the storage classes report with what the
 * standard filesystem library put on disk. The panel tests run a looper as the target, drive the
 * panel from code or by typed text, and pump interface events until the replies arrive. Those
 * replies are collected on the looper's own thread, so the tests lock it before they read them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/app/Looper.h"
#include "platform/app/Message.h"
#include "platform/interface/InterfaceTesting.h"
#include "platform/interface/Window.h"
#include "platform/storage/Entry.h"
#include "platform/storage/FilePanel.h"
#include "platform/storage/Node.h"
#include "platform/storage/NodeInfo.h"
#include "platform/storage/Path.h"

namespace fs = std::filesystem;
using namespace interface_testing;

class StorageTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		const char* base = std::getenv("KESTREL_TEST_TMP");
		folder = fs::path(base ? base : "/tmp") / "storage";
		fs::remove_all(folder);
		fs::create_directories(folder);
		movie = (folder / "clip.mov").string();
		// The content is plain text, so a test that expects a movie type relies on the name and
		// not on the bytes.
		std::ofstream(movie) << "not really a movie";
	}
	fs::path folder;
	std::string movie;
};

TEST_F(StorageTest, EntriesNeedTheirFolderButNotThemselves)
{
	struct Case {
		std::string path;
		status_t init;
		bool exists;
	};
	// A file that does not exist yet is a valid entry as long as its folder does: new.mov passes
	// directly in the scratch folder but fails under "missing", which is never created.
	const Case cases[] = {
		{movie, B_OK, true},
		{(folder / "new.mov").string(), B_OK, false},
		{(folder / "missing" / "new.mov").string(), B_ENTRY_NOT_FOUND, false},
		{"", B_BAD_VALUE, false},
	};
	for (const Case& c : cases) {
		BEntry entry(c.path.c_str());
		EXPECT_EQ(entry.InitCheck(), c.init) << c.path;
		EXPECT_EQ(entry.Exists(), c.exists) << c.path;
		entry_ref ref;
		EXPECT_EQ(get_ref_for_path(c.path.c_str(), &ref), c.init) << c.path;
		if (c.init == B_OK) {
			EXPECT_EQ(ref.path(), c.path);
		}
	}
	BDirectory dir(folder.c_str());
	BEntry inside(&dir, "clip.mov");
	BPath path;
	ASSERT_EQ(inside.GetPath(&path), B_OK);
	EXPECT_STREQ(path.Path(), movie.c_str());
	EXPECT_STREQ(path.Leaf(), "clip.mov");
}

TEST_F(StorageTest, LinksAreFollowedOnlyWhenAsked)
{
	fs::path link = folder / "link.mov";
	fs::create_symlink(movie, link);
	// The second argument asks for the link to be followed, so the same path gives the link itself
	// in one entry and the movie in the other.
	BEntry plain(link.c_str(), false), followed(link.c_str(), true);
	EXPECT_TRUE(plain.IsSymLink());
	EXPECT_TRUE(followed.IsFile());
	BPath path;
	followed.GetPath(&path);
	// The expected path is canonical because the scratch folder may itself lie behind a link,
	// which following resolves too.
	EXPECT_STREQ(path.Path(), fs::canonical(movie).c_str());
}

TEST_F(StorageTest, PathsAreAbsoluteAndNormalised)
{
	// Folder "a" is never created, so the ".." has to be resolved without it being on disk.
	BPath path((folder / "a" / ".." / "clip.mov").c_str());
	EXPECT_STREQ(path.Path(), movie.c_str());
	BPath parent;
	ASSERT_EQ(path.GetParent(&parent), B_OK);
	EXPECT_STREQ(parent.Path(), folder.c_str());
	// A leaf that is itself absolute is refused, not joined or used in place of the folder.
	EXPECT_EQ(BPath("/tmp", "/abs").InitCheck(), B_BAD_VALUE);
	EXPECT_EQ(BPath().Path(), nullptr);
}

TEST_F(StorageTest, NodesExistAndKnowTheirType)
{
	BNode node(movie.c_str());
	ASSERT_EQ(node.InitCheck(), B_OK);
	char type[B_MIME_TYPE_LENGTH];
	BNodeInfo info(&node);
	ASSERT_EQ(info.GetType(type), B_OK);
	EXPECT_STREQ(type, "video/quicktime");
	EXPECT_EQ(BNode((folder / "gone").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
}

namespace {
// Keeps a copy of each message in order of arrival, since the looper disposes of the original
// after handling it.
class Collector : public BLooper {
public:
	void MessageReceived(BMessage* message) override { messages.push_back(*message); }
	std::vector<BMessage> messages;
};
}  // namespace

TEST_F(StorageTest, PanelsAnswerTheirTargetAndAlwaysSendTheCancelNotice)
{
	Collector* target = new Collector;
	target->Run();
	BMessenger messenger(target);
	BMessage importMessage('_Mir');
	BFilePanel open(B_OPEN_PANEL, &messenger, nullptr, 0, true, &importMessage);
	open.Window()->SetTitle("Select a file to import:");
	open.SetButtonLabel(B_DEFAULT_BUTTON, "Import");
	EXPECT_STREQ(open.Window()->Title(), "Select a file to import:");
	EXPECT_STREQ(open.ButtonLabel(B_DEFAULT_BUTTON), "Import");
	EXPECT_EQ(open.ButtonLabel(B_CANCEL_BUTTON), nullptr);
	open.Show();
	process_gui_events();
	EXPECT_TRUE(open.IsShowing());
	// Stands in for the user choosing two files, and has to close the panel as a real choice
	// would.
	open.Confirm({movie, (folder / "two.mov").string()});
	EXPECT_FALSE(open.IsShowing());

	BMessage saveMessage('save');
	BFilePanel save(B_SAVE_PANEL, &messenger, nullptr, 0, false, &saveMessage);
	save.Show();
	save.Confirm({(folder / "project.kst").string()});
	save.Show();
	save.Cancel();

	// Five messages are due: each of the two confirmations sends its own message and then a cancel
	// notice, and the cancelled save sends the notice alone. The lock is held just long enough to
	// read the count, so the looper can go on delivering.
	ASSERT_TRUE(process_gui_events_until([&] {
		target->Lock();
		size_t n = target->messages.size();
		target->Unlock();
		return n >= 5;
	}));
	target->Lock();
	std::vector<BMessage> got = target->messages;
	target->Unlock();
	ASSERT_EQ(got.size(), 5u);
	EXPECT_EQ(got[0].what, uint32('_Mir'));
	entry_ref ref;
	// Index 1 is the second file chosen, which shows that the reply carries the whole selection.
	EXPECT_EQ(got[0].FindRef("refs", 1, &ref), B_OK);
	EXPECT_EQ(ref.path(), (folder / "two.mov").string());
	EXPECT_EQ(got[1].what, uint32(B_CANCEL));
	EXPECT_EQ(got[2].what, uint32('save'));
	// A save reply splits the chosen path in two, the folder as a ref and the file name as a
	// string, because the file need not exist yet.
	entry_ref directory;
	const char* name = nullptr;
	EXPECT_EQ(got[2].FindRef("directory", &directory), B_OK);
	EXPECT_EQ(directory.path(), folder.string());
	EXPECT_EQ(got[2].FindString("name", &name), B_OK);
	EXPECT_STREQ(name, "project.kst");
	EXPECT_EQ(got[3].what, uint32(B_CANCEL));
	EXPECT_EQ(got[4].what, uint32(B_CANCEL));
	// The source pointer tells a target shared by several panels which one was closed.
	void* source = nullptr;
	got[4].FindPointer("source", &source);
	EXPECT_EQ(source, &save);
	// Quit must be called with the looper locked, and it deletes the looper, so the test neither
	// unlocks nor deletes it afterwards.
	target->Lock();
	target->Quit();
}

TEST_F(StorageTest, ThePanelsCompletionListClosesWithThePanel)
{
	// A few names that share a beginning, so that typing it offers a list.
	for (const char* name : {"holiday_a.mov", "holiday_b.mov", "holiday_c.mov"})
		std::ofstream(folder / name) << "x";
	Collector* target = new Collector;
	target->Run();
	BMessenger messenger(target);
	// No message is passed, so the reply uses the default, B_REFS_RECEIVED.
	BFilePanel panel(B_OPEN_PANEL, &messenger, nullptr, 0, false);
	panel.SetPanelDirectory(folder.string().c_str());
	panel.Show();
	process_gui_events();
	type_text(panel.Window(), (folder / "holi").string().c_str());
	ASSERT_TRUE(process_gui_events_until(popup_showing, 5000000)) << "no completion list showed";
	type_text(panel.Window(), "day_b.mov", true);
	ASSERT_TRUE(process_gui_events_until([&] { return !panel.IsShowing(); }, 3000000));
	// Further events run for a moment, so that a list closing late or popping up again is seen in
	// its final state.
	process_gui_events(100000);
	EXPECT_FALSE(popup_showing());
	target->Lock();
	bool answered = !target->messages.empty() && target->messages[0].what == B_REFS_RECEIVED;
	target->Unlock();
	EXPECT_TRUE(answered);
	target->Lock();
	target->Quit();
}
