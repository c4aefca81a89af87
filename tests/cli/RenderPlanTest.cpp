// The plan of a render in parts: equal parts of at least a second, edges
// moved to nearby cuts; and the texts of spans and part options.
#include <gtest/gtest.h>

#include "cli/CommandLine.h"
#include "cli/RenderPlan.h"

namespace {

using Spans = std::vector<frame_span>;

struct PlanCase {
	const char* what;
	int64 total;
	int32 parts;
	int64 shortest;
	std::vector<int64> cuts;
	Spans plan;
};

TEST(RenderPlan, EdgesAsATable)
{
	const PlanCase cases[] = {
		{"equal parts", 400, 4, 25, {}, {{0, 100}, {100, 200}, {200, 300}, {300, 400}}},
		{"remainders spread by rounding", 10, 3, 1, {}, {{0, 3}, {3, 7}, {7, 10}}},
		{"a cut within a tenth moves the edge", 400, 4, 25, {95, 310},
			{{0, 95}, {95, 200}, {200, 310}, {310, 400}}},
		{"the nearest cut wins", 400, 4, 25, {92, 103, 108},
			{{0, 103}, {103, 200}, {200, 300}, {300, 400}}},
		{"a cut beyond a tenth is not taken", 400, 4, 25, {89, 111},
			{{0, 100}, {100, 200}, {200, 300}, {300, 400}}},
		{"exactly a tenth is taken", 400, 4, 25, {110}, {{0, 110}, {110, 200}, {200, 300}, {300, 400}}},
		{"cuts at the ends change nothing", 400, 2, 25, {0, 400}, {{0, 200}, {200, 400}}},
		{"fewer parts where seconds run out", 100, 8, 30, {}, {{0, 33}, {33, 67}, {67, 100}}},
		{"shorter than a second: one part", 20, 4, 25, {}, {{0, 20}}},
		{"one part asked", 400, 1, 25, {200}, {{0, 400}}},
		{"a move that would leave a part short is not made", 60, 2, 28, {27, 33},
			{{0, 30}, {30, 60}}},
		{"nothing to render", 0, 4, 25, {}, {}},
	};
	for (const PlanCase& c : cases) {
		EXPECT_EQ(plan_parts(c.total, c.parts, c.shortest, c.cuts), c.plan) << c.what;
		// Every plan tiles the frames.
		Spans plan = plan_parts(c.total, c.parts, c.shortest, c.cuts);
		int64 next = 0;
		for (const frame_span& span : plan) {
			EXPECT_EQ(span.first, next) << c.what;
			EXPECT_TRUE(span.Count() >= c.shortest || plan.size() == 1) << c.what;
			next = span.end;
		}
		EXPECT_EQ(next, c.total) << c.what;
	}
}

TEST(RenderPlan, SpanTextsAndPartOptions)
{
	frame_span span;
	EXPECT_TRUE(parse_span("0:300", &span));
	EXPECT_EQ(span, (frame_span{0, 300}));
	EXPECT_EQ(span_text({250, 1000}), "250:1000");
	for (const char* bad : {"", ":", "5:", ":5", "5:5", "7:3", "-1:4", "a:b", "1:2:3", "1.5:3"})
		EXPECT_FALSE(parse_span(bad, &span)) << bad;

	struct LineCase {
		std::vector<std::string> args;
		bool ok;
	};
	const LineCase lines[] = {
		{{"p.kestrel", "--plan", "4"}, true},
		{{"p.kestrel", "--plan", "4", "--json"}, true},
		{{"p.kestrel", "--plan", "0"}, false},
		{{"p.kestrel", "--plan", "4", "-o", "x.mp4"}, false},
		{{"p.kestrel", "--part", "3/4", "-o", "x.mp4", "--encoder-threads", "2"}, true},
		{{"p.kestrel", "--part", "4/4", "-o", "x.mp4"}, false},
		{{"p.kestrel", "--part", "0/4"}, false},
		{{"p.kestrel", "--frames", "10:20", "-o", "x.mp4"}, true},
		{{"p.kestrel", "--frames", "10:20", "--part", "0/2", "-o", "x.mp4"}, false},
		{{"p.kestrel", "--join", "a.mp4", "b.mp4", "-o", "x.mp4"}, true},
		{{"p.kestrel", "--join", "-o", "x.mp4"}, false},
		{{"p.kestrel", "--join", "a.mp4", "--plan", "2"}, false},
		{{"p.kestrel", "--encoder-threads", "0"}, false},
		{{"--plan", "2"}, false},
	};
	for (const LineCase& c : lines) {
		CommandLine line;
		std::string error, text;
		for (const std::string& arg : c.args)
			text += arg + " ";
		EXPECT_EQ(parse_command_line(c.args, &line, &error), c.ok) << text << error;
		if (!c.ok) {
			EXPECT_FALSE(error.empty()) << text;
		}
	}
	CommandLine line;
	std::string error;
	ASSERT_TRUE(parse_command_line({"p.kestrel", "--join", "a", "b", "-o", "x.mkv"}, &line, &error));
	EXPECT_EQ(line.action, CommandLine::JOIN);
	EXPECT_EQ(line.join, (std::vector<std::string>{"a", "b"}));
	ASSERT_TRUE(parse_command_line({"p.kestrel", "--part", "2/5", "-o", "x.mkv"}, &line, &error));
	EXPECT_EQ(line.part, (std::pair<int32, int32>{2, 5}));
}

}  // namespace
