// The project file: what loading makes of a file, what saving writes, and
// the one-line errors for everything a file can get wrong.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "model/EventComposant.h"
#include "model/EventList.h"
#include "model/EventListCopy.h"
#include "model/parameter_list.h"
#include "model/ProjectFile.h"

namespace {

namespace fs = std::filesystem;

// One load and its results. The status starts as B_ERROR, so a test that forgets to load fails its
// first check, and each test uses a fresh one per load so that counts and errors do not mix.
struct Loaded {
	EventList list;
	project_output output;
	std::string error;
	status_t status = B_ERROR;

	// Frees the items themselves while the list is still alive: members are destroyed only after
	// this body has run. The loop leaves the freed pointers in the list, so nothing may read the
	// items from here on.
	~Loaded()
	{
		for (int32 i = 0; i < list.CountItems(); i++)
			delete_event_item(list.ItemAt(i));
	}
	// Hands out the list's own pointer, not a copy, so it is valid only as long as this struct.
	// Tests assert the status or the item count before they dereference it.
	EventComposant* At(int32 i) { return list.ItemAt(i); }
};

// Loads from text under a fixed file name and project folder. The name is the prefix the expected
// errors carry, and the folder is what relative paths are joined to: "out/demo.mov" becomes
// "/projects/demo/out/demo.mov".
void
Parse(const std::string& text, Loaded* loaded)
{
	loaded->status = ProjectFile::Parse(text, "demo.kestrel", "/projects/demo", &loaded->list,
		&loaded->output, &loaded->error);
}

// A valid file that mixes the cases the tests below look for: relative and absolute paths, a
// default and a given name, an unknown key, a float and a negative int parameter, and a last item
// with the earliest start and no source_begin. The tests address items by index, so adding or
// moving one here means changing their numbers.
const char* kExample = R"({
  "kestrel_project": 1,
  "output": { "path": "out/demo.mov", "file_format": "mov", "video_codec": "libx264", "audio_codec": "aac" },
  "items": [
    { "kind": "video1", "path": "clips/a.mp4", "start": 0, "duration": 10000000, "source_begin": 0 },
    { "kind": "filter", "effect_type": 0, "start": 2000000, "duration": 3000000, "parameters": [ { "id": 0, "float": 4 } ] },
    { "kind": "transition", "effect_type": 6, "start": 8000000, "duration": 2000000, "name": "My Wipe",
      "parameters": [ { "id": 1, "int": -3 } ], "comment": "unknown keys are ignored" },
    { "kind": "video2", "path": "/media/b.mov", "start": 8000000, "duration": 12000000, "source_begin": 500000 },
    { "kind": "video1", "path": "c.mov", "start": -1000000, "duration": 0 }
  ]
})";

// Copies the four raw bytes instead of casting the pointer, which keeps clear of alignment and
// aliasing rules. The caller must know that the parameter holds a float; nothing here checks it.
float
FloatValue(const parameter_list_elem* elem)
{
	float f;
	memcpy(&f, elem->value, 4);
	return f;
}

// The same copy for a parameter stored as a whole number. Reading a float's bytes this way would
// give its bit pattern, not its rounded value.
int32
IntValue(const parameter_list_elem* elem)
{
	int32 k;
	memcpy(&k, elem->value, 4);
	return k;
}

TEST(ProjectFile, LoadsItemsInFileOrder)
{
	Loaded p;
	Parse(kExample, &p);
	ASSERT_EQ(p.status, B_OK) << p.error;
	// Asserted rather than expected, because the lines below dereference items 0 to 4.
	ASSERT_EQ(p.list.CountItems(), 5);

	// The output path goes through the same joining with the project folder as the clips' paths,
	// while "/media/b.mov" below is absolute and stays as it is.
	EXPECT_EQ(p.output.path, "/projects/demo/out/demo.mov");
	EXPECT_EQ(p.output.file_format, "mov");
	EXPECT_EQ(p.output.video_codec, "libx264");
	EXPECT_EQ(p.output.audio_codec, "aac");

	EXPECT_EQ(p.At(0)->kind, KIND_VIDEO1);
	EXPECT_STREQ(p.At(0)->path, "/projects/demo/clips/a.mp4");
	EXPECT_EQ(p.At(0)->duration, 10000000);

	EXPECT_EQ(p.At(1)->kind, KIND_FILTER);
	EXPECT_EQ(p.At(1)->effect_type, 0);
	EXPECT_STREQ(p.At(1)->name, "Blur");  // the catalogue's name by default
	ASSERT_EQ(p.At(1)->parameters->CountItems(), 1);
	auto* blur = static_cast<parameter_list_elem*>(p.At(1)->parameters->ItemAt(0));
	EXPECT_EQ(blur->id, 0);
	EXPECT_EQ(blur->size, 4u);
	// The file says 4 without a decimal point. The "float" key decides how it is stored, so the
	// bytes are those of 4.0f and not of the integer 4.
	EXPECT_EQ(FloatValue(blur), 4.0f);

	EXPECT_EQ(p.At(2)->kind, KIND_TRANSITION);
	EXPECT_STREQ(p.At(2)->name, "My Wipe");
	// Not one of the mode's items: kept all the same, the node limits it.
	EXPECT_EQ(IntValue(static_cast<parameter_list_elem*>(p.At(2)->parameters->ItemAt(0))), -3);

	EXPECT_EQ(p.At(3)->kind, KIND_VIDEO2);
	EXPECT_STREQ(p.At(3)->path, "/media/b.mov");
	EXPECT_EQ(p.At(3)->source_begin, 500000);

	// Not sorted in by start: the list order decides at equal times.
	EXPECT_EQ(p.At(4)->start, -1000000);
	// The example's last item gives no source_begin, so this is the default, not a value read from
	// the file.
	EXPECT_EQ(p.At(4)->source_begin, 0);
}

