// The project the editor works on: saving, opening, the recent list and the
// recovery copy, without windows.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "model/AtomicFile.h"
#include "model/EditDocument.h"
#include "app/ConfigFolder.h"
#include "app/ProjectDocument.h"
#include "app/RecentProjects.h"
#include "app/RecoveryCopy.h"
#include "tests/model/TimelineItems.h"

using namespace edittest;

// Runs the project code against real files in per-process temporary folders. fill_edit builds one
// standard edit, and expect_same_edit compares what comes back from a project file or a recovery
// copy with it, field by field. Recovery timing is tested by passing times in as numbers, so no
// test waits for a real interval. The kill test starts this same executable again with a filter
// and an environment variable, so that RecoveryChild runs as a second process which can be killed.
extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr bigtime_t S = 1000000;

// The process id keeps parallel runs apart. The folder is emptied first, so two tests sharing a
// name would wipe each other's files. A child process would get a different folder here, which is
// why the kill test passes the path on through the environment.
std::string fresh_folder(const std::string& name)
{
	const char* base = getenv("KESTREL_TEST_TMP");
	fs::path path = fs::path(base != nullptr ? base : fs::temp_directory_path().string())
		/ ("document-" + std::to_string(getpid())) / name;
	fs::remove_all(path);
	fs::create_directories(path);
	return path.string();
}

// A clip on each track, a filter with a float and an integer value, a transition.
void fill_edit(OwnedList* edit, const std::string& clips)
{
	edit->Add(new_clip(KIND_VIDEO1, 0, 3 * S, S / 2, clips + "/a.mkv"));
	EventComposant* filter = new_effect(KIND_FILTER, S / 4, S, 17, "RGB Intensity");
	// The float and the int32 values both take four bytes, the size expect_same_edit insists on.
	// The round trip test also relies on this filter being item 1 of the list.
	set_parameter(filter, 1, 60.5f);
	set_parameter(filter, 4, int32(1));
	edit->Add(filter);
	EventComposant* wipe = new_effect(KIND_TRANSITION, S, S, 6, "Wipe");
	set_parameter(wipe, 1, int32(1));
	edit->Add(wipe);
	edit->Add(new_clip(KIND_VIDEO2, S, 2 * S, 0, clips + "/b.mkv"));
}

project_output some_output(const std::string& folder)
{
	return project_output{folder + "/out/movie.mkv", "matroska", "ffv1", "", {}};
}

// An ASSERT that fails here ends only this helper, not the calling test. The count is asserted
// first because ItemAt is then called on both lists with the same index.
void expect_same_edit(const EventList& a, const EventList& b)
{
	ASSERT_EQ(a.CountItems(), b.CountItems());
	for (int32 i = 0; i < a.CountItems(); i++) {
		const EventComposant* x = a.ItemAt(i);
		const EventComposant* y = b.ItemAt(i);
		SCOPED_TRACE("item " + std::to_string(i));
		EXPECT_EQ(x->kind, y->kind);
		EXPECT_EQ(x->start, y->start);
		EXPECT_EQ(x->duration, y->duration);
		// Clips are compared by path and source start, then skipped, so the parameter lists are
		// read for effects only.
		if (x->kind == KIND_VIDEO1 || x->kind == KIND_VIDEO2) {
			EXPECT_STREQ(x->path, y->path);
			EXPECT_EQ(x->source_begin, y->source_begin);
			continue;
		}
		EXPECT_EQ(x->effect_type, y->effect_type);
		EXPECT_STREQ(x->name, y->name);
		ASSERT_EQ(x->parameters->CountItems(), y->parameters->CountItems());
		for (int32 j = 0; j < x->parameters->CountItems(); j++) {
			parameter_list_elem* p = x->parameters->ItemAt(j);
			parameter_list_elem* q = y->parameters->ItemAt(j);
			EXPECT_EQ(p->id, q->id);
			// The size is asserted before the comparison below reads four raw bytes, which serves
			// float and integer values alike without knowing the type.
			ASSERT_EQ(q->size, 4u);
			EXPECT_EQ(memcmp(p->value, q->value, 4), 0) << "parameter " << p->id;
		}
	}
}

