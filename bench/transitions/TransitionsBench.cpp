// Nanoseconds per output pixel of every transition's picture step at
// 320x240, 1280x720 and 1920x1080, on all cores (in bands on the slice pool)
// and on one thread, each beside a plain copy of one frame made the same way
// in the same run, "missed" beside a ratio above its target. States cycle
// through 1..99, the frames in the middle of a transition. The kinds and their
// values come from their descriptions; KESTREL_PORTABLE=1 measures the
// portable path.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "effects/common/RowBands.h"
#include "effects/transitions/TransitionDescription.h"
#include "model/EffectCatalogue.h"
#include "platform/kernel/SlicePool.h"

namespace {

struct size_case {
	uint32 width;
	uint32 height;
};

constexpr size_case kSizes[] = {{320, 240}, {1280, 720}, {1920, 1080}};

// The last argument of every case: 0 on all cores, 1 on one thread.
// Short runs: the machine may be shared.
constexpr double kMinTime = 0.04;

// A smooth picture with some grain, like a frame of a real clip.
std::vector<uint32> picture(uint32 w, uint32 h, uint32 salt)
{
	std::vector<uint32> p(size_t(w) * h);
	uint32 grain = salt * 2654435761u + 1;
	for (uint32 y = 0; y < h; y++)
		for (uint32 x = 0; x < w; x++) {
			grain = grain * 1664525u + 1013904223u;
			uint32 n = (grain >> 28);
			uint32 r = (x * 255 / w + n + salt * 40) & 255;
			uint32 g = (y * 255 / h + n) & 255;
			uint32 b = ((x + y) * 255 / (w + h) + salt * 90) & 255;
			p[size_t(y) * w + x] = (r << 16) | (g << 8) | b;
		}
	return p;
}

struct frames_fixture {
	std::vector<uint32> a, b, out;
	transition_frames f;
	frames_fixture(uint32 w, uint32 h) : a(picture(w, h, 1)), b(picture(w, h, 2)), out(size_t(w) * h)
	{
		f = {a.data(), b.data(), out.data(), w, h, size_t(w) * h};
	}
};

void set_pixel_counter(benchmark::State& st, size_t pixels)
{
	st.counters["ns_per_pixel"] = benchmark::Counter(double(pixels) * double(st.iterations()) / 1e9,
		benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The reference: one memcpy, or bands of rows copied on the pool as the
// kinds run.
void BM_Copy(benchmark::State& st)
{
	frames_fixture fx(uint32(st.range(0)), uint32(st.range(1)));
	SlicePool::ForceSingleSlice(st.range(2) == 1);
	const std::vector<row_band> bands = split_rows(fx.f.height, 1, band_minimum_lines(fx.f.width));
	for (auto _ : st) {
		run_bands(bands, [&](int32, const row_band& band) {
			const size_t first = size_t(band.first) * fx.f.width;
			std::memcpy(fx.out.data() + first, fx.a.data() + first,
				size_t(band.end - band.first) * fx.f.width * sizeof(uint32));
		});
		benchmark::DoNotOptimize(fx.out.data());
		benchmark::ClobberMemory();
	}
	set_pixel_counter(st, fx.out.size());
}

// One case: a kind at its defaults, with one discrete parameter at its last
// item, or with its own continuous parameters at their maxima; from the
// kind's description.
struct kind {
	std::string name;
	const transition_description* description;
	std::vector<int32> values;
};

std::vector<kind> kinds()
{
	std::vector<kind> cases;
	for (int32 value = 0; value < kTransitionTypeCount; value++) {
		const effect_catalogue_entry* entry = transition_entry(value);
		const effect_description& d = entry->transition->effect;
		const std::vector<int32> defaults = default_values(d);
		cases.push_back({entry->name, entry->transition, defaults});
		std::vector<int32> maxima = defaults;
		for (int32 i = 0; i < d.count; i++) {
			if (!d.parameters[i].discrete && d.parameters[i].id != kTransitionStateParameter.id)
				maxima[size_t(d.parameters[i].id)] = int32(d.parameters[i].maximum);
		}
		if (maxima != defaults)
			cases.push_back({std::string(entry->name) + ": maxima", entry->transition, maxima});
		for (int32 i = 0; i < d.count; i++) {
			const parameter_description& p = d.parameters[i];
			if (!p.discrete || p.items[p.item_count - 1].value == p.default_value)
				continue;
			std::vector<int32> values = defaults;
			values[size_t(p.id)] = p.items[p.item_count - 1].value;
			cases.push_back({std::string(entry->name) + ": " + p.items[p.item_count - 1].label,
				entry->transition, values});
		}
	}
	return cases;
}

void run_kind(benchmark::State& st, const kind& k)
{
	frames_fixture fx(uint32(st.range(0)), uint32(st.range(1)));
	SlicePool::ForceSingleSlice(st.range(2) == 1);
	transition_state kept;
	uint32 s = 1;
	for (auto _ : st) {
		run_transition_step(*k.description, fx.f, s, k.values.data(), kept);
		benchmark::DoNotOptimize(fx.out.data());
		benchmark::ClobberMemory();
		s = s % 99 + 1;
	}
	set_pixel_counter(st, fx.out.size());
}

void sizes(benchmark::internal::Benchmark* b)
{
	for (int64_t mode = 0; mode < 2; mode++)
		for (const size_case& s : kSizes)
			b->Args({int64_t(s.width), int64_t(s.height), mode});
	b->UseRealTime()->MinTime(kMinTime)->MinWarmUpTime(0.01);
}

BENCHMARK(BM_Copy)->Apply(sizes);

// Prints the usual console output, then one table of every kind beside the copy.
class TableReporter : public benchmark::ConsoleReporter {
public:
	void ReportRuns(const std::vector<Run>& runs) override
	{
		ConsoleReporter::ReportRuns(runs);
		for (const Run& run : runs) {
			auto it = run.counters.find("ns_per_pixel");
			if (it == run.counters.end() || run.run_type != Run::RT_Iteration)
				continue;
			// "BM_Kind/W/H/M" and, after it, the run's settings
			std::string name = run.run_name.function_name + "/" + run.run_name.args;
			size_t mode = name.rfind('/');
			size_t slash = name.rfind('/', name.rfind('/', mode - 1) - 1);
			fResults[name.substr(3, slash - 3)][name.substr(slash + 1)] = it->second.value;
		}
	}

	void Finalize() override
	{
		ConsoleReporter::Finalize();
		for (int mode = 0; mode < 2; mode++) {
			if (mode == 0)
				std::printf("\nns per output pixel on all %d threads of the slice pool",
					SlicePool::Shared().Threads());
			else
				std::printf("\nns per output pixel on one thread");
			std::printf(", states 1..99 (x copy = kind / frame copy made the same way)\n");
			std::printf("%-30s", "kind");
			for (const size_case& s : kSizes)
				std::printf(" %10ux%-4u %8s", s.width, s.height, "x copy");
			std::printf("  target\n");
			for (const auto& [kind, bySize] : fResults) {
				const double target = kind.rfind("Disolve", 0) == 0 ? 8 : 4;
				bool missed = false;
				std::printf("%-30s", kind.c_str());
				for (const size_case& s : kSizes) {
					std::string key = std::to_string(s.width) + "/" + std::to_string(s.height) + "/"
						+ std::to_string(mode);
					double v = bySize.count(key) ? bySize.at(key) : 0;
					double copy = fResults["Copy"].count(key) ? fResults["Copy"][key] : 0;
					const double ratio = copy > 0 ? v / copy : 0;
					missed = missed || (kind != "Copy" && ratio > target);
					std::printf(" %15.3f %8.2f", v, ratio);
				}
				if (kind == "Copy")
					std::printf("  (reference)\n");
				else
					std::printf("  <= %.0fx%s\n", target, missed ? "  missed" : "");
			}
		}
	}

private:
	std::map<std::string, std::map<std::string, double>> fResults;
};

}  // namespace

int main(int argc, char** argv)
{
	static const std::vector<kind> all = kinds();
	for (const kind& k : all) {
		benchmark::RegisterBenchmark(("BM_" + k.name).c_str(),
			[&k](benchmark::State& st) { run_kind(st, k); })->Apply(sizes);
	}
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	TableReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	return 0;
}