// Only "output" and its members may be left out. "items" has to be there even when it is empty, as
// the refused files further down show.
TEST(ProjectFile, OutputAndItsMembersAreOptional)
{
	Loaded p;
	Parse(R"({"kestrel_project": 1, "items": []})", &p);
	ASSERT_EQ(p.status, B_OK) << p.error;
	EXPECT_TRUE(p.output.path.empty());
	EXPECT_TRUE(p.output.file_format.empty());

	Loaded q;
	Parse(R"({"kestrel_project": 1, "output": {"video_codec": "ffv1"}, "items": []})", &q);
	ASSERT_EQ(q.status, B_OK) << q.error;
	EXPECT_EQ(q.output.video_codec, "ffv1");
	EXPECT_TRUE(q.output.path.empty());
}

// Goes from text to items, to text, to items and to text again. The first text is hand-written, so
// only the second and third can be compared letter by letter; the items are compared between the
// two loads.
TEST(ProjectFile, SavedTextLoadsBackToTheSameItems)
{
	Loaded p;
	Parse(kExample, &p);
	ASSERT_EQ(p.status, B_OK) << p.error;
	// The kinds' descriptions say which values are whole numbers.
	std::string text = ProjectFile::Format(&p.list, p.output, "/projects/demo");
	// The two searches tie each value to its key: the same -3 written under "float" would be
	// refused on loading if the kind describes that parameter as a choice of items. The 4 of the
	// example comes back as 4.0.
	EXPECT_NE(text.find("\"int\": -3"), std::string::npos) << text;
	EXPECT_NE(text.find("\"float\": 4.0"), std::string::npos) << text;

	Loaded q;
	Parse(text, &q);
	ASSERT_EQ(q.status, B_OK) << q.error << "\n" << text;
	// The loop below indexes both lists with the first one's count, so the counts must agree
	// before it starts.
	ASSERT_EQ(q.list.CountItems(), p.list.CountItems());
	for (int32 i = 0; i < p.list.CountItems(); i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(q.At(i)->kind, p.At(i)->kind);
		EXPECT_EQ(q.At(i)->start, p.At(i)->start);
		EXPECT_EQ(q.At(i)->duration, p.At(i)->duration);
	}
	// An absolute path outside the project folder has to survive the round trip unchanged, unlike
	// "clips/a.mp4", which is shortened when written.
	EXPECT_STREQ(q.At(3)->path, "/media/b.mov");
	EXPECT_EQ(q.At(3)->source_begin, 500000);
	EXPECT_EQ(IntValue(static_cast<parameter_list_elem*>(q.At(2)->parameters->ItemAt(0))), -3);
	EXPECT_EQ(q.output.path, p.output.path);
	// Paths inside the project's folder are written relative to it.
	EXPECT_NE(text.find("\"clips/a.mp4\""), std::string::npos) << text;
	// Formatting is stable.
	EXPECT_EQ(ProjectFile::Format(&q.list, q.output, "/projects/demo"), text);
}

