// The editor under a real window manager, driven by real X input: the menu
// shortcuts from every window, the focus after a window closes, and a short
// session as a new user would have it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "DesktopSession.h"
#include "tests/render/MovieFixtures.h"
#include "tests/support/SoundCheck.h"
#include "tools/ClipMaker.h"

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
	void StartEditor(const std::string& folder, const std::vector<std::string>& env = {})
	{
		std::string error;
		ASSERT_TRUE(session.StartEditor(folder, folder + "/config", &error, env)) << error;
		ASSERT_NE(session.WaitForWindow("TimeLinE BoX", 60), "") << "the editor shows no timeline";
		ASSERT_NE(session.WaitForWindow("^Preview$"), "");
		// The windows are placed; the last shown has the focus.
		std::this_thread::sleep_for(std::chrono::milliseconds(500));
	}
	// "Import a Video..." with the path typed into the panel.
	void Import(const std::string& window, const std::string& path)
	{
		session.Activate(window);
		session.Key("ctrl+i");
		ASSERT_EQ(session.WaitForActive("Select a file to import:"), "Select a file to import:");
		session.Type(path);
		session.Key("Return");
		// The entry appears once the clip has been looked at: slow under the
		// sanitizers on a small machine.
		std::this_thread::sleep_for(std::chrono::seconds(3));
	}
	// "Save" with the project's file named in the panel; its text.
	std::string Save(const std::string& window, const std::string& project)
	{
		session.Activate(window);
		session.Key("ctrl+s");
		if (session.WaitForActive("Save the project to:") != "Save the project to:")
			return "";
		session.Type(project);
		session.Key("Return");
		for (int i = 0; i < 300 && !fs::exists(project); i++)
			std::this_thread::sleep_for(std::chrono::milliseconds(100));
		std::ifstream in(project);
		return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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

	Import(timeline, clip);

	// One drag from the clip bin's first entry to the first track at about 2 s.
	int bx = 0, by = 0, tx = 0, ty = 0;
	ASSERT_TRUE(session.Position(bin, &bx, &by));
	ASSERT_TRUE(session.Position(timeline, &tx, &ty));
	std::string from = std::to_string(bx + 50) + " " + std::to_string(by + 20);
	session.Xdotool("mousemove --sync " + from + " click 1");
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	session.Drag(bx + 50, by + 20, tx + 175, ty + 45);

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
	std::string project = folder + "/walk.kestrel";
	std::string text = Save(timeline, project);
	ASSERT_TRUE(fs::exists(project)) << "the project was not saved";
	// The dragged clip is on the first track (its path kept beside the project).
	EXPECT_NE(text.find("\"path\": \"walk.mkv\""), std::string::npos) << text;
	EXPECT_NE(text.find("\"kind\": \"video1\""), std::string::npos) << text;

	session.Key("ctrl+q");
	EXPECT_EQ(session.WaitForEditor(30), 0);
}
}  // namespace

namespace {
constexpr int kRate = 48000;

// A recording's first channel, read from interleaved stereo floats.
std::vector<float> first_channel(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::vector<float> frame(2), samples;
	while (in.read(reinterpret_cast<char*>(frame.data()), sizeof(float) * 2))
		samples.push_back(frame[0]);
	return samples;
}

int64_t frames_in(const std::string& path)
{
	std::error_code error;
	const auto size = fs::file_size(path, error);
	return error ? 0 : int64_t(size / (2 * sizeof(float)));
}

int64_t first_sound(const std::vector<float>& samples)
{
	for (size_t i = 0; i < samples.size(); i++)
		if (std::fabs(samples[i]) > 0.02f)
			return int64_t(i);
	return -1;
}

double rms(const std::vector<float>& samples, int64_t first, int64_t end)
{
	double sum = 0;
	for (int64_t i = first; i < end; i++)
		sum += double(samples[size_t(i)]) * samples[size_t(i)];
	return std::sqrt(sum / double(std::max<int64_t>(end - first, 1)));
}

bool white(int32_t rgb)
{
	return rgb >= 0 && ((rgb >> 16) & 0xff) > 0xf0 && ((rgb >> 8) & 0xff) > 0xf0 && (rgb & 0xff) > 0xf0;
}
}  // namespace

