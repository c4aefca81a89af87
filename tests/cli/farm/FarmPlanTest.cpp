// kestrel-farm's own text: its options, the commands of the parts and the
// join, the quoting of batch scripts, and the Kubernetes Jobs field by field.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/farm/FarmPlan.h"
#include "cli/farm/FarmProcess.h"
#include "cli/farm/KubernetesJobs.h"

namespace {

// Checks the farm's planning functions as plain text, so no scheduler, cluster or renderer is
// needed; one test alone starts a real shell. Line turns an argument list into the FarmLine that
// the command and manifest builders take, and Field picks single values out of the YAML they
// return. A refused argument list in Line is reported through EXPECT_TRUE, so the calling test
// goes on with whatever the parser left in the line.
FarmLine
Line(const std::vector<std::string>& args)
{
	FarmLine line;
	std::string error;
	EXPECT_TRUE(parse_farm_line(args, &line, &error)) << error;
	return line;
}

TEST(FarmPlan, Options)
{
	FarmLine line = Line({"/p/a.kestrel", "-o", "/o/out.mp4", "--parts", "4", "--scheduler", "local",
		"--video-codec", "libx264", "--encoder-threads", "2"});
	EXPECT_EQ(line.scheduler, FarmLine::LOCAL);
	EXPECT_EQ(line.parts, 4);
	// The index is passed as text, so a placeholder can stand where a number would. The 4 in "3/4"
	// comes from --parts, and --scheduler is dropped while the encoder options are passed on.
	EXPECT_EQ(part_command(line, "/bin/kestrel-render", "3"), (std::vector<std::string>{
		"/bin/kestrel-render", "/p/a.kestrel", "--part", "3/4", "-o", "/o/out.mp4.parts/part-3.mp4",
		"--video-codec", "libx264", "--encoder-threads", "2"}));
	// The count of files to join is the argument, not --parts: 2 gives part-0 and part-1 although
	// the line says 4.
	EXPECT_EQ(join_command(line, "r", 2), (std::vector<std::string>{"r", "/p/a.kestrel", "--join",
		"/o/out.mp4.parts/part-0.mp4", "/o/out.mp4.parts/part-1.mp4", "-o", "/o/out.mp4",
		"--video-codec", "libx264", "--encoder-threads", "2"}));

	const struct {
		std::vector<std::string> args;
		const char* error;
	} refused[] = {
		{{"p.kestrel", "--parts", "4"}, "no output given (-o FILE)"},
		{{"p.kestrel", "-o", "x.mp4"}, "no number of parts given (--parts N)"},
		{{"p.kestrel", "-o", "x.mp4", "--parts", "0"}, "--parts takes a number from 1 to 10000; got \"0\""},
		{{"p.kestrel", "-o", "x.mp4", "--parts", "2", "--scheduler", "pbs"},
			"--scheduler takes slurm or local; got \"pbs\""},
		{{"p.kestrel", "-o", "x.mp4", "--parts", "2", "--emit", "kubernetes", "--wait"},
			"--emit kubernetes submits nothing: it takes no --wait or --partition"},
		{{"p.kestrel", "-o", "x\x1f.mp4", "--parts", "2"}, "an argument holds a control character"},
		{{"p.kestrel", "-o", "x.mp4", "--parts", "2", "--plan", "3"}, "unknown option --plan"},
	};
	for (const auto& c : refused) {
		FarmLine ignored;
		std::string error;
		EXPECT_FALSE(parse_farm_line(c.args, &ignored, &error)) << c.error;
		// The whole message is compared, so any rewording in the parser must be made in this table
		// too.
		EXPECT_EQ(error, c.error);
	}
}

// The words of a batch script come back in sh exactly as they were given,
// the part's index from the scheduler's variable.
TEST(FarmPlan, ScriptWordsSurviveTheShell)
{
	// printf repeats its format for each word left over, so every word lands in brackets on its
	// own line and the empty one still shows as [].
	std::vector<std::string> words = {"printf", "[%s]\\n", "plain", "with space", "it's",
		"$HOME", "`date`", "a\"b", "back\\slash", "*", "", "part-" + kPartIndexMark + ".mp4",
		kPartIndexMark + "/4"};
	std::string line = shell_line(words, "TASK");
	// With TASK=7 the two marked words must come out as part-7.mp4 and 7/4, while $HOME stays
	// unexpanded.
	ProcessResult run = run_process({"/usr/bin/env", "TASK=7", "/bin/sh", "-c", line});
	ASSERT_EQ(run.status, 0) << run.output;
	EXPECT_EQ(run.output, "[plain]\n[with space]\n[it's]\n[$HOME]\n[`date`]\n[a\"b]\n"
		"[back\\slash]\n[*]\n[]\n[part-7.mp4]\n[7/4]\n");
}

// The manifest's lines under `key`'s line, one indent deeper, or the line
// itself when `key` is "key: value".
std::string
Field(const std::string& yaml, const std::string& key)
{
	std::istringstream lines(yaml);
	for (std::string line; std::getline(lines, line);) {
		size_t at = line.find_first_not_of(' ');
		// The colon is part of the match, so "completion" would not find "completions:". The first
		// matching line wins at whatever depth it stands.
		if (at != std::string::npos && line.compare(at, key.size() + 1, key + ":") == 0) {
			std::string value = line.substr(at + key.size() + 1);
			return value.empty() ? value : value.substr(1);
		}
	}
	return "<none>";
}

TEST(FarmPlan, KubernetesJobsFieldByField)
{
	FarmLine line = Line({"/shared/projects/it's $(x).kestrel", "-o", "/shared/out/Final Cut.mkv",
		"--parts", "4", "--emit", "kubernetes", "--image", "registry/kestrel:1", "--claim", "media"});
	// Three parts against --parts 4 keeps the two numbers apart: completions follows the argument,
	// the "/4" in the command follows the line.
	KubernetesJobs jobs = kubernetes_jobs(line, 3, "/shared");
	EXPECT_EQ(jobs.parts_name, "kestrel-final-cut-mkv-parts");
	EXPECT_EQ(jobs.join_name, "kestrel-final-cut-mkv-join");

	const std::string& parts = jobs.parts;
	EXPECT_EQ(Field(parts, "apiVersion"), "batch/v1");
	EXPECT_EQ(Field(parts, "kind"), "Job");
	EXPECT_EQ(Field(parts, "name"), "kestrel-final-cut-mkv-parts");
	EXPECT_EQ(Field(parts, "completionMode"), "Indexed");
	EXPECT_EQ(Field(parts, "completions"), "3");
	EXPECT_EQ(Field(parts, "parallelism"), "3");
	// One retry for each index; Kubernetes accepts this field only with Indexed completion and
	// restartPolicy Never.
	EXPECT_EQ(Field(parts, "backoffLimitPerIndex"), "1");
	EXPECT_EQ(Field(parts, "restartPolicy"), "Never");
	EXPECT_EQ(Field(parts, "image"), "\"registry/kestrel:1\"");
	// Kubernetes fills in $(JOB_COMPLETION_INDEX) and leaves $$ as one $.
	EXPECT_EQ(Field(parts, "command"), "[\"kestrel-render\", \"/shared/projects/it's $$(x).kestrel\", "
		"\"--part\", \"$(JOB_COMPLETION_INDEX)/4\", \"-o\", "
		"\"/shared/out/Final Cut.mkv.parts/part-$(JOB_COMPLETION_INDEX).mkv\"]");
	// The dash belongs to the key here, as plain "name" already stops at the Job's own name.
	EXPECT_EQ(Field(parts, "- name"), "part");
	EXPECT_EQ(Field(parts, "fieldPath"),
		"\"metadata.annotations['batch.kubernetes.io/job-completion-index']\"");
	EXPECT_EQ(Field(parts, "mountPath"), "\"/shared\"");
	EXPECT_EQ(Field(parts, "claimName"), "\"media\"");

	const std::string& join = jobs.join;
	EXPECT_EQ(Field(join, "kind"), "Job");
	EXPECT_EQ(Field(join, "completionMode"), "<none>");
	EXPECT_EQ(Field(join, "completions"), "1");
	EXPECT_EQ(Field(join, "fieldPath"), "<none>");
	EXPECT_EQ(Field(join, "claimName"), "\"media\"");
	std::string command = Field(join, "command");
	// The quote in "it's" passes two layers: YAML turns the doubled backslash into one, then sh
	// reads '\'' as a quote. Single quotes also keep sh from running $(x) once Kubernetes has
	// reduced $$ to $.
	EXPECT_EQ(command.rfind("[\"/bin/sh\", \"-c\", \"'kestrel-render' '/shared/projects/it'\\\\''s "
		"$$(x).kestrel' '--join' '/shared/out/Final Cut.mkv.parts/part-0.mkv' ", 0), 0u) << command;
	// The && removes the parts folder only after the join has succeeded, so a failed join leaves
	// the parts in place.
	EXPECT_NE(command.find("'-o' '/shared/out/Final Cut.mkv' && rm -rf -- "
		"'/shared/out/Final Cut.mkv.parts'\"]"), std::string::npos) << command;
}

}  // namespace