TEST(ProjectFile, SaveAndLoadThroughAFile)
{
	// The process id in the name keeps test runs going on at the same time out of each other's
	// folder.
	fs::path dir = fs::temp_directory_path() / ("kestrel-project-" + std::to_string(getpid()));
	fs::create_directories(dir);
	Loaded p;
	Parse(kExample, &p);
	ASSERT_EQ(p.status, B_OK);
	std::string file = (dir / "saved.kestrel").string();
	std::string error;
	ASSERT_EQ(ProjectFile::Save(file.c_str(), &p.list, p.output, &error), B_OK) << error;

	Loaded q;
	q.status = ProjectFile::Load(file.c_str(), &q.list, &q.output, &q.error);
	ASSERT_EQ(q.status, B_OK) << q.error;
	EXPECT_EQ(q.list.CountItems(), 5);
	// The name with ".writing" added must not be left beside the finished file after a successful
	// save.
	EXPECT_FALSE(fs::exists(file + ".writing"));

	// Saving where no file can be made says so and keeps nothing half-written.
	std::ofstream(dir / "not-a-folder") << "x";
	// Uses a plain file as if it were a folder, so the path cannot be created whatever rights the
	// test runs with.
	std::string bad = (dir / "not-a-folder" / "x.kestrel").string();
	EXPECT_NE(ProjectFile::Save(bad.c_str(), &p.list, p.output, &error), B_OK);
	// The same error string served the successful save above, so the search for the bad path shows
	// that this failure filled it.
	EXPECT_NE(error.find(bad), std::string::npos) << error;
	fs::remove_all(dir);
}

TEST(ProjectFile, MissingFileNamesIt)
{
	Loaded p;
	p.status = ProjectFile::Load("/nonexistent/demo.kestrel", &p.list, &p.output, &p.error);
	EXPECT_NE(p.status, B_OK);
	// rfind with position 0 can match only at the start, which makes this a "begins with" check.
	// The system's cause follows in brackets and is left open here.
	EXPECT_EQ(p.error.rfind("/nonexistent/demo.kestrel: cannot read the file", 0), 0u) << p.error;
}