TEST(ProjectDocument, SaveAndOpenGiveTheSameEditAndOutput)
{
	std::string folder = fresh_folder("roundtrip");
	OwnedList edit;
	fill_edit(&edit, folder + "/clips");
	ProjectDocument saved;
	EXPECT_EQ(saved.Name(), "Untitled");
	EXPECT_EQ(saved.Title("TimeLinE BoX", true), "Untitled - TimeLinE BoX *");

	std::string error, file = folder + "/My Edit.kestrel";
	ASSERT_EQ(saved.Save(file.c_str(), &edit.list, some_output(folder), &error), B_OK) << error;
	EXPECT_EQ(saved.Path(), file);
	EXPECT_EQ(saved.Title("TimeLinE BoX", false), "My Edit - TimeLinE BoX");
	EXPECT_FALSE(fs::exists(file + ".writing"));

	ProjectDocument opened;
	OwnedList loaded;
	project_output output;
	std::vector<std::string> missing;
	ASSERT_EQ(opened.Open(file.c_str(), &loaded.list, &output, &missing, &error), B_OK) << error;
	expect_same_edit(edit.list, loaded.list);
	EXPECT_FLOAT_EQ(parameter_value<float>(loaded.list.ItemAt(1), 1), 60.5f);
	EXPECT_EQ(parameter_value<int32>(loaded.list.ItemAt(1), 4), 1);
	EXPECT_EQ(output.path, folder + "/out/movie.mkv");
	EXPECT_EQ(output.file_format, "matroska");
	EXPECT_EQ(output.video_codec, "ffv1");
	EXPECT_EQ(opened.Name(), "My Edit");
	// Neither clip exists: both are named, once each, in list order.
	EXPECT_EQ(missing, (std::vector<std::string>{folder + "/clips/a.mkv", folder + "/clips/b.mkv"}));
}

TEST(ProjectDocument, UndoingBackToTheSavedVersionIsClean)
{
	std::string folder = fresh_folder("versions");
	EditDocument edit;
	ASSERT_EQ(edit.Drop(new_clip(KIND_VIDEO1, 0, S, 0, folder + "/a.mkv")), B_OK);
	ProjectDocument document;
	std::string error;
	ASSERT_EQ(document.Save((folder + "/v.kestrel").c_str(), edit.Items(), {}, &error), B_OK);
	// Save receives only the item list, so the edit has to be told separately that its present
	// version is the saved one.
	edit.MarkSaved();
	EXPECT_FALSE(edit.IsModified());
	ASSERT_EQ(edit.Drop(new_clip(KIND_VIDEO1, S, S, 0, folder + "/b.mkv")), B_OK);
	ASSERT_EQ(edit.Drop(new_clip(KIND_VIDEO1, 2 * S, S, 0, folder + "/c.mkv")), B_OK);
	EXPECT_TRUE(edit.IsModified());
	// The save was made with one clip and there are now three. Two undos return to one clip, which
	// is clean; a third goes past the save to an empty edit, which counts as modified again.
	edit.Undo();
	edit.Undo();
	EXPECT_FALSE(edit.IsModified());
	edit.Undo();
	EXPECT_TRUE(edit.IsModified());
	// A restored copy holds changes its file does not; a new edit none.
	edit.MarkUnsaved();
	// Redo steps onto the one-clip version that was marked as saved earlier, and Undo steps off it
	// again.
	edit.Redo();
	edit.Undo();
	EXPECT_TRUE(edit.IsModified());
	edit.Replace(nullptr);
	EXPECT_FALSE(edit.IsModified());
}

