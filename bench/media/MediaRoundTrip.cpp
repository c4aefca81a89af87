// One buffer's round trip through the media framework (producer sends, the
// consumer receives, recycles and asks for the next), per hop between node
// threads, beside a bare mutex/condition-variable hand-off between two
// threads doing the same number of hops.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/media/Buffer.h"
#include "platform/media/BufferConsumer.h"
#include "platform/media/BufferGroup.h"
#include "platform/media/BufferProducer.h"
#include "platform/media/MediaEventLooper.h"
#include "platform/media/MediaRoster.h"

namespace {

constexpr int kRoundTrips = 1000;  // per benchmark iteration
constexpr size_t kFrameBytes = 320 * 240 * 4;

// Each benchmark leaves its result here for main to print. Zero means that the benchmark has not
// produced one.
double sFrameworkHop = 0;  // µs
double sHandOffHop = 0;

// Wakes one waiting thread.
struct Signal {
	std::mutex lock;
	std::condition_variable changed;
	// Remembers a Raise that comes before the Await, so the wake-up is not lost. Two raises before
	// one Await count as one.
	bool set = false;

	void Raise()
	{
		{
			std::lock_guard<std::mutex> guard(lock);
			set = true;
		}
		// Notified after the lock is released, so the woken thread does not run straight into a
		// held mutex.
		changed.notify_one();
	}
	void Await()
	{
		std::unique_lock<std::mutex> guard(lock);
		// The condition is checked before sleeping and after each wake-up, which covers both an
		// early Raise and a spurious wake-up.
		changed.wait(guard, [this]() { return set; });
		// Cleared under the same lock, which readies the signal for its next use.
		set = false;
	}
};

class Producer : public BBufferProducer, public BMediaEventLooper {
public:
	Producer() : BMediaNode("BenchProducer"), BBufferProducer(B_MEDIA_RAW_VIDEO), fGroup(kFrameBytes, 2)
	{
		BMediaRoster::Roster()->RegisterNode(this);
	}
	~Producer() override
	{
		// The node's thread is stopped first, while the members it works with still exist.
		Quit();
		BMediaRoster::Roster()->UnregisterNode(this);
	}

	media_source Source() const { return media_source(ControlPort(), 0); }

	status_t FormatProposal(const media_source&, media_format*) override { return B_OK; }
	status_t GetNextOutput(int32* cookie, media_output* out) override
	{
		// There is a single output: cookie 0 returns it and moves on to 1, which ends the
		// iteration.
		if (*cookie != 0)
			return B_BAD_INDEX;
		out->node = Node();
		out->source = Source();
		out->destination = fDestination;
		(*cookie)++;
		return B_OK;
	}
	status_t PrepareToConnect(const media_source& what, const media_destination& where,
		media_format*, media_source* outSource, char* name) override
	{
		fDestination = where;
		*outSource = what;
		name[0] = '\0';
		return B_OK;
	}
	void Connect(status_t error, const media_source&, const media_destination& where,
		const media_format&, char*) override
	{
		// A failed connection clears the destination that PrepareToConnect had stored.
		fDestination = error == B_OK ? where : media_destination::null;
	}
	// The producer's half of a round trip: each request from the consumer is answered with one
	// buffer, so the consumer sets the pace.
	void AdditionalBufferRequested(const media_source&, media_buffer_id, bigtime_t,
		const media_seek_tag*) override
	{
		BBuffer* buffer = fGroup.RequestBuffer(kFrameBytes, 0);
		if (buffer == nullptr)
			return;
		buffer->Header()->type = B_MEDIA_RAW_VIDEO;
		buffer->Header()->size_used = kFrameBytes;
		// A running count instead of a clock time; the consumer here does not look at it.
		buffer->Header()->start_time = fTime++;
		// A sent buffer is recycled by the consumer. One that could not be sent is still held here
		// and has to go back to the group.
		if (SendBuffer(buffer, Source(), fDestination) != B_OK)
			buffer->Recycle();
	}
	void HandleEvent(const media_timed_event*, bigtime_t, bool) override {}

private:
	BBufferGroup fGroup;
	media_destination fDestination;
	bigtime_t fTime = 0;
};

class Consumer : public BBufferConsumer, public BMediaEventLooper {
public:
	Consumer() : BMediaNode("BenchConsumer"), BBufferConsumer(B_MEDIA_RAW_VIDEO)
	{
		BMediaRoster::Roster()->RegisterNode(this);
	}
	~Consumer() override
	{
		Quit();
		BMediaRoster::Roster()->UnregisterNode(this);
	}

	media_destination Destination() const { return media_destination(ControlPort(), 0); }

	status_t AcceptFormat(const media_destination&, media_format*) override { return B_OK; }
	status_t GetNextInput(int32* cookie, media_input* in) override
	{
		if (*cookie != 0)
			return B_BAD_INDEX;
		in->node = Node();
		in->source = fSource;
		in->destination = Destination();
		(*cookie)++;
		return B_OK;
	}
	status_t Connected(const media_source& producer, const media_destination&,
		const media_format&, media_input* out) override
	{
		// Kept because the consumer addresses its buffer requests to this source.
		fSource = producer;
		out->source = producer;
		out->destination = Destination();
		return B_OK;
	}
	void BufferReceived(BBuffer* buffer) override
	{
		// Recycled before the next request goes out, so the buffer is back in its group when the
		// producer looks for one.
		buffer->Recycle();
		// Pull makes the first request and this makes the rest: with 1000 wanted, buffers 1 to 999
		// each ask for another and buffer 1000 wakes the benchmark thread.
		if (++fReceived < fWanted)
			RequestAdditionalBuffer(fSource, bigtime_t(0));
		else
			done.Raise();
	}
	void HandleEvent(const media_timed_event*, bigtime_t, bool) override {}