// Each bad file gives one error naming the file, the item and the field, and
// loads nothing.
TEST(ProjectFile, BadFilesAreRefusedWithTheField)
{
	// A valid item, put in front of a bad one to move the index: clip followed by 7 has to be
	// reported as items[1].
	const std::string clip = R"({"kind": "video1", "path": "a.mov", "start": 0, "duration": 5})";
	// Wraps a list of items in an otherwise valid version 1 project, so that the item is the only
	// thing that can be refused.
	auto items = [](const std::string& list) {
		return R"({"kestrel_project": 1, "items": [)" + list + "]}";
	};
	struct Case {
		std::string text;
		std::string error;
	};
	// Many cases sit just past a limit: effect_type 23 where 22 is the last, or a start one above
	// the largest 64-bit value. A start of 9223372036854775000 and a duration of 1000 fit singly,
	// but their sum is 193 too large. Indexes in the errors count positions, not ids: parameter id
	// 1 given second is parameters[1]. The last case is an ordinary literal because raw strings
	// keep escapes as text; its bytes FF FE are not valid UTF-8.
	const Case cases[] = {
		{"not json at all", "demo.kestrel: not a JSON file"},
		{"[1, 2]", "demo.kestrel: not a Kestrel project (no \"kestrel_project\" member)"},
		{R"({"items": []})", "demo.kestrel: not a Kestrel project (no \"kestrel_project\" member)"},
		{R"({"kestrel_project": 3, "items": []})",
			"demo.kestrel: kestrel_project: version 3 is not supported (this program reads versions 1 to 2)"},
		{R"({"kestrel_project": 0, "items": []})",
			"demo.kestrel: kestrel_project: version 0 is not supported (this program reads versions 1 to 2)"},
		{R"({"kestrel_project": "1", "items": []})", "demo.kestrel: .kestrel_project: expected an integer"},
		{R"({"kestrel_project": 1})", "demo.kestrel: items: missing"},
		{R"({"kestrel_project": 1, "items": {}})", "demo.kestrel: items: expected an array"},
		{R"({"kestrel_project": 1, "output": [], "items": []})", "demo.kestrel: output: expected an object"},
		{R"({"kestrel_project": 1, "output": {"path": 3}, "items": []})",
			"demo.kestrel: output.path: expected a string"},
		{items(clip + ", 7"), "demo.kestrel: items[1]: expected an object"},
		{items(R"({"path": "a.mov", "start": 0, "duration": 5})"), "demo.kestrel: items[0].kind: missing"},
		{items(R"({"kind": "speech", "start": 0, "duration": 5})"),
			"demo.kestrel: items[0].kind: unknown kind \"speech\" (expected video1, video2, filter, transition or audio)"},
		{items(R"({"kind": "audio", "start": 0, "duration": 5})"), "demo.kestrel: items[0].path: missing"},
		{items(R"({"kind": "audio", "path": "m.wav", "start": 0, "duration": 5, "fade_out": -1})"),
			"demo.kestrel: items[0].fade_out: -1 is not a length from 0 to 9007199254740992 µs"},
		{items(R"({"kind": "audio", "path": "m.wav", "start": 0, "duration": 5, "fade_in": 0.5})"),
			"demo.kestrel: items[0].fade_in: expected an integer"},
		{R"({"kestrel_project": 2, "muted_tracks": "audio", "items": []})",
			"demo.kestrel: muted_tracks: expected an array of track names"},
		{R"({"kestrel_project": 2, "muted_tracks": ["video1", "video3"], "items": []})",
			"demo.kestrel: muted_tracks[1]: unknown track \"video3\" (expected video1, video2 or audio)"},
		{items(clip + "," + clip + "," + clip + R"(, {"kind": "video1", "path": "a.mov", "start": 0, "duration": "5"})"),
			"demo.kestrel: items[3].duration: expected an integer"},
		{items(R"({"kind": "video1", "path": "a.mov", "start": 0.5, "duration": 5})"),
			"demo.kestrel: items[0].start: expected an integer"},
		{items(R"({"kind": "video1", "path": "a.mov", "start": 9223372036854775808, "duration": 5})"),
			"demo.kestrel: items[0].start: does not fit in 64 bits"},
		{items(R"({"kind": "video1", "path": "a.mov", "start": 0, "duration": 123456789012345678901234})"),
			"demo.kestrel: items[0].duration: does not fit in 64 bits"},
		{items(R"({"kind": "video1", "path": "a.mov", "start": 9223372036854775000, "duration": 1000})"),
			"demo.kestrel: items[0].duration: the item's end does not fit in 64 bits"},
		{items(R"({"kind": "video1", "path": "a.mov", "start": 0, "duration": -1})"),
			"demo.kestrel: items[0].duration: must not be negative"},
		{items(R"({"kind": "video2", "start": 0, "duration": 5})"), "demo.kestrel: items[0].path: missing"},
		{items(R"({"kind": "video2", "path": "", "start": 0, "duration": 5})"),
			"demo.kestrel: items[0].path: expected a file path"},
		{items(R"({"kind": "video2", "path": "a.mov", "start": 0, "duration": 5, "source_begin": -2})"),
			"demo.kestrel: items[0].source_begin: must not be negative"},
		{items(R"({"kind": "filter", "start": 0, "duration": 5})"),
			"demo.kestrel: items[0].effect_type: missing"},
		{items(R"({"kind": "filter", "effect_type": 23, "start": 0, "duration": 5})"),
			"demo.kestrel: items[0].effect_type: 23 is out of range (0 to 22)"},
		{items(R"({"kind": "transition", "effect_type": -1, "start": 0, "duration": 5})"),
			"demo.kestrel: items[0].effect_type: -1 is out of range (0 to 6)"},
		{items(R"({"kind": "transition", "effect_type": 7, "start": 0, "duration": 5})"),
			"demo.kestrel: items[0].effect_type: 7 is out of range (0 to 6)"},
		{items(R"({"kind": "filter", "effect_type": 1, "name": 5, "start": 0, "duration": 5})"),
			"demo.kestrel: items[0].name: expected a string"},
		{items(R"({"kind": "filter", "effect_type": 1, "start": 0, "duration": 5, "parameters": {}})"),
			"demo.kestrel: items[0].parameters: expected an array"},
		{items(R"({"kind": "filter", "effect_type": 1, "start": 0, "duration": 5, "parameters": [{"float": 1}]})"),
			"demo.kestrel: items[0].parameters[0].id: missing"},
		{items(R"({"kind": "filter", "effect_type": 1, "start": 0, "duration": 5, "parameters": [{"id": 0}]})"),
			"demo.kestrel: items[0].parameters[0]: expected one of \"float\" or \"int\""},
		{items(R"({"kind": "filter", "effect_type": 1, "start": 0, "duration": 5, "parameters": [{"id": 0, "int": 1.5}]})"),
			"demo.kestrel: items[0].parameters[0].int: expected an integer"},
		{items(R"({"kind": "filter", "effect_type": 1, "start": 0, "duration": 5, "parameters": [{"id": 0, "float": "x"}]})"),
			"demo.kestrel: items[0].parameters[0].float: expected a number"},
		{items(R"({"kind": "filter", "effect_type": 9, "start": 0, "duration": 5, "parameters": [{"id": 0, "int": 1}, {"id": 0, "int": 2}]})"),
			"demo.kestrel: items[0].parameters[1].id: parameter 0 is given twice"},
		// Parameters as the kind describes them.
		{items(R"({"kind": "filter", "effect_type": 0, "start": 0, "duration": 5, "parameters": [{"id": 1, "float": 3}]})"),
			"demo.kestrel: items[0].parameters[0].id: \"Blur\" has no parameter 1"},
		{items(clip + R"(, {"kind": "transition", "effect_type": 4, "start": 0, "duration": 5, "parameters": [{"id": 0, "float": 3}, {"id": 1, "int": 0}]})"),
			"demo.kestrel: items[1].parameters[1].id: \"Swap\" has no parameter 1"},
		{items(R"({"kind": "filter", "effect_type": 9, "start": 0, "duration": 5, "parameters": [{"id": 0, "float": 3}]})"),
			"demo.kestrel: items[0].parameters[0].float: \"Level\" takes one of its items: expected \"int\""},
		{items(R"({"kind": "transition", "effect_type": 5, "start": 0, "duration": 5, "parameters": [{"id": 2, "float": 4}, {"id": 1, "float": 1}]})"),
			"demo.kestrel: items[0].parameters[1].float: \"Mode H/V\" takes one of its items: expected \"int\""},
		{items(R"({"kind": "filter", "effect_type": 2, "start": 0, "duration": 5, "parameters": [{"id": 1, "int": 20}]})"),
			"demo.kestrel: items[0].parameters[0].int: \"Brightness\" is continuous: expected \"float\""},
		{items(R"({"kind": "transition", "effect_type": 0, "start": 0, "duration": 5, "parameters": [{"id": 0, "int": 50}]})"),
			"demo.kestrel: items[0].parameters[0].int: \"State (%)\" is continuous: expected \"float\""},
		{"{\"kestrel_project\": 1, \"items\": [{\"kind\": \"video1\", \"path\": \"\xff\xfe\", \"start\": 0, \"duration\": 5}]}",
			"demo.kestrel: not a JSON file"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.text);
		Loaded p;
		Parse(c.text, &p);
		EXPECT_NE(p.status, B_OK);
		const std::string& expected = c.error;
		// After "not a JSON file" comes detail about the syntax error, so only the beginning is
		// compared. Every other error must match in full.
		if (expected.find("not a JSON file") != std::string::npos)
			EXPECT_EQ(p.error.rfind(expected, 0), 0u) << p.error;
		else
			EXPECT_EQ(p.error, expected);
		// Some cases have good items before the bad one, so this also shows that items already
		// read are not left in the list.
		EXPECT_EQ(p.list.CountItems(), 0);
	}
}

}  // namespace