TEST(ProjectDocument, AFailedSaveKeepsTheOldFileAndTheUnsavedMark)
{
	std::string folder = fresh_folder("failed");
	std::string file = folder + "/keep.kestrel", error;
	OwnedList first;
	first.Add(new_clip(KIND_VIDEO1, 0, S, 0, folder + "/one.mkv"));
	ProjectDocument document;
	ASSERT_EQ(document.Save(file.c_str(), &first.list, {}, &error), B_OK) << error;
	std::string before;
	ASSERT_TRUE(read_whole_file(file, &before));

	// The temporary file cannot be made: a folder has its name.
	fs::create_directories(file + ".writing");
	// The second edit differs in duration and path, so any part of it that reached the file would
	// show in the byte comparison below.
	OwnedList second;
	second.Add(new_clip(KIND_VIDEO1, 0, 2 * S, 0, folder + "/two.mkv"));
	EXPECT_NE(document.Save(file.c_str(), &second.list, {}, &error), B_OK);
	EXPECT_NE(error.find(file), std::string::npos) << error;
	EXPECT_EQ(document.Path(), file);
	std::string after;
	ASSERT_TRUE(read_whole_file(file, &after));
	EXPECT_EQ(after, before);
}

TEST(ProjectDocument, AProjectThatDoesNotLoadChangesNothing)
{
	std::string folder = fresh_folder("broken");
	std::string file = folder + "/broken.kestrel", error;
	// This is well-formed JSON whose single item has a kind and nothing else, so the load has to
	// fail on the content of the item, not on the syntax.
	std::ofstream(file) << "{\"kestrel_project\": 1, \"items\": [{\"kind\": \"video1\"}]}";
	ProjectDocument document;
	OwnedList items;
	// The output starts with a path so that a failed Open which overwrote or cleared it would be
	// noticed.
	project_output output{"/keep.mkv", "", "", "", {}};
	EXPECT_NE(document.Open(file.c_str(), &items.list, &output, nullptr, &error), B_OK);
	EXPECT_NE(error.find("broken.kestrel"), std::string::npos) << error;
	EXPECT_EQ(items.list.CountItems(), 0);
	EXPECT_EQ(output.path, "/keep.mkv");
	EXPECT_EQ(document.Name(), "Untitled");
}

TEST(RecentProjects, KeepsTheTenNewestOnceEachAcrossRuns)
{
	std::string folder = fresh_folder("recent");
	{
		// The inner scope destroys this object before the second one is made, so the later checks
		// can only see what was stored in the folder.
		RecentProjects recent(folder);
		EXPECT_TRUE(recent.Paths().empty());
		EXPECT_EQ(recent.LastFolder(), "");
		// Twelve adds leave p11 down to p2. Adding p5 again moves it to the front without growing
		// the list, and p12 then pushes out p2, which leaves p12, p5, p11 to p6, p4 and p3.
		for (int i = 0; i < 12; i++)
			ASSERT_EQ(recent.Add(folder + "/p" + std::to_string(i) + ".kestrel"), B_OK);
		ASSERT_EQ(recent.Add(folder + "/sub/../p5.kestrel"), B_OK);  // again, spelt otherwise
		ASSERT_EQ(recent.Add(folder + "/deeper/p12.kestrel"), B_OK);
	}
	RecentProjects recent(folder);
	std::vector<std::string> expected{folder + "/deeper/p12.kestrel", folder + "/p5.kestrel"};
	for (int i : {11, 10, 9, 8, 7, 6, 4, 3})
		expected.push_back(folder + "/p" + std::to_string(i) + ".kestrel");
	EXPECT_EQ(recent.Paths(), expected);
	EXPECT_EQ(recent.LastFolder(), folder + "/deeper");
	// A path with a line break is refused, and the list still holds its ten entries afterwards.
	EXPECT_EQ(recent.Add("with\nbreak.kestrel"), B_BAD_VALUE);
	EXPECT_EQ(recent.Paths().size(), RecentProjects::kMaximum);
}