	// From the benchmark thread: `count` more round trips, then wait.
	void Pull(int count)
	{
		// The node is idle between pulls, so these plain members are only
		// touched by one thread at a time; the port hand-off orders them.
		fReceived = 0;
		fWanted = count;
		RequestAdditionalBuffer(fSource, bigtime_t(0));
		done.Await();
	}

	Signal done;

private:
	media_source fSource;
	int fReceived = 0;
	int fWanted = 0;
};

// Connects the two nodes, then times pulls of kRoundTrips buffers each. The clock runs on the
// benchmark thread around the whole pull, so its own wake-up at the end is included, spread over
// all the hops.
void BM_MediaRoundTrip(benchmark::State& state)
{
	BMediaRoster* roster = BMediaRoster::Roster();
	auto* producer = new Producer;
	auto* consumer = new Consumer;
	media_format format;
	format.type = B_MEDIA_RAW_VIDEO;
	media_output output;
	media_input input;
	// Must succeed before the first Pull: connecting is what gives the consumer its source and the
	// producer its destination.
	if (roster->Connect(producer->Source(), consumer->Destination(), &format, &output, &input)
		!= B_OK) {
		state.SkipWithError("connect failed");
		return;
	}
	// Offline mode suits a measurement of the hand-off itself, not of playback in real time.
	roster->SetRunModeNode(producer->Node(), BMediaNode::B_OFFLINE);
	roster->SetRunModeNode(consumer->Node(), BMediaNode::B_OFFLINE);
	consumer->Pull(10);  // warm up

	double total = 0;
	for (auto _ : state) {
		auto begin = std::chrono::steady_clock::now();
		consumer->Pull(kRoundTrips);
		total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin)
					 .count();
	}
	// A round trip is two hops, the request to the producer and the buffer to the consumer. One
	// iteration of 1000 trips is 2000 hops, so 6000 µs would give 3 µs per hop.
	double hops = 2.0 * kRoundTrips * double(state.iterations());
	sFrameworkHop = total / hops;
	state.counters["us_per_hop"] = sFrameworkHop;
	roster->ReleaseNode(producer->Node());
	roster->ReleaseNode(consumer->Node());
}

// Two threads pass a token back and forth, each waking the other through
// its own mutex and condition variable, as the node ports do.
void BM_BareHandOff(benchmark::State& state)
{
	Signal toA;
	Signal toB;
	Signal done;
	// Shared without a lock of its own: pull writes it while both threads wait, and the mutex
	// inside each Signal orders the accesses. The same holds for quit.
	int remaining = 0;
	bool quit = false;
	std::thread a([&]() {
		for (;;) {
			toA.Await();
			if (quit)
				return;
			toB.Raise();
		}
	});
	std::thread b([&]() {
		for (;;) {
			toB.Await();
			if (quit)
				return;
			// With a count of 10, nine passes return the token to the first thread and the tenth
			// ends the pull.
			if (--remaining > 0)
				toA.Raise();
			else
				done.Raise();
		}
	});
	auto pull = [&](int count) {
		// Set before the raise, since the second thread counts it down as soon as the token
		// reaches it.
		remaining = count;
		toA.Raise();
		done.Await();
	};
	pull(10);

	double total = 0;
	for (auto _ : state) {
		auto begin = std::chrono::steady_clock::now();
		pull(kRoundTrips);
		total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin)
					 .count();
	}
	// Counted as in the media benchmark, one hop to each thread per round, so that the two results
	// can be compared.
	double hops = 2.0 * kRoundTrips * double(state.iterations());
	sHandOffHop = total / hops;
	state.counters["us_per_hop"] = sHandOffHop;
	quit = true;
	// Both threads are waiting at this point and need a wake-up each: the first returns on quit
	// without passing the token on.
	toA.Raise();
	toB.Raise();
	a.join();
	b.join();
}

// Real time is used because the work happens on other threads while the benchmark thread mostly
// waits, which its CPU time would not show.
BENCHMARK(BM_BareHandOff)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MediaRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	// The ratio needs both results; if a filter on the command line leaves one benchmark out, its
	// value stays 0 and the summary is skipped.
	if (sHandOffHop > 0 && sFrameworkHop > 0) {
		std::printf("\nmedia buffer round trip: %.2f us per hop\n", sFrameworkHop);
		std::printf("bare mutex/condvar hand-off: %.2f us per hop\n", sHandOffHop);
		// For example, 6 µs per framework hop beside 2 µs per bare hop prints 3.00, just within
		// the target.
		std::printf("ratio: %.2f (target: at most 3)\n", sFrameworkHop / sHandOffHop);
	}
	return 0;
}