namespace {

// Builds a filter of type 1 with the given number of float parameters, either all with id 0 or
// with ids counting up from 0. For a count of 2 and different ids the list is {"id": 0, "float":
// 1}, {"id": 1, "float": 1}.
std::string filter_with_parameters(int32 count, bool sameId)
{
	std::string text = R"({"kestrel_project": 1, "items": [{"kind": "filter", "effect_type": 1, )"
		R"("start": 0, "duration": 5, "parameters": [)";
	for (int32 i = 0; i < count; i++)
		text += (i > 0 ? ", " : "") + std::string(R"({"id": )") + std::to_string(sameId ? 0 : i)
			+ R"(, "float": 1})";
	return text + "]}]}";
}

}  // namespace

// A hundred thousand parameters are refused at once, each id looked up once
// (not compared with every other): unknown ids, or a repeat of a known one.
TEST(ProjectFile, ManyParametersAreRefusedAtTheFirstBadOne)
{
	constexpr int32 kCount = 100000;
	Loaded unknown;
	Parse(filter_with_parameters(kCount, false), &unknown);
	EXPECT_EQ(unknown.status, B_BAD_DATA);
	// Type 1 knows parameter 0 but not 1, so the second entry is the first bad one and the
	// remaining 99998 must not change the error.
	EXPECT_EQ(unknown.error, "demo.kestrel: items[0].parameters[1].id: \"Black and White\" has no "
		"parameter 1");
	EXPECT_EQ(unknown.list.CountItems(), 0);

	Loaded repeated;
	Parse(filter_with_parameters(kCount, true), &repeated);
	EXPECT_EQ(repeated.status, B_BAD_DATA);
	// Here the second entry is bad for another reason: its id is known but already used.
	EXPECT_EQ(repeated.error, "demo.kestrel: items[0].parameters[1].id: parameter 0 is given twice");
	EXPECT_EQ(repeated.list.CountItems(), 0);
}

