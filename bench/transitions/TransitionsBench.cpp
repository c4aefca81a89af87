// Nanoseconds per output pixel of every transition's picture step, beside a
// plain copy of one frame measured in the same run. States cycle through
// 1..99, the frames in the middle of a transition.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "effects/transitions/TransitionPictures.h"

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

void BM_Copy(benchmark::State& st)
{
	frames_fixture fx(uint32(st.range(0)), uint32(st.range(1)));
	for (auto _ : st) {
		std::memcpy(fx.out.data(), fx.a.data(), fx.out.size() * sizeof(uint32));
		benchmark::DoNotOptimize(fx.out.data());
		benchmark::ClobberMemory();
	}
	set_pixel_counter(st, fx.out.size());
}

template <typename Step>
void run_kind(benchmark::State& st, Step step)
{
	frames_fixture fx(uint32(st.range(0)), uint32(st.range(1)));
	uint32 s = 1;
	for (auto _ : st) {
		step(fx.f, s);
		benchmark::DoNotOptimize(fx.out.data());
		benchmark::ClobberMemory();
		s = s % 99 + 1;
	}
	set_pixel_counter(st, fx.out.size());
}

void BM_CrossFader(benchmark::State& st) { run_kind(st, [](auto& f, uint32 s) { cross_fader_picture(f, s); }); }
void BM_Disolve(benchmark::State& st)
{
	uint32 seed = 1;
	run_kind(st, [&](auto& f, uint32 s) { disolve_picture(f, s, seed += 0x9e3779b9u); });
}
void BM_Flip(benchmark::State& st)
{
	run_kind(st, [](auto& f, uint32 s) { flip_picture(f, s, {FLIP_BOTH, 50, 50, 0, 0, 0}); });
}
// Feather 0 is the default hard edge; 20 blends a band of 20 brightness steps.
void BM_Gradient(benchmark::State& st) { run_kind(st, [](auto& f, uint32 s) { gradient_picture(f, s, 0); }); }
void BM_GradientFeather20(benchmark::State& st)
{
	run_kind(st, [](auto& f, uint32 s) { gradient_picture(f, s, 20); });
}
void BM_Swap(benchmark::State& st) { run_kind(st, [](auto& f, uint32 s) { swap_picture(f, s); }); }
void BM_VenetianStripes(benchmark::State& st)
{
	run_kind(st, [](auto& f, uint32 s) { venetian_stripes_picture(f, s, STRIPES_VERTICAL, 10); });
}
void BM_Wipe(benchmark::State& st)
{
	run_kind(st, [](auto& f, uint32 s) { wipe_picture(f, s, WIPE_RIGHT_TO_LEFT); });
}

void sizes(benchmark::internal::Benchmark* b)
{
	for (const size_case& s : kSizes)
		b->Args({int64_t(s.width), int64_t(s.height)});
}

BENCHMARK(BM_Copy)->Apply(sizes);
BENCHMARK(BM_CrossFader)->Apply(sizes);
BENCHMARK(BM_Disolve)->Apply(sizes);
BENCHMARK(BM_Flip)->Apply(sizes);
BENCHMARK(BM_Gradient)->Apply(sizes);
BENCHMARK(BM_GradientFeather20)->Apply(sizes);
BENCHMARK(BM_Swap)->Apply(sizes);
BENCHMARK(BM_VenetianStripes)->Apply(sizes);
BENCHMARK(BM_Wipe)->Apply(sizes);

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
			// "BM_Kind/W/H"
			std::string name = run.benchmark_name();
			size_t slash = name.find('/');
			fResults[name.substr(3, slash - 3)][name.substr(slash + 1)] = it->second.value;
		}
	}

	void Finalize() override
	{
		ConsoleReporter::Finalize();
		std::printf("\nns per output pixel, one core, states 1..99 (x copy = kind / plain frame copy)\n");
		std::printf("%-18s", "kind");
		for (const size_case& s : kSizes)
			std::printf(" %10ux%-4u %8s", s.width, s.height, "x copy");
		std::printf("  target at 1280x720\n");
		for (const auto& [kind, bySize] : fResults) {
			std::printf("%-18s", kind.c_str());
			for (const size_case& s : kSizes) {
				std::string key = std::to_string(s.width) + "/" + std::to_string(s.height);
				double v = bySize.count(key) ? bySize.at(key) : 0;
				double copy = fResults["Copy"].count(key) ? fResults["Copy"][key] : 0;
				std::printf(" %15.3f %8.2f", v, copy > 0 ? v / copy : 0);
			}
			if (kind == "Copy")
				std::printf("  (reference)\n");
			else
				std::printf("  <= %dx\n", kind == "Disolve" ? 8 : 4);
		}
	}

private:
	std::map<std::string, std::map<std::string, double>> fResults;
};

}  // namespace

int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	TableReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	return 0;
}
