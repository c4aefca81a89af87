/*
 * Splits a frame grid into contiguous spans and converts spans to and from text. plan_timeline
 * collects item edges as frame indices and hands them to plan_parts, which starts from equal parts
 * and shifts the inner edges to nearby cuts. The same input gives the same plan, which lets
 * separate machines each work out their own part.
 */
#include "cli/RenderPlan.h"

#include <algorithm>
#include <cstdlib>

#include "model/EventList.h"
#include "render/ItemFields.h"
#include "render/OutputTiming.h"

std::vector<frame_span>
plan_parts(int64 total, int32 parts, int64 shortest, const std::vector<int64>& cuts)
{
	std::vector<frame_span> plan;
	if (total <= 0 || parts <= 0)
		return plan;
	shortest = std::max<int64>(1, shortest);
	// As many parts as fit at the shortest length, within 1 and parts: 100 frames with shortest 30
	// and parts 8 give 3.
	int64 count = std::clamp<int64>(total / shortest, 1, parts);

	std::vector<int64> sorted(cuts);
	std::sort(sorted.begin(), sorted.end());
	// Equal edges: edge k at k * total / count, rounded to the nearest frame.
	std::vector<int64> edges(count + 1);
	// For 100 frames in 3 parts the edges are 0, 33, 67 and 100.
	for (int64 k = 0; k <= count; k++)
		edges[k] = (k * total * 2 + count) / (count * 2);
	int64 reach = total / count / 10;
	// Edges move from left to right: the left neighbour is already final, the right one still at
	// its equal place. The outer edges stay at 0 and total.
	for (int64 k = 1; k < count; k++) {
		int64 ideal = edges[k];
		int64 best = ideal;
		int64 bestDistance = reach + 1;
		for (int64 cut : sorted) {
			int64 distance = std::llabs(cut - ideal);
			// Starting at reach + 1 admits a cut exactly reach away. On a tie the lower cut wins,
			// as the list is sorted and the comparison strict.
			if (distance < bestDistance && cut - edges[k - 1] >= shortest
				&& edges[k + 1] - cut >= shortest) {
				best = cut;
				bestDistance = distance;
			}
		}
		edges[k] = best;
	}
	for (int64 k = 0; k < count; k++)
		plan.push_back({edges[k], edges[k + 1]});
	return plan;
}

std::vector<frame_span>
plan_timeline(const EventList* timeline, const OutputTiming& timing, int64 total, int32 parts)
{
	std::vector<int64> cuts;
	for (int32 i = 0; i < timeline->CountItems(); i++) {
		const EventComposant* item = timeline->ItemAt(i);
		cuts.push_back(timing.FramesBefore(item->start));
		cuts.push_back(timing.FramesBefore(item_end(item)));
	}
	int64 second = timing.FramesBefore(timing.Origin() + 1000000);
	return plan_parts(total, parts, second, cuts);
}

std::string
span_text(const frame_span& span)
{
	return std::to_string(span.first) + ":" + std::to_string(span.end);
}

bool
parse_span(const std::string& text, frame_span* span)
{
	size_t colon = text.find(':');
	if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
		return false;
	auto number = [](const std::string& digits, int64* value) {
		if (digits.empty() || digits.size() > 15
			|| digits.find_first_not_of("0123456789") != std::string::npos)
			return false;
		*value = std::stoll(digits);
		return true;
	};
	frame_span read;
	if (!number(text.substr(0, colon), &read.first) || !number(text.substr(colon + 1), &read.end)
		|| read.end <= read.first)
		return false;
	*span = read;
	return true;
}