// Whatever a file holds, the error stays one short line: echoed values are
// cut, numbers out of a double's range and syntax errors are reported.
TEST(ProjectFile, HostileValuesGiveShortErrors)
{
	// Ten megabytes of one letter, far longer than any error may be, placed where the loader would
	// quote the value: a kind, a clip's path and the output's path.
	const std::string huge(10 * 1024 * 1024, 'x');
	// A double ends near 1.8e308, so 1e400 cannot be held. The same beginning is expected
	// whichever field has the number, which is why no item or field is named.
	const std::string kOutOfRange = "demo.kestrel: a number is out of range (number overflow parsing '";
	auto clip = [](const std::string& fields) {
		return R"({"kestrel_project": 1, "items": [{"kind": "video1", "path": "a.mov", )" + fields
			+ "}]}";
	};
	struct Case {
		std::string text;
		std::string start;  // how the error begins
	};
	// The case with the unclosed string breaks the syntax itself after ten megabytes, so the limit
	// on length is tested for syntax errors too and not only for quoted values.
	const Case cases[] = {
		{R"({"kestrel_project": 1, "items": [{"kind": ")" + huge + R"(", "start": 0, "duration": 5}]})",
			"demo.kestrel: items[0].kind: unknown kind \"xxxx"},
		{R"({"kestrel_project": 1, "items": [{"kind": "video1", "path": ")" + huge
			+ R"(", "start": 0, "duration": 5}]})", "demo.kestrel: items[0].path: \"xxx"},
		{R"({"kestrel_project": 1, "output": {"path": ")" + huge + R"("}, "items": []})",
			"demo.kestrel: output.path: \"xxx"},
		{R"({"kestrel_project": 1, "items": [{"kind": ")" + huge, "demo.kestrel: not a JSON file"},
		{clip(R"("start": 1e400, "duration": 5)"), kOutOfRange},
		{clip(R"("start": 0, "duration": -1e400)"), kOutOfRange},
		{clip(R"("start": 0, "duration": 5, "source_begin": 1e400)"), kOutOfRange},
		{R"({"kestrel_project": 1e400, "items": []})", kOutOfRange},
		{R"({"kestrel_project": 1, "items": [{"kind": "filter", "effect_type": 1e400, "start": 0, )"
			R"("duration": 5}]})", kOutOfRange},
		{R"({"kestrel_project": 1, "items": [{"kind": "filter", "effect_type": 1, "start": 0, )"
			R"("duration": 5, "parameters": [{"id": 0, "float": 1e400}]}]})",
			kOutOfRange},
	};
	for (const Case& c : cases) {
		// Traces the expected beginning and not the text, which can be ten megabytes long. The
		// message below is cut to 300 characters for the same reason.
		SCOPED_TRACE(c.start);
		Loaded p;
		Parse(c.text, &p);
		EXPECT_NE(p.status, B_OK);
		EXPECT_EQ(p.error.rfind(c.start, 0), 0u) << p.error.substr(0, 300);
		// The limit leaves room for the file name, the field and a shortened value; an uncut echo
		// would exceed it by millions of characters.
		EXPECT_LT(p.error.size(), 400u);
		EXPECT_EQ(p.error.find('\n'), std::string::npos);
		EXPECT_EQ(p.list.CountItems(), 0);
	}
}

// Files that are not plain files are looked at before they are opened, and
// the error names the real cause.
TEST(ProjectFile, OnlyPlainFilesOfSensibleSizeAreRead)
{
	fs::path folder = fs::temp_directory_path() / ("project-files-" + std::to_string(getpid()));
	fs::create_directories(folder);
	std::string fifo = (folder / "fifo.kestrel").string();
	// Opening a FIFO for reading normally waits for a writer, and there is none here. A loader
	// that opened the file before looking at its type would hang the test instead of failing it.
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	std::string large = (folder / "large.kestrel").string();
	{
		// Creates an empty file; the inner scope closes it before its size is changed below.
		std::ofstream out(large);
	}
	// 67108865 bytes, a single byte over the 64 MB limit, so the limit is tested at its edge.
	fs::resize_file(large, 64 * 1024 * 1024 + 1);  // sparse
	std::string loop = (folder / "loop.kestrel").string();
	// A link that points to itself can never be resolved, so looking at the file fails with the
	// system's own error for link loops.
	fs::create_symlink(loop, loop);
	struct Case {
		std::string path;
		std::string cause;
	};
	// The first four causes are the loader's own words, the last two the system's text for the
	// error. /dev/zero has no end, so reading it until the end would never finish.
	const Case cases[] = {
		{"/dev/zero", "it is not a regular file"},
		{fifo, "it is not a regular file"},
		{folder.string(), "it is a folder"},
		{large, "it is larger than 64 MB"},
		{loop, "Too many levels of symbolic links"},
		{(folder / "missing.kestrel").string(), "No such file or directory"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.path);
		Loaded p;
		p.status = ProjectFile::Load(c.path.c_str(), &p.list, &p.output, &p.error);
		EXPECT_NE(p.status, B_OK);
		// The whole error is compared, so the path must appear exactly as it was given, with
		// nothing after the cause.
		EXPECT_EQ(p.error, c.path + ": cannot read the file (" + c.cause + ")");
	}
	fs::remove_all(folder);
}

