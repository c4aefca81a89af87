// How kestrel-farm gets the parts rendered and joined: by the Slurm
// scheduler (a job array and a join job after it), by processes on this
// machine, or as Kubernetes Jobs written out for the user to apply. Each
// returns kestrel-farm's exit status.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/farm/FarmPlan.h"

struct FarmRun {
	FarmLine line;
	std::vector<frame_span> plan;
	std::string render;  // the kestrel-render every part runs
	FILE* out = stdout;
	FILE* err = stderr;
	// How long a poll of the scheduler waits (µs).
	int64 poll = 1000000;
};

int run_local(const FarmRun& run);
int run_slurm(const FarmRun& run);
int emit_kubernetes(const FarmRun& run);