TEST(ConfigFolder, FollowsXdgConfigHome)
{
	const char* saved = getenv("XDG_CONFIG_HOME");
	// The text is copied because setenv and unsetenv may invalidate the pointer getenv returned;
	// afterwards that pointer is only tested for null.
	std::string keep = saved != nullptr ? saved : "";
	struct {
		const char* xdg;  // null: unset
		std::string expected;
	} cases[] = {
		{"/tmp/cfg", "/tmp/cfg/kestrel"},
		{"relative/cfg", std::string(getenv("HOME") ? getenv("HOME") : ".") + "/.config/kestrel"},
		{nullptr, std::string(getenv("HOME") ? getenv("HOME") : ".") + "/.config/kestrel"},
	};
	// A relative value is treated like an unset one and falls back to .config under the home
	// folder.
	for (const auto& c : cases) {
		if (c.xdg != nullptr)
			setenv("XDG_CONFIG_HOME", c.xdg, 1);
		else
			unsetenv("XDG_CONFIG_HOME");
		EXPECT_EQ(kestrel_config_folder(), c.expected) << (c.xdg ? c.xdg : "(unset)");
	}
	// The environment belongs to the whole process, so later tests, and the child the kill test
	// spawns, would otherwise inherit the last case.
	if (saved != nullptr)
		setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
	else
		unsetenv("XDG_CONFIG_HOME");
}

TEST(RecoveryCopy, IsDueEveryIntervalWhileThereAreNewUnsavedChanges)
{
	std::string folder = fresh_folder("due");
	RecoveryCopy copy(folder);
	const bigtime_t T = RecoveryCopy::kInterval;
	OwnedList items;
	struct {
		bool modified;
		int64 version;
		bigtime_t now;
		bool due;
		bool write;  // write a copy when due
	} steps[] = {
		{false, 0, T, false, false},       // clean: never
		{true, 1, T - 1, false, false},    // too soon after the start
		{true, 1, T, true, true},          // written at T
		{true, 1, 3 * T, false, false},    // nothing new since
		{true, 2, 2 * T - 1, false, false},
		{true, 2, 2 * T, true, true},
	};
	// The steps share one RecoveryCopy, so their order matters. Write records the version and time
	// that later calls to Due are measured against: after the write at T, version 2 is refused at
	// 2T - 1 and accepted at 2T. The earlier question at 3T wrote nothing and so moved nothing.
	for (size_t i = 0; i < std::size(steps); i++) {
		const auto& s = steps[i];
		EXPECT_EQ(copy.Due(s.modified, s.version, s.now), s.due) << "step " << i;
		if (s.write) {
			ASSERT_EQ(copy.Write(&items.list, {}, "", s.version, s.now), B_OK);
		}
	}
	EXPECT_TRUE(fs::exists(copy.File()));
	// Discard takes the current time because the interval restarts from it: 5T makes the next copy
	// due at 6T, although version 2 was already written once.
	copy.Discard(5 * T);
	EXPECT_FALSE(fs::exists(copy.File()));
	// After a clean state the interval starts again, and the version counts as new.
	EXPECT_FALSE(copy.Due(true, 2, 6 * T - 1));
	EXPECT_TRUE(copy.Due(true, 2, 6 * T));
}

TEST(RecoveryCopy, IsOfferedOnceAndNeverWhenOlderThanTheLastSave)
{
	std::string folder = fresh_folder("stale");
	std::string project = folder + "/p.kestrel", error;
	OwnedList edit;
	fill_edit(&edit, folder);
	ProjectDocument document;
	ASSERT_EQ(document.Save(project.c_str(), &edit.list, {}, &error), B_OK) << error;

	RecoveryCopy copy(folder + "/config");
	ASSERT_EQ(copy.Write(&edit.list, some_output(folder), project, 1, RecoveryCopy::kInterval),
		B_OK);
	// The project is saved again after the copy (elsewhere): the copy is stale.
	fs::last_write_time(project, fs::last_write_time(copy.File()) + std::chrono::seconds(5));
	OwnedList restored;
	project_output output;
	std::string owner;
	// Refusing a stale copy also deletes it and leaves the list empty, so it has to be written
	// afresh for the second half.
	EXPECT_FALSE(copy.Take(&restored.list, &output, &owner));
	EXPECT_EQ(restored.list.CountItems(), 0);
	EXPECT_FALSE(fs::exists(copy.File()));

	ASSERT_EQ(copy.Write(&edit.list, some_output(folder), project, 2, 2 * RecoveryCopy::kInterval),
		B_OK);
	// Setting the project's time relative to the copy's makes the order certain, whatever the file
	// system's time resolution.
	fs::last_write_time(project, fs::last_write_time(copy.File()) - std::chrono::seconds(5));
	ASSERT_TRUE(copy.Take(&restored.list, &output, &owner));
	EXPECT_EQ(owner, project);
	EXPECT_EQ(output.path, folder + "/out/movie.mkv");
	expect_same_edit(edit.list, restored.list);
	OwnedList again;
	EXPECT_FALSE(copy.Take(&again.list, &output, &owner));
}

