// A node with a control thread that runs its hooks and its timed events.
//
// The control thread (started by registration or Run(), whichever comes
// first) repeatedly:
//   1. handles the earliest due timed event, if any (HandleEvent; a handled
//      event is not cleaned up: HandleEvent owns what it carries, e.g. it
//      recycles or passes on the buffer of a B_HANDLE_BUFFER event);
//   2. handles the next message of the control port, if any;
//   3. otherwise sleeps until a message arrives, the next event falls due,
//      or the offline time changes.
// Only events that are dropped (FlushEvents, Quit) are cleaned up.
// Events are kept in time order; events with equal times in the order they
// were queued. An event is due:
//   - in B_OFFLINE mode, once its time is not after OfflineTime();
//   - in every other mode, once the time source reaches its time less
//     EventLatency() + SchedulingLatency();
//   - events of the real-time queue, once system_time() reaches their time.
//
// Run control (the default hooks):
//   - Start(t) queues B_START at t. In B_OFFLINE mode it also raises the
//     offline time to t when it lies before t, so that the start, and every
//     event queued at or before t (a seek queued with the start, a stop left
//     from an earlier run that never fell due), are handled at once, in time
//     order. Events after t keep waiting for the offline time.
//   - Stop(t, immediate) queues B_STOP at t (immediate: at the current
//     offline time, or the time source's now).
//   - Seek(mediaTime, t) queues B_SEEK at t with bigdata = mediaTime.
//   - TimeWarp(realTime, t) queues B_WARP on the real-time queue at realTime
//     with bigdata = t.
//   - When a B_START is handled in B_OFFLINE mode, the offline time first
//     becomes the start's time (also when it lay later): a node restarted at
//     t works, and stamps what it sends while starting, from t on.
//   - Before HandleEvent sees a B_START the run state becomes B_STARTED;
//     before it sees a B_STOP it becomes B_STOPPED. HandleEvent may change
//     it (SetRunState). When a B_STOP has been handled and the node is still
//     stopped, the watchers get B_MEDIA_NODE_STOPPED ('TRIM'), so every
//     handled stop gives exactly one notice.
//
// The most derived class must call Quit() in its destructor, before its own
// members go: Quit() stops the thread; messages still in the port are
// dropped (buffers in them recycled) and queued events flushed with cleanup.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/media/MediaNode.h"
#include "platform/media/TimedEventQueue.h"

class BMediaEventLooper : public virtual BMediaNode {
public:
	using enum BTimedEventQueue::event_type;
	using enum BTimedEventQueue::cleanup_flag;
	using enum BTimedEventQueue::time_direction;

	enum run_state {
		B_IN_DISTRESS = -1,
		B_UNREGISTERED = 0,
		B_STOPPED = 1,
		B_STARTED = 2,
		B_QUITTING = 3,
		B_TERMINATED = 4,
		B_USER_RUN_STATES = 0x4000,
	};

	explicit BMediaEventLooper(uint32 apiVersion = 0);
	~BMediaEventLooper() override;

	// Hooks of BMediaNode, with the behaviour described above.
	void NodeRegistered() override;
	void Start(bigtime_t performanceTime) override;
	void Stop(bigtime_t performanceTime, bool immediate) override;
	void Seek(bigtime_t mediaTime, bigtime_t performanceTime) override;
	void TimeWarp(bigtime_t atRealTime, bigtime_t toPerformanceTime) override;
	void SetRunMode(run_mode mode) override;
	virtual void AddTimer(bigtime_t atPerformanceTime, int32 cookie);
	status_t DeleteHook(BMediaNode* node) override;  // Quit(), then delete

	// The node's work: one due event; `lateness` is how late it is handled
	// (0 offline).
	virtual void HandleEvent(const media_timed_event* event, bigtime_t lateness,
		bool realTimeEvent = false) = 0;
	// Cleanup of events with user cleanup flags; does nothing.
	virtual void CleanUpEvent(const media_timed_event* event);
	// The loop described above; runs on the control thread.
	virtual void ControlLoop();

	bigtime_t OfflineTime() override;
	// Sets the offline time and wakes the loop (so newly due events run).
	void SetOfflineTime(bigtime_t offTime);

	// Starts the control thread if it is not running yet.
	void Run();
	// Stops the control thread and waits for it (from the thread itself:
	// the loop ends after the current message). The port closes: later
	// calls on the node fail with B_MEDIA_BAD_NODE.
	void Quit();

	BTimedEventQueue* EventQueue() { return &fEventQueue; }
	BTimedEventQueue* RealTimeQueue() { return &fRealTimeQueue; }

	int32 Priority() const { return fPriority; }
	void SetPriority(int32 priority);  // clamped to 5..120
	int32 RunState() const { return fRunState; }
	void SetRunState(run_state state) { fRunState = state; }
	bigtime_t EventLatency() const { return fEventLatency; }
	void SetEventLatency(bigtime_t latency);
	bigtime_t BufferDuration() const { return fBufferDuration; }
	void SetBufferDuration(bigtime_t duration) { fBufferDuration = duration; }
	bigtime_t SchedulingLatency() const;

	// Runs the event's work: run state bookkeeping, HandleEvent, the stop
	// notice. Called by ControlLoop.
	void DispatchEvent(const media_timed_event* event, bigtime_t lateness,
		bool realTimeEvent = false);

	// True on this node's own control thread.
	bool IsControlThread() const;

private:
	friend class BMediaRoster;
	bool StartThread();
	bigtime_t NextWakeTime(bool* due, bool* realTime);

	BTimedEventQueue fEventQueue;
	BTimedEventQueue fRealTimeQueue;
	std::thread fThread;
	std::mutex fThreadLock;
	std::atomic<bool> fThreadStarted;
	std::atomic<bool> fQuitting;
	std::atomic<std::thread::id> fThreadID;
	std::atomic<int32> fPriority;
	std::atomic<int32> fRunState;
	std::atomic<bigtime_t> fEventLatency;
	std::atomic<bigtime_t> fBufferDuration;
	std::atomic<bigtime_t> fOfflineTime;
};
