// Random frames and parameter values for the tests that run every kind.
#pragma once

#include <random>
#include <vector>

#include "effects/common/EffectDescription.h"

inline std::vector<uint32> random_pixels(std::mt19937& random, size_t count)
{
	std::vector<uint32> p(count);
	for (uint32& v : p)
		v = random();
	return p;
}

// A value of every parameter: mostly inside the range or the items, now and
// then at an end or past it (the steps limit what they get). By id, as the
// steps read them.
inline std::vector<int32> random_values(std::mt19937& random, const effect_description& d)
{
	std::vector<int32> values = default_values(d);
	for (int32 i = 0; i < d.count; i++) {
		const parameter_description& p = d.parameters[i];
		if (p.discrete) {
			values[size_t(p.id)] = p.items[random() % uint32(p.item_count)].value;
			continue;
		}
		const int64 low = int64(p.minimum), high = int64(p.maximum);
		int64 v = low + int64(random() % uint32(high - low + 1));
		switch (random() % 8) {
			case 0: v = low; break;
			case 1: v = high; break;
			case 2: v = high + 1 + random() % 50; break;
			default: break;
		}
		if (p.sign == SIGNED_VALUE && random() % 16 == 0)
			v = low - 1 - random() % 50;
		values[size_t(p.id)] = int32(v);
	}
	return values;
}