// The child side of the kill test: writes a copy through the periodic
// logic, says so, then waits to be killed.
TEST(RecoveryChild, WritesACopyAndWaits)
{
	// In an ordinary run the variable is unset and the test skips itself instead of sleeping for a
	// minute.
	const char* folder = getenv("KESTREL_RECOVERY_CHILD");
	if (folder == nullptr)
		GTEST_SKIP() << "run by RecoveryCopy.SurvivesAKill";
	OwnedList edit;
	fill_edit(&edit, folder);
	RecoveryCopy copy(std::string(folder) + "/config");
	const int64 version = 1;  // one change since the edit began, not saved
	// Time is simulated in quarter intervals from 0. Due stays false until a full interval has
	// passed, so the copy is written by the periodic rule and not by a direct call.
	for (bigtime_t now = 0; now <= RecoveryCopy::kInterval; now += RecoveryCopy::kInterval / 4) {
		if (copy.Due(true, version, now)) {
			ASSERT_EQ(copy.Write(&edit.list, some_output(folder), "", version, now), B_OK);
		}
	}
	// The marker is made only after Write has succeeded, so the parent never kills the child
	// halfway through. If a write fails, the ASSERT returns first and the parent runs into its
	// deadline.
	std::ofstream(std::string(folder) + "/ready") << "ready";
	std::this_thread::sleep_for(std::chrono::seconds(60));
	FAIL() << "not killed";
}

TEST(RecoveryCopy, SurvivesAKill)
{
	std::string folder = fresh_folder("killed");
	std::string variable = "KESTREL_RECOVERY_CHILD=" + folder;
	// The array holds bare pointers into environ and into variable, so both must stay unchanged
	// until the spawn; the closing null ends the list.
	std::vector<char*> env;
	for (char** e = environ; *e != nullptr; e++)
		env.push_back(*e);
	env.push_back(variable.data());
	env.push_back(nullptr);
	std::string self = fs::read_symlink("/proc/self/exe").string();
	std::string filter = "--gtest_filter=RecoveryChild.WritesACopyAndWaits";
	char* argv[] = {self.data(), filter.data(), nullptr};
	pid_t child = -1;
	// posix_spawn returns an error number instead of setting errno, hence the comparison with 0.
	ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, env.data()), 0);

	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	while (!fs::exists(folder + "/ready") && std::chrono::steady_clock::now() < deadline)
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	ASSERT_TRUE(fs::exists(folder + "/ready")) << "the child did not write its copy";
	// SIGKILL cannot be caught, so no destructor or exit handler in the child gets to tidy up or
	// finish the copy.
	ASSERT_EQ(kill(child, SIGKILL), 0);
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	// This proves that the child died from the signal and had not already ended by itself.
	ASSERT_TRUE(WIFSIGNALED(status));

	// The next start finds the copy, once.
	RecoveryCopy copy(folder + "/config");
	OwnedList restored, edit;
	fill_edit(&edit, folder);
	project_output output;
	// The child wrote its copy with an empty project path, so a preset owner shows that Take
	// really assigns the empty string.
	std::string owner = "unset";
	ASSERT_TRUE(copy.Take(&restored.list, &output, &owner));
	EXPECT_EQ(owner, "");
	expect_same_edit(edit.list, restored.list);
	EXPECT_FALSE(copy.Take(&restored.list, &output, &owner));
}

}  // namespace