// A movie with sound on the first track and music on the Audio track with a
// fade-out, played with the sound going to a file: what was heard is the
// mix, the pictures shown keep step with it, and kestrel-render of the saved
// project writes the same sound.
TEST_F(DesktopTest, AnEditPlayedIsHeardInStepWithItsPicturesAndRendersTheSameSound)
{
	std::string folder = fresh_folder("desktop-sound");
	// Two pictures a second, the third white (1.0 to 1.5 s) as its beep starts.
	ClipSpec movie;
	movie.fps = 2;
	movie.frames = 6;
	movie.format = "matroska";
	movie.codec = "ffv1";
	movie.sample_rate = kRate;
	movie.audio_codec = "flac";
	movie.tone_level = 0.2f;
	movie.beeps = {1000000};
	movie.beep_length = 200000;
	movie.beep_level = 0.4f;
	ASSERT_EQ(write_test_clip((folder + "/movie.mkv").c_str(), movie), B_OK);
	ClipSpec music;
	music.no_picture = true;
	music.frames = 6;
	music.fps = 2;
	music.format = "matroska";
	music.sample_rate = kRate;
	music.audio_codec = "flac";
	music.tone_hz = 660;
	music.tone_level = 0.3f;
	ASSERT_EQ(write_test_clip((folder + "/music.mka").c_str(), music), B_OK);

	const std::string heard = folder + "/heard.f32";
	StartEditor(folder, {"KESTREL_SOUND_FILE=" + heard});
	std::string timeline = session.WaitForWindow("TimeLinE BoX");
	std::string bin = session.WaitForWindow("^Rush BoX$");
	std::string preview = session.WaitForWindow("^Preview$");
	ASSERT_NE(timeline, "");
	ASSERT_NE(bin, "");
	Import(timeline, folder + "/movie.mkv");
	Import(timeline, folder + "/music.mka");

	// The movie onto "Video 1:", the music onto "Audio:", both at 0.08 s
	// (two pixels at the first zoom); the entries are 35 pixels apart.
	int bx = 0, by = 0, tx = 0, ty = 0;
	ASSERT_TRUE(session.Position(bin, &bx, &by));
	ASSERT_TRUE(session.Position(timeline, &tx, &ty));
	const int canvas = tx + 121;
	for (const auto& [entry, band] : {std::pair{by + 20, ty + 45}, std::pair{by + 55, ty + 125}}) {
		session.Xdotool("mousemove --sync " + std::to_string(bx + 50) + " " + std::to_string(entry)
			+ " click 1");
		std::this_thread::sleep_for(std::chrono::milliseconds(300));
		session.Drag(bx + 50, entry, canvas + 2, band);
	}
	// The music's fade-out: its top right corner (x 77) dragged 25 pixels
	// left, a second.
	session.Drag(canvas + 75, ty + 112, canvas + 50, ty + 112);

	// Space plays the edit; the preview's middle is read over and over,
	// each time between two readings of how much sound was heard.
	struct look {
		int64_t before, after;
		int32_t colour;
	};
	std::vector<look> looks;
	session.Activate(timeline);
	const int64_t idle = frames_in(heard);
	session.Key("space");
	for (int i = 0; i < 2000 && frames_in(heard) < idle + 5 * kRate; i++) {
		look l;
		l.before = frames_in(heard);
		l.colour = session.CentreColour(preview);
		l.after = frames_in(heard);
		looks.push_back(l);
	}
	const std::vector<float> recorded = first_channel(heard);
	const int64_t start = first_sound(recorded);
	ASSERT_GT(start, 0) << "no sound was heard";
	ASSERT_GT(int64_t(recorded.size()), start + 3 * kRate) << "the sound stopped early";

	// The beep is heard a second after the movie's start, the music fades.
	EXPECT_GT(testsupport::peak_level(recorded, start + kRate, start + kRate + 480), 0.7f);
	EXPECT_LT(testsupport::peak_level(recorded, start + kRate / 2, start + kRate - 480), 0.6f);
	EXPECT_LT(rms(recorded, start + 2.8 * kRate, start + 2.9 * kRate),
		0.8 * rms(recorded, start + kRate / 2, start + 0.6 * kRate));

	// The white picture is shown while its beep is heard, and only then,
	// within three output frames.
	const int64_t slack = kRate / 10;
	const int64_t flash = start + kRate, flashEnd = start + 3 * kRate / 2;
	int inside = 0;
	for (const look& l : looks) {
		if (l.colour < 0 || l.after > start + 3 * kRate)
			continue;
		if (l.before >= flash + slack && l.after <= flashEnd - slack) {
			inside++;
			EXPECT_TRUE(white(l.colour)) << "no flash " << double(l.before - start) / kRate << " s in";
		} else if (l.after <= flash - slack || (l.before >= flashEnd + slack && l.before > start)) {
			EXPECT_FALSE(white(l.colour)) << "a flash " << double(l.before - start) / kRate << " s in";
		}
	}
	// A screen read takes a tenth of a second or more on a loaded machine.
	EXPECT_GE(inside, 1) << "the preview was not read while the flash was due";

	const std::string project = folder + "/sound.kestrel";
	const std::string text = Save(timeline, project);
	ASSERT_NE(text.find("\"kind\": \"audio\""), std::string::npos) << text;
	EXPECT_NE(text.find("fade_out"), std::string::npos) << text;
	session.Key("ctrl+q");
	EXPECT_EQ(session.WaitForEditor(30), 0);

	const std::string command = "cd '" + folder + "' && '" KESTREL_RENDER_PATH
		"' sound.kestrel -o rendered.mkv --video-codec ffv1 --audio-codec flac >render.log 2>&1";
	ASSERT_EQ(std::system(command.c_str()), 0) << command;
	const std::vector<float> rendered = testsupport::read_sound(folder + "/rendered.mkv", kRate, 0,
		2900000);
	const int64_t renderStart = first_sound(rendered);
	ASSERT_GE(renderStart, 0);
	// Sample for sample what was heard, within what 16 bits keep.
	const int64_t length = int64_t(rendered.size()) - renderStart;
	ASSERT_GT(length, 2 * kRate);
	float worst = 0;
	for (int64_t i = 0; i < length; i++)
		worst = std::max(worst, std::fabs(rendered[size_t(renderStart + i)]
			- recorded[size_t(start + i)]));
	EXPECT_LT(worst, 0.002f) << "the render's sound is not what was heard";
}
