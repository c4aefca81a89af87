/*
 * Runs a node's timed events and port messages on one control thread. Hooks such as Seek and Stop
 * only queue an event; ControlLoop asks NextWakeTime what is due, removes that event and hands it
 * to DispatchEvent, which keeps the run state around HandleEvent. Both queues wake the port when
 * something is added, so a sleeping loop works out its wake time again. Quit ends the thread,
 * closes the port and flushes both queues, and StartThread starts nothing once quitting has begun.
 */
#include "platform/media/MediaEventLooper.h"

#include <algorithm>
#include <system_error>

#include "platform/kernel/OS.h"
#include "platform/media/NodePort.h"
#include "platform/media/TimeSource.h"

namespace {

constexpr bigtime_t kSchedulingLatency = 500;

// Compares against the limit before subtracting, because signed overflow is undefined. With a = 10
// and b = INT64_MIN, the second test reads 10 > -1, so the result is INT64_MAX.
bigtime_t saturating_sub(bigtime_t a, bigtime_t b)
{
	if (b > 0 && a < INT64_MIN + b)
		return INT64_MIN;
	if (b < 0 && a > INT64_MAX + b)
		return INT64_MAX;
	return a - b;
}

}  // namespace

BMediaEventLooper::BMediaEventLooper(uint32 /*apiVersion*/)
	: BMediaNode("BMediaEventLooper"), fThreadStarted(false), fQuitting(false),
	  fPriority(B_URGENT_DISPLAY_PRIORITY), fRunState(B_UNREGISTERED), fEventLatency(0),
	  fBufferDuration(0), fOfflineTime(0)
{
	// Held weakly, so the queue hooks neither keep the port alive nor reach it once it is gone.
	std::weak_ptr<NodePort> port = Port();
	auto wake = [port]() {
		std::shared_ptr<NodePort> p = port.lock();
		// The serving thread needs no wake: it works out the next wake time again before it waits.
		if (p && !p->IsServingThread())
			p->Wake();
	};
	fEventQueue.SetAddHook(wake);
	fRealTimeQueue.SetAddHook(wake);
}

BMediaEventLooper::~BMediaEventLooper()
{
	Quit();
}

void BMediaEventLooper::NodeRegistered()
{
	Run();
}

// A repeated call returns true without making a second thread. After Quit has begun no thread is
// started, and the result tells whether there ever was one.
bool BMediaEventLooper::StartThread()
{
	std::lock_guard<std::mutex> lock(fThreadLock);
	if (fThreadStarted || fQuitting)
		return fThreadStarted;
	if (fRunState == B_UNREGISTERED)
		fRunState = B_STOPPED;
	std::shared_ptr<NodePort> port = Port();
	try {
		fThread = std::thread([this, port]() {
			// Both identities are set before the loop runs, since the hooks it calls rely on them
			// to tell whether they are on the control thread.
			port->SetServingThread(std::this_thread::get_id());
			fThreadID = std::this_thread::get_id();
			ControlLoop();
		});
	} catch (const std::system_error&) {
		// Out of threads or memory: the node stays without a control thread
		// and calls to it fail instead of the process ending.
		return false;
	}
	fThreadStarted = true;
	return true;
}

void BMediaEventLooper::Run()
{
	StartThread();
}

bool BMediaEventLooper::IsControlThread() const
{
	return fThreadID.load() == std::this_thread::get_id();
}

void BMediaEventLooper::Quit()
{
	std::thread thread;
	{
		std::lock_guard<std::mutex> lock(fThreadLock);
		// An earlier call has already taken or detached the thread.
		if (fQuitting && !fThread.joinable())
			return;
		fQuitting = true;
		fRunState = B_QUITTING;
		if (IsControlThread()) {
			// Called from a hook: the loop ends after it; nobody can join.
			if (fThread.joinable())
				fThread.detach();
			for (PortMessage& message : Port()->Close()) {
				if (message.drop)
					message.drop();
			}
			fEventQueue.FlushEvents(0, BTimedEventQueue::B_ALWAYS);
			fRealTimeQueue.FlushEvents(0, BTimedEventQueue::B_ALWAYS);
			return;
		}
		// Moved out so that the join happens without fThreadLock; a hook calling Quit on that
		// thread needs the lock, and the two would wait for each other.
		thread = std::move(fThread);
	}
	// Gets a sleeping loop out of Wait so that it sees fQuitting.
	Port()->Wake();
	if (thread.joinable())
		thread.join();
	for (PortMessage& message : Port()->Close()) {
		if (message.drop)
			message.drop();
	}
	fEventQueue.FlushEvents(0, BTimedEventQueue::B_ALWAYS);
	fRealTimeQueue.FlushEvents(0, BTimedEventQueue::B_ALWAYS);
	fRunState = B_TERMINATED;
}

status_t BMediaEventLooper::DeleteHook(BMediaNode* node)
{
	// The thread must end before the base call deletes the node, or hooks would run on a
	// half-destroyed object.
	Quit();
	return BMediaNode::DeleteHook(node);
}

void BMediaEventLooper::Start(bigtime_t performanceTime)
{
	if (RunMode() == B_OFFLINE && fOfflineTime < performanceTime)
		fOfflineTime = performanceTime;
	fEventQueue.AddEvent(media_timed_event(performanceTime, BTimedEventQueue::B_START));
}

void BMediaEventLooper::Stop(bigtime_t performanceTime, bool immediate)
{
	if (immediate)
		performanceTime = RunMode() == B_OFFLINE ? OfflineTime() : TimeSource()->Now();
	fEventQueue.AddEvent(media_timed_event(performanceTime, BTimedEventQueue::B_STOP));
}

