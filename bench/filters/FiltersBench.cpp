// Nanoseconds per pixel of every filter's picture step at 320x240 and
// 1280x720, beside a plain copy of the same frame measured in the same run,
// and the ratio to the copy with the target for the kind's group. The kinds
// and their values come from their descriptions; KESTREL_PORTABLE=1 measures
// the portable path.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "effects/filters/FilterDescription.h"
#include "model/EffectCatalogue.h"

namespace {

struct size_case {
	uint32 width;
	uint32 height;
};

constexpr size_case kSizes[] = {{320, 240}, {1280, 720}};

// A smooth picture with some grain, like a frame of a real clip.
std::vector<uint32> picture(uint32 w, uint32 h, uint32 salt)
{
	std::vector<uint32> p(size_t(w) * h);
	uint32 grain = salt * 2654435761u + 1;
	for (uint32 y = 0; y < h; y++)
		for (uint32 x = 0; x < w; x++) {
			grain = grain * 1664525u + 1013904223u;
			const uint32 n = grain >> 28;
			const uint32 r = (x * 255 / w + n + salt * 40) & 255;
			const uint32 g = (y * 255 / h + n) & 255;
			const uint32 b = ((x + y) * 255 / (w + h) + salt * 90) & 255;
			p[size_t(y) * w + x] = (r << 16) | (g << 8) | b;
		}
	return p;
}

// One case: a kind at its defaults, or with one discrete parameter at its
// last item.
struct kind {
	std::string name;
	const filter_description* description;
	std::vector<int32> values;

	const char* group() const
	{
		switch (description->reach) {
			case REACH_NEIGHBOURHOOD: return "neighbourhood";
			case REACH_EARLIER_FRAMES: return "motion";
			default: return "pixel";
		}
	}
};

// Every kind of the catalogue, from its description.
const std::vector<kind>& kinds()
{
	static const std::vector<kind> all = [] {
		std::vector<kind> cases;
		for (int32 value = 0; value < kFilterTypeCount; value++) {
			const effect_catalogue_entry* entry = filter_entry(value);
			const effect_description& d = entry->filter->effect;
			std::vector<int32> defaults;
			for (int32 i = 0; i < d.count; i++)
				defaults.push_back(d.parameters[i].default_value);
			cases.push_back({entry->name, entry->filter, defaults});
			for (int32 i = 0; i < d.count; i++) {
				const parameter_description& p = d.parameters[i];
				if (!p.discrete || p.items[p.item_count - 1].value == p.default_value)
					continue;
				const effect_parameter_item& last = p.items[p.item_count - 1];
				std::vector<int32> values = defaults;
				values[size_t(i)] = last.value;
				cases.push_back({std::string(entry->name) + ": " + p.name + " " + last.label,
					entry->filter, values});
			}
		}
		return cases;
	}();
	return all;
}

void set_pixel_counter(benchmark::State& st, size_t pixels)
{
	st.counters["ns_per_pixel"] = benchmark::Counter(double(pixels) * double(st.iterations()) / 1e9,
		benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The reference: copying one frame.
void copy_frame(benchmark::State& st, size_case size)
{
	const std::vector<uint32> source = picture(size.width, size.height, 1);
	// The target starts 256 bytes into its block: source and target at the
	// same offset within a page make some processors copy far slower.
	std::vector<uint32> block(source.size() + 64);
	uint32* target = block.data() + 64;
	for (auto _ : st) {
		std::memcpy(target, source.data(), source.size() * sizeof(uint32));
		benchmark::DoNotOptimize(target);
		benchmark::ClobberMemory();
	}
	set_pixel_counter(st, source.size());
}

// Each step runs on a fresh copy of one of two alternating pictures (the
// copy is not timed), so that every frame looks like a frame of a clip and
// the motion kinds see change.
void run_kind(benchmark::State& st, const kind& k, size_case size)
{
	const std::vector<uint32> sources[2] = {picture(size.width, size.height, 1),
		picture(size.width, size.height, 2)};
	std::vector<uint32> work(sources[0].size());
	filter_state state;
	std::vector<int32> values = k.values;
	const filter_frame frame{work.data(), work.size(), size.width, size.height};
	size_t n = 0;
	for (auto _ : st) {
		st.PauseTiming();
		std::memcpy(work.data(), sources[n++ & 1].data(), work.size() * sizeof(uint32));
		st.ResumeTiming();
		k.description->step(frame, values.data(), state);
		benchmark::DoNotOptimize(work.data());
		benchmark::ClobberMemory();
	}
	set_pixel_counter(st, work.size());
}

// Keeps every run's ns/pixel for the closing table.
class TableReporter : public benchmark::ConsoleReporter {
public:
	void ReportRuns(const std::vector<Run>& runs) override
	{
		ConsoleReporter::ReportRuns(runs);
		for (const Run& run : runs) {
			auto it = run.counters.find("ns_per_pixel");
			if (it == run.counters.end())
				continue;
			// With repetitions, the median stands for the kind.
			if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
				continue;
			std::string name = run.run_name.function_name;
			if (run.run_type == Run::RT_Aggregate)
				medians[name] = it->second.value;
			else if (!medians.count(name))
				results[name] = it->second.value;
		}
	}
	double value(const std::string& name) const
	{
		auto median = medians.find(name);
		if (median != medians.end())
			return median->second;
		auto single = results.find(name);
		return single != results.end() ? single->second : 0.0;
	}

private:
	std::map<std::string, double> results;
	std::map<std::string, double> medians;
};

std::string name_for(const std::string& kind, size_case size)
{
	return std::string(kind) + "/" + std::to_string(size.width) + "x" + std::to_string(size.height);
}

double target_for(const std::string& group)
{
	if (group == "pixel")
		return 3.0;
	if (group == "neighbourhood")
		return 10.0;
	return 4.0;
}

}  // namespace

int main(int argc, char** argv)
{
	for (const size_case& size : kSizes) {
		benchmark::RegisterBenchmark(name_for("Copy", size).c_str(),
			[size](benchmark::State& st) { copy_frame(st, size); })->UseRealTime()->MinWarmUpTime(0.2);
		for (const kind& k : kinds())
			benchmark::RegisterBenchmark(name_for(k.name, size).c_str(),
				[&k, size](benchmark::State& st) { run_kind(st, k, size); })->UseRealTime()->MinWarmUpTime(0.05);
	}
	benchmark::Initialize(&argc, argv);
	TableReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);

	std::printf("\n%-40s %12s %8s %12s %8s %8s\n", "ns/pixel", "320x240", "x copy", "1280x720",
		"x copy", "target");
	auto row = [&](const std::string& name, const char* group) {
		std::printf("%-40s", name.c_str());
		for (const size_case& size : kSizes) {
			const double copy = reporter.value(name_for("Copy", size));
			const double value = reporter.value(name_for(name, size));
			std::printf(" %12.3f %8.2f", value, copy > 0 ? value / copy : 0.0);
		}
		if (group != nullptr)
			std::printf(" %7.0fx", target_for(group));
		std::printf("\n");
	};
	row("Copy", nullptr);
	for (const kind& k : kinds())
		row(k.name, k.group());
	benchmark::Shutdown();
	return 0;
}
