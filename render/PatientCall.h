// Roster calls made by the render: one that timed out has done nothing (the
// roster withdraws work that a busy node has not begun), so it is made again
// until the node takes it, and what the chain holds never depends on how
// busy the machine is.
#pragma once

#include "platform/kernel/OS.h"

// How long a node may stay too busy to take a call before the render gives up.
constexpr bigtime_t kRenderPatience = 60000000;

template <typename Call>
status_t
patiently(Call call)
{
	bigtime_t giveUp = system_time() + kRenderPatience;
	status_t status;
	while ((status = call()) == B_TIMED_OUT && system_time() < giveUp) {
	}
	return status;
}