void BMediaEventLooper::Seek(bigtime_t mediaTime, bigtime_t performanceTime)
{
	fEventQueue.AddEvent(media_timed_event(performanceTime, BTimedEventQueue::B_SEEK, nullptr,
		BTimedEventQueue::B_NO_CLEANUP, 0, mediaTime));
}

void BMediaEventLooper::TimeWarp(bigtime_t atRealTime, bigtime_t toPerformanceTime)
{
	fRealTimeQueue.AddEvent(media_timed_event(atRealTime, BTimedEventQueue::B_WARP, nullptr,
		BTimedEventQueue::B_NO_CLEANUP, 0, toPerformanceTime));
}

void BMediaEventLooper::AddTimer(bigtime_t atPerformanceTime, int32 cookie)
{
	fEventQueue.AddEvent(media_timed_event(atPerformanceTime, BTimedEventQueue::B_TIMER,
		nullptr, BTimedEventQueue::B_EXPIRE_TIMER, cookie, 0));
}

void BMediaEventLooper::SetRunMode(run_mode mode)
{
	BMediaNode::SetRunMode(mode);
	if (!IsControlThread())
		Port()->Wake();
}

void BMediaEventLooper::CleanUpEvent(const media_timed_event*) {}

bigtime_t BMediaEventLooper::OfflineTime()
{
	return fOfflineTime;
}

void BMediaEventLooper::SetOfflineTime(bigtime_t offTime)
{
	fOfflineTime = offTime;
	if (!IsControlThread())
		Port()->Wake();
}

void BMediaEventLooper::SetPriority(int32 priority)
{
	fPriority = std::clamp<int32>(priority, 5, 120);
}

void BMediaEventLooper::SetEventLatency(bigtime_t latency)
{
	fEventLatency = std::max<bigtime_t>(latency, 0);
	// The latency shifts the due time of queued events, so a wait computed from the old value is
	// cut short.
	if (!IsControlThread())
		Port()->Wake();
}

bigtime_t BMediaEventLooper::SchedulingLatency() const
{
	return kSchedulingLatency;
}

void BMediaEventLooper::DispatchEvent(const media_timed_event* event, bigtime_t lateness,
	bool realTimeEvent)
{
	if (event->type == BTimedEventQueue::B_START) {
		fRunState = B_STARTED;
		// A node started at t begins there: what it stamps "now" while
		// starting (a data status, say) must not lie after its first frame.
		if (RunMode() == B_OFFLINE)
			fOfflineTime = event->event_time;
	}
	else if (event->type == BTimedEventQueue::B_STOP)
		fRunState = B_STOPPED;
	HandleEvent(event, lateness, realTimeEvent);
	if (event->type == BTimedEventQueue::B_STOP && fRunState == B_STOPPED)
		NodeStopped(event->event_time);
}

// When the first event of each queue falls due (system time), and whether
// one is due now.
bigtime_t BMediaEventLooper::NextWakeTime(bool* due, bool* realTime)
{
	*due = false;
	*realTime = false;
	bigtime_t now = system_time();
	bigtime_t wake = B_INFINITE_TIMEOUT;

	bigtime_t realFirst = fRealTimeQueue.FirstEventTime();
	// Asked first, so a due real-time event goes ahead of a due performance event.
	if (fRealTimeQueue.HasEvents()) {
		if (realFirst <= now) {
			*due = true;
			*realTime = true;
			return now;
		}
		wake = realFirst;
	}
	if (!fEventQueue.HasEvents())
		return wake;
	bigtime_t first = fEventQueue.FirstEventTime();
	if (RunMode() == B_OFFLINE) {
		if (first <= fOfflineTime) {
			*due = true;
			return now;
		}
		// Offline, no clock makes the performance event due; only a wake or the real-time queue's
		// first event ends the wait.
		return wake;
	}
	// With an event latency of 2000 the allowance is 2500: if the time source ran level with
	// system time, an event at 10000 would fall due at 7500.
	bigtime_t at = TimeSource()->RealTimeFor(first, EventLatency() + SchedulingLatency());
	if (at <= now) {
		*due = true;
		return now;
	}
	return std::min(wake, at);
}

void BMediaEventLooper::ControlLoop()
{
	std::shared_ptr<NodePort> port = Port();
	while (!fQuitting) {
		bool handled = false;

		bool due;
		bool realTime;
		bigtime_t wake = NextWakeTime(&due, &realTime);
		if (due) {
			media_timed_event event;
			BTimedEventQueue& queue = realTime ? fRealTimeQueue : fEventQueue;
			// The queue may have been flushed since the check; then nothing counts as handled.
			if (queue.RemoveFirstEvent(&event) == B_OK) {
				bigtime_t lateness = 0;
				if (realTime) {
					lateness = system_time() - event.event_time;
				} else if (RunMode() != B_OFFLINE) {
					bigtime_t at = TimeSource()->RealTimeFor(event.event_time,
						EventLatency() + SchedulingLatency());
					lateness = saturating_sub(system_time(), at);
				}
				DispatchEvent(&event, std::max<bigtime_t>(lateness, 0), realTime);
				handled = true;
			}
		}
		if (fQuitting)
			break;

		// One event and one message at most per pass, so a backlog of either does not shut out the
		// other.
		PortMessage message;
		if (port->TryTake(&message)) {
			message.run();
			handled = true;
		}
		// After any work `wake` may be out of date, so the loop computes it again instead of
		// sleeping on it.
		if (!handled)
			port->Wait(wake);
	}
}