namespace {

// A clip's volume and mute and the output's sound are kept; without them a
// file reads as 100 %, not muted, the usual sound, and saving leaves the
// defaults out so that such a file stays as it was.
TEST(ProjectFile, SoundFieldsRoundTripAndDefaultsStayOut)
{
	Loaded p;
	Parse(R"({"kestrel_project": 1, "output": {"audio_codec": "none", "sample_rate": 44100,
		"channels": 1}, "items": [
		{"kind": "video1", "path": "/a.mov", "start": 0, "duration": 5, "volume": 150, "mute": true},
		{"kind": "video2", "path": "/b.mov", "start": 0, "duration": 5, "volume": 0},
		{"kind": "video1", "path": "/c.mov", "start": 5, "duration": 5}]})", &p);
	ASSERT_EQ(p.status, B_OK) << p.error;
	EXPECT_EQ(clip_volume(p.At(0)), 150);
	EXPECT_TRUE(p.At(0)->mute);
	// A volume of 0 is a real setting and must not be taken for a missing one, which reads as 100
	// in the next check.
	EXPECT_EQ(clip_volume(p.At(1)), 0);
	EXPECT_EQ(clip_volume(p.At(2)), 100);
	EXPECT_FALSE(p.At(2)->mute);
	EXPECT_EQ(p.output.audio_codec, "none");
	EXPECT_EQ(p.output.sample_rate, 44100);
	EXPECT_EQ(p.output.channels, 1);

	const std::string text = ProjectFile::Format(&p.list, p.output, "/");
	Loaded q;
	Parse(text, &q);
	ASSERT_EQ(q.status, B_OK) << q.error;
	EXPECT_EQ(clip_volume(q.At(0)), 150);
	EXPECT_TRUE(q.At(0)->mute);
	EXPECT_EQ(clip_volume(q.At(1)), 0);
	EXPECT_EQ(q.output.sample_rate, 44100);
	// One "volume" each for the first two clips, none for the third.
	size_t volumes = 0;
	// Searching with both quotes counts only the exact key. Starting again at at + 1 moves past
	// the match just found, or the loop would not end.
	for (size_t at = text.find("\"volume\""); at != std::string::npos; at = text.find("\"volume\"", at + 1))
		volumes++;
	EXPECT_EQ(volumes, 2u);

	Loaded old;
	Parse(R"({"kestrel_project": 1, "items": [{"kind": "video1", "path": "/a.mov", "start": 0,
		"duration": 5}]})", &old);
	ASSERT_EQ(old.status, B_OK);
	const std::string again = ProjectFile::Format(&old.list, old.output, "/");
	// Searches for the bare words without quotes, so any key containing them would fail the check,
	// not only the exact names.
	EXPECT_EQ(again.find("volume"), std::string::npos);
	EXPECT_EQ(again.find("mute"), std::string::npos);
	EXPECT_EQ(again.find("sample_rate"), std::string::npos);

	// The values 201 and -1 lie just outside 0 to 200, and a mute of 1 shows that numbers are not
	// accepted as true or false. The errors leave out the file name, so they are searched for
	// inside the full text below.
	const struct {
		const char* text;
		const char* error;
	} bad[] = {
		{R"({"kind": "video1", "path": "a", "start": 0, "duration": 5, "volume": 201})",
			"items[0].volume: 201 is not a volume from 0 to 200 percent"},
		{R"({"kind": "video1", "path": "a", "start": 0, "duration": 5, "volume": -1})",
			"items[0].volume: -1 is not a volume from 0 to 200 percent"},
		{R"({"kind": "video1", "path": "a", "start": 0, "duration": 5, "mute": 1})",
			"items[0].mute: expected true or false"},
	};
	for (const auto& c : bad) {
		Loaded b;
		Parse(std::string(R"({"kestrel_project": 1, "items": [)") + c.text + "]}", &b);
		EXPECT_NE(b.status, B_OK);
		EXPECT_NE(b.error.find(c.error), std::string::npos) << b.error;
	}
}

}  // namespace

