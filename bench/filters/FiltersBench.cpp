// Nanoseconds per pixel of every filter's picture step at 320x240, 1280x720
// and 1920x1080, on all cores (in bands on the slice pool) and on one
// thread, each beside a plain copy of the same frame made the same way
// (in bands on the pool, or one memcpy) in the same run, and the ratio to
// that copy with the target for the kind's group, "missed" beside a ratio
// above it. The kinds and their values come from their descriptions;
// KESTREL_PORTABLE=1 measures the portable path.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "effects/common/RowBands.h"
#include "effects/filters/FilterDescription.h"
#include "model/EffectCatalogue.h"
#include "platform/kernel/SlicePool.h"

namespace {

struct size_case {
	uint32 width;
	uint32 height;
};

constexpr size_case kSizes[] = {{320, 240}, {1280, 720}, {1920, 1080}};

// How a case runs: on one thread, or in bands on all cores.
enum run_mode { ONE_THREAD, ALL_CORES };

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
			const std::vector<int32> defaults = default_values(d);
			cases.push_back({entry->name, entry->filter, defaults});
			for (int32 i = 0; i < d.count; i++) {
				const parameter_description& p = d.parameters[i];
				if (!p.discrete || p.items[p.item_count - 1].value == p.default_value)
					continue;
				const effect_parameter_item& last = p.items[p.item_count - 1];
				std::vector<int32> values = defaults;
				values[size_t(p.id)] = last.value;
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

// The reference: copying one frame, with one memcpy or in bands of rows
// on the pool as the kinds run.
void copy_frame(benchmark::State& st, size_case size, run_mode mode)
{
	SlicePool::ForceSingleSlice(mode == ONE_THREAD);
	const std::vector<uint32> source = picture(size.width, size.height, 1);
	// The target starts 256 bytes into its block: source and target at the
	// same offset within a page make some processors copy far slower.
	std::vector<uint32> block(source.size() + 64);
	uint32* target = block.data() + 64;
	const std::vector<row_band> bands = split_rows(size.height, 1, band_minimum_lines(size.width));
	for (auto _ : st) {
		run_bands(bands, [&](int32, const row_band& band) {
			const size_t first = size_t(band.first) * size.width;
			std::memcpy(target + first, source.data() + first,
				size_t(band.end - band.first) * size.width * sizeof(uint32));
		});
		benchmark::DoNotOptimize(target);
		benchmark::ClobberMemory();
	}
	set_pixel_counter(st, source.size());
}

// Each step runs on a fresh copy of one of two alternating pictures (the
// copy is not timed), so that every frame looks like a frame of a clip and
// the motion kinds see change.
void run_kind(benchmark::State& st, const kind& k, size_case size, run_mode mode)
{
	SlicePool::ForceSingleSlice(mode == ONE_THREAD);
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
		run_filter_step(*k.description, frame, values.data(), state);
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

std::string name_for(const std::string& kind, size_case size, run_mode mode)
{
	return std::string(kind) + "/" + std::to_string(size.width) + "x" + std::to_string(size.height)
		+ (mode == ONE_THREAD ? "/1-thread" : "/all-cores");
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
	// Short runs: the machine may be shared, and the whole table should
	// take well under a minute.
	constexpr double kMinTime = 0.04;
	for (const size_case& size : kSizes)
		for (run_mode mode : {ALL_CORES, ONE_THREAD}) {
			// One thread at the largest size only: the speed-up column.
			if (mode == ONE_THREAD && size.width != 1920)
				continue;
			benchmark::RegisterBenchmark(name_for("Copy", size, mode).c_str(),
				[size, mode](benchmark::State& st) { copy_frame(st, size, mode); })
				->UseRealTime()->MinWarmUpTime(0.05)->MinTime(kMinTime);
			for (const kind& k : kinds())
				benchmark::RegisterBenchmark(name_for(k.name, size, mode).c_str(),
					[&k, size, mode](benchmark::State& st) { run_kind(st, k, size, mode); })
					->UseRealTime()->MinWarmUpTime(0.01)->MinTime(kMinTime);
		}
	benchmark::Initialize(&argc, argv);
	TableReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	SlicePool::ForceSingleSlice(false);

	std::printf("\nns/pixel on all %d threads of the slice pool, x copy: beside a copy in bands\n",
		SlicePool::Shared().Threads());
	std::printf("%-36s", "kind");
	for (const size_case& size : kSizes)
		std::printf(" %9ux%-4u %7s", size.width, size.height, "x copy");
	std::printf(" %7s %11s %7s %8s\n", "target", "1-thread", "x copy", "speed-up");
	const size_case& largest = kSizes[std::size(kSizes) - 1];
	auto row = [&](const std::string& name, const char* group) {
		std::printf("%-36s", name.c_str());
		bool missed = false;
		auto ratio = [&](size_case size, run_mode mode, double* value) {
			const double copy = reporter.value(name_for("Copy", size, mode));
			*value = reporter.value(name_for(name, size, mode));
			const double r = copy > 0 ? *value / copy : 0.0;
			if (group != nullptr && r > target_for(group))
				missed = true;
			return r;
		};
		double all = 0, one = 0;
		for (const size_case& size : kSizes) {
			const double r = ratio(size, ALL_CORES, &all);
			std::printf(" %14.3f %7.2f", all, r);
		}
		const double oneRatio = ratio(largest, ONE_THREAD, &one);
		if (group != nullptr)
			std::printf(" %6.0fx", target_for(group));
		else
			std::printf(" %7s", "");
		std::printf(" %11.3f %7.2f %7.1fx", one, oneRatio, all > 0 ? one / all : 0.0);
		std::printf("%s\n", missed ? "  missed" : "");
	};
	row("Copy", nullptr);
	for (const kind& k : kinds())
		row(k.name, k.group());
	benchmark::Shutdown();
	return 0;
}
