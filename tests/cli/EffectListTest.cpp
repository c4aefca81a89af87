// kestrel-render --list-effects: the command line, and the program's listing
// checked against the kinds' descriptions.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/CommandLine.h"
#include "cli/EffectList.h"
#include "effects/common/EffectDescription.h"
#include "model/EffectCatalogue.h"

namespace {

// Parses in process, without starting the program. Each row's verdict and error text must match,
// and an accepted row must also choose LIST_EFFECTS with the right json flag, whichever option
// comes first.
TEST(EffectList, CommandLine)
{
	struct Case {
		std::vector<std::string> args;
		bool ok;
		bool json;
		std::string error;
	};
	const Case cases[] = {
		{{"--list-effects"}, true, false, ""},
		{{"--json", "--list-effects"}, true, true, ""},
		{{"--list-effects", "p.kestrel"}, false, false,
			"--list-effects takes no other command, project or output options"},
		{{"--list-effects", "--list-formats"}, false, false,
			"--list-effects takes no other command, project or output options"},
		{{"p.kestrel", "--json"}, false, false, "--json goes with --list-effects or --plan"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.args));
		CommandLine line;
		std::string error;
		ASSERT_EQ(parse_command_line(c.args, &line, &error), c.ok) << error;
		EXPECT_EQ(error, c.error);
		// A refused line's fields are not looked at, so json is a filler in those rows: the last
		// one passes --json and still holds false.
		if (c.ok) {
			EXPECT_EQ(line.action, CommandLine::LIST_EFFECTS);
			EXPECT_EQ(line.json, c.json);
		}
	}
	EXPECT_NE(std::string(command_line_help()).find("--list-effects"), std::string::npos);
}

// Goes through the shell, so args may hold several options. Returns standard output alone; *status
// gets the exit code, or -1 when the program did not exit normally, as when a signal ended it.
std::string run_program(const std::string& args, int* status)
{
	std::string command = "'" KESTREL_RENDER_PATH "' " + args + " </dev/null";
	FILE* pipe = popen(command.c_str(), "r");
	std::string out;
	char chunk[4096];
	size_t got;
	while ((got = fread(chunk, 1, sizeof(chunk), pipe)) > 0)
		out.append(chunk, got);
	// pclose waits for the program and gives a wait status, not the exit code itself, hence the
	// macros.
	const int raw = pclose(pipe);
	*status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
	return out;
}

// Every kind and parameter of the JSON listing, against the descriptions.
TEST(EffectList, JsonListsEveryKindAsDescribed)
{
	int status = -1;
	const nlohmann::json root = nlohmann::json::parse(run_program("--list-effects --json", &status));
	ASSERT_EQ(status, 0);
	// Ties a key of the JSON to the size and accessor of its catalogue, so one loop checks both.
	struct list {
		const char* key;
		int32 count;
		const effect_catalogue_entry* (*entry)(int32);
	};
	for (const list& l : {list{"filters", kFilterTypeCount, &filter_entry},
			 list{"transitions", kTransitionTypeCount, &transition_entry}}) {
		const nlohmann::json& kinds = root.at(l.key);
		// ASSERT, because indexing a const json array is not bounds-checked: a short array must
		// end the test before kinds[value] is read.
		ASSERT_EQ(int32(kinds.size()), l.count) << l.key;
		for (int32 value = 0; value < l.count; value++) {
			const effect_catalogue_entry* entry = l.entry(value);
			const effect_description& d = *entry->description;
			const nlohmann::json& kind = kinds[value];
			SCOPED_TRACE(entry->name);
			EXPECT_EQ(kind.at("effect_type"), value);
			EXPECT_EQ(kind.at("name"), entry->name);
			EXPECT_EQ(kind.at("node_class"), d.node_class);
			const nlohmann::json& parameters = kind.at("parameters");
			ASSERT_EQ(int32(parameters.size()), d.count);
			for (int32 i = 0; i < d.count; i++) {
				const parameter_description& p = d.parameters[i];
				const nlohmann::json& q = parameters[i];
				EXPECT_EQ(q.at("id"), p.id);
				EXPECT_EQ(q.at("name"), p.name);
				EXPECT_EQ(q.at("type"), p.discrete ? "discrete" : "continuous");
				if (p.discrete) {
					EXPECT_EQ(q.at("default"), p.default_value);
					ASSERT_EQ(int32(q.at("items").size()), p.item_count);
					for (int32 j = 0; j < p.item_count; j++) {
						EXPECT_EQ(q.at("items")[j].at("value"), p.items[j].value);
						EXPECT_EQ(q.at("items")[j].at("name"), p.items[j].label);
					}
				} else {
					// JSON numbers parse as double. Narrowed to float, a printed 0.1 equals 0.1f
					// again; compared as double it would not.
					EXPECT_EQ(q.at("minimum").get<float>(), p.minimum);
					EXPECT_EQ(q.at("maximum").get<float>(), p.maximum);
					EXPECT_EQ(q.at("step").get<float>(), p.step);
				}
			}
		}
	}
}

// The text form: one line per kind, one per parameter, with the items.
TEST(EffectList, TextNamesKindsParametersAndItems)
{
	int status = -1;
	const std::string text = run_program("--list-effects", &status);
	ASSERT_EQ(status, 0);
	// The program must print exactly what the function returns in this process, with nothing else
	// on standard output.
	EXPECT_EQ(text, effect_list_text());
	size_t lines = 0;
	for (char c : text)
		lines += c == '\n';
	// A kind with three parameters adds 4 lines and one without adds 1, so items must share their
	// parameter's line.
	size_t expected = 2;  // the two titles
	for (int32 value = 0; value < kFilterTypeCount; value++)
		expected += 1 + size_t(filter_entry(value)->description->count);
	for (int32 value = 0; value < kTransitionTypeCount; value++)
		expected += 1 + size_t(transition_entry(value)->description->count);
	EXPECT_EQ(lines, expected);
	// Samples of a kind with parameters, a kind without, an item label and a continuous range; the
	// closing newlines prove that nothing follows on those lines.
	for (const char* piece : {"  9  Level (LevelsFilter), settings: changes only\n",
			 "  8  Negatif (InvertFilter), no parameters\n", "\"Right => Left\"",
			 "\"Stripes Number\"  continuous 1 to 20 step 1, default 10\n"})
		EXPECT_NE(text.find(piece), std::string::npos) << piece;
}

}  // namespace
