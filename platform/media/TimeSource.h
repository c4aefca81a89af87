// A clock that relates performance time (the time stamps of a stream) to
// real time (system_time()). The system time source runs at the rate of the
// system clock and its performance time equals real time.
#pragma once

#include "platform/media/MediaDefs.h"

class BTimeSource;
BTimeSource* system_time_source();  // the one system time source

class BTimeSource {
public:
	BTimeSource();
	virtual ~BTimeSource();

	// The performance time now.
	bigtime_t Now();
	// The real (system) time now.
	static bigtime_t RealTime();
	bigtime_t PerformanceTimeFor(bigtime_t realTime);
	// The real time at which `performanceTime` comes, moved earlier by
	// `withLatency`.
	bigtime_t RealTimeFor(bigtime_t performanceTime, bigtime_t withLatency);
	status_t GetTime(bigtime_t* outPerformanceTime, bigtime_t* outRealTime, float* outDrift);
	bool IsRunning() { return true; }

	media_node_id ID() const { return fID; }
	media_node Node() const;

	// Time sources live as long as the roster; these keep callers' habits.
	BTimeSource* Acquire() { return this; }
	BTimeSource* Release() { return nullptr; }

private:
	friend BTimeSource* system_time_source();
	explicit BTimeSource(media_node_id id);

	media_node_id fID;
	port_id fPort;
};