namespace {

// Sounds on the audio track keep their file, in-point, volume, mute and
// fades; track mutes are kept. A project with either is written as version
// 2, so that an older build (which reads version 1 only) refuses it instead
// of playing it without its sound; one without stays version 1 as before.
TEST(ProjectFile, AudioItemsAndTrackMutesRoundTripAsVersionTwo)
{
	// The second sound has no fades, volume or mute, so one load covers both the given values and
	// the defaults.
	Loaded p;
	Parse(R"({"kestrel_project": 2, "muted_tracks": ["video2"], "items": [
		{"kind": "video1", "path": "/a.mov", "start": 0, "duration": 5000000},
		{"kind": "audio", "path": "/music.wav", "start": 1000000, "duration": 4000000,
		 "source_begin": 250000, "volume": 80, "mute": true, "fade_in": 500000, "fade_out": 1500000},
		{"kind": "audio", "path": "/voice.wav", "start": 0, "duration": 2000000}]})", &p);
	ASSERT_EQ(p.status, B_OK) << p.error;
	ASSERT_EQ(p.list.CountItems(), 3);
	const EventComposant* music = p.At(1);
	ASSERT_EQ(music->kind, KIND_AUDIO);
	EXPECT_STREQ(music->path, "/music.wav");
	EXPECT_EQ(music->source_begin, 250000);
	EXPECT_EQ(clip_volume(music), 80);
	EXPECT_TRUE(music->mute);
	EXPECT_EQ(music->fade_in, 500000);
	EXPECT_EQ(music->fade_out, 1500000);
	EXPECT_EQ(p.At(2)->fade_in, 0);
	EXPECT_EQ(p.At(2)->fade_out, 0);
	// One name in "muted_tracks" must mute that track alone, so the other two are checked as well.
	EXPECT_TRUE(p.list.TrackMuted(TRACK_VIDEO2));
	EXPECT_FALSE(p.list.TrackMuted(TRACK_VIDEO1));
	EXPECT_FALSE(p.list.TrackMuted(TRACK_AUDIO));

	const std::string text = ProjectFile::Format(&p.list, p.output, "/");
	EXPECT_NE(text.find("\"kestrel_project\": 2"), std::string::npos) << text;
	Loaded q;
	Parse(text, &q);
	ASSERT_EQ(q.status, B_OK) << q.error;
	ASSERT_EQ(q.list.CountItems(), 3);
	for (int32 i = 0; i < 3; i++) {
		EXPECT_EQ(q.At(i)->kind, p.At(i)->kind);
		// Only the file names are compared. Formatting against "/" can write "/a.mov" as a
		// relative path, and Parse then joins it to /projects/demo, so the folder may differ after
		// the round trip.
		EXPECT_EQ(fs::path(q.At(i)->path).filename(), fs::path(p.At(i)->path).filename());
		EXPECT_EQ(q.At(i)->source_begin, p.At(i)->source_begin);
		EXPECT_EQ(q.At(i)->volume_change, p.At(i)->volume_change);
		EXPECT_EQ(q.At(i)->mute, p.At(i)->mute);
		EXPECT_EQ(q.At(i)->fade_in, p.At(i)->fade_in);
		EXPECT_EQ(q.At(i)->fade_out, p.At(i)->fade_out);
	}
	EXPECT_EQ(q.list.MutedTracks(), p.list.MutedTracks());

	// Either alone makes version 2; neither leaves version 1.
	const struct {
		// The muted text is inserted between the version and the items, so it brings its own
		// leading comma, or is empty when the member is to be left out.
		const char* items;
		const char* muted;
		int version;
	} versions[] = {
		{R"({"kind": "audio", "path": "/m.wav", "start": 0, "duration": 5})", "", 2},
		{R"({"kind": "video1", "path": "/a.mov", "start": 0, "duration": 5})", R"(, "muted_tracks": ["audio"])", 2},
		{R"({"kind": "video1", "path": "/a.mov", "start": 0, "duration": 5})", R"(, "muted_tracks": [])", 1},
	};
	for (const auto& c : versions) {
		SCOPED_TRACE(c.items);
		Loaded v;
		// Each input claims version 2, so the version written must come from what the project
		// holds and not from the number that was read.
		Parse(std::string(R"({"kestrel_project": 2)") + c.muted + R"(, "items": [)" + c.items + "]}", &v);
		ASSERT_EQ(v.status, B_OK) << v.error;
		const std::string written = ProjectFile::Format(&v.list, v.output, "/");
		EXPECT_NE(written.find("\"kestrel_project\": " + std::to_string(c.version)), std::string::npos)
			<< written;
		EXPECT_EQ(written.find("fade_"), std::string::npos);
		// The member is written only when a track is muted. The first case has no text and expects
		// none, the second names a track and expects it, and the third gives an empty list, whose
		// version 1 makes the right side false, so the empty list must be dropped.
		EXPECT_EQ(written.find("muted_tracks") != std::string::npos, c.muted[0] != 0 && c.version == 2);
	}
}

}  // namespace
