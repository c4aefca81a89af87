// Random timelines: up to a dozen items of every kind, overlapping, touching,
// zero-length, with gaps, negative starts and equal starts in any order.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "tests/render/ChainRecorder.h"

// Fills `timeline` and returns a one-line description for failure messages.
// Times are multiples of `unit` microseconds.
inline std::string
fill_random_timeline(std::mt19937& random, TestTimeline* timeline, bigtime_t unit = 250000,
	int maxItems = 12, int span = 24, const std::vector<std::string>* paths = nullptr)
{
	std::uniform_int_distribution<int> count(0, maxItems);
	std::uniform_int_distribution<int> kind(0, 3);
	std::uniform_int_distribution<int> start(-4, span);
	std::uniform_int_distribution<int> length(0, span / 2);
	std::uniform_int_distribution<int> coin(0, 3);
	std::vector<bigtime_t> starts;
	std::string text;
	int n = count(random);
	for (int i = 0; i < n; i++) {
		int k = kind(random);
		int s = start(random);
		// Reuse earlier times often, so that starts and ends coincide.
		if (!starts.empty() && coin(random) == 0)
			s = static_cast<int>(starts[random() % starts.size()] / unit);
		int l = coin(random) == 0 ? 0 : length(random);
		bigtime_t from = s * unit, duration = l * unit;
		starts.push_back(from);
		starts.push_back(from + duration);
		switch (k) {
			case 0:
			case 1:
				timeline->Clip(k + 1, from, duration, (random() % 4) * unit,
					paths != nullptr ? (*paths)[random() % paths->size()].c_str() : "clip.mov");
				break;
			case 2:
				timeline->Filter(from, duration, random() % 23);
				break;
			default:
				timeline->Transition(from, duration, random() % 7);
				break;
		}
		static const char* names[] = {"v1", "v2", "f", "t"};
		text += std::string(names[k]) + "@" + std::to_string(s) + "+" + std::to_string(l) + " ";
	}
	return text;
}
