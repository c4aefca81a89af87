/*
 * Converts between real time and performance time for a clock in which the two are equal. Now and
 * GetTime both go through PerformanceTimeFor, so a change to the mapping there reaches them, while
 * RealTimeFor does its own inverse and must be kept in step.
 */
#include "platform/media/TimeSource.h"

#include "platform/kernel/OS.h"

BTimeSource::BTimeSource() : fID(-1), fPort(-1) {}

BTimeSource::BTimeSource(media_node_id id) : fID(id), fPort(-1) {}

BTimeSource::~BTimeSource() = default;

bigtime_t BTimeSource::RealTime()
{
	return system_time();
}

bigtime_t BTimeSource::Now()
{
	return PerformanceTimeFor(RealTime());
}

bigtime_t BTimeSource::PerformanceTimeFor(bigtime_t realTime)
{
	return realTime;
}

bigtime_t BTimeSource::RealTimeFor(bigtime_t performanceTime, bigtime_t withLatency)
{
	// Saturate rather than wrap for the extreme times used as "never".
	if (withLatency > 0 && performanceTime < INT64_MIN + withLatency)
		return INT64_MIN;
	if (withLatency < 0 && performanceTime > INT64_MAX + withLatency)
		return INT64_MAX;
	// For example, performance time 1000 with latency 200 gives real time 800.
	return performanceTime - withLatency;
}

status_t BTimeSource::GetTime(bigtime_t* outPerformanceTime, bigtime_t* outRealTime,
	float* outDrift)
{
	// Read once, so that both reported times describe the same instant.
	bigtime_t real = RealTime();
	if (outRealTime != nullptr)
		*outRealTime = real;
	if (outPerformanceTime != nullptr)
		*outPerformanceTime = PerformanceTimeFor(real);
	if (outDrift != nullptr)
		*outDrift = 1.0f;
	return B_OK;
}

media_node BTimeSource::Node() const
{
	media_node node;
	node.node = fID;
	node.port = fPort;
	node.kind = B_TIME_SOURCE;
	return node;
}
