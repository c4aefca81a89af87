// Filters that move or repeat pixels.
#pragma once

#include "effects/filters/FilterNode.h"

// Each object is both the run-time description and the template argument naming its node class
// below, which is why it needs external linkage.
extern const filter_description mirror_filter;
extern const filter_description offset_filter;
extern const filter_description mozaic_filter;
extern const filter_description trame_filter;

using HVMirroringFilter = FilterKind<mirror_filter>;
using OffsetFilter = FilterKind<offset_filter>;
using MozaicFilter = FilterKind<mozaic_filter>;
using TrameFilter = FilterKind<trame_filter>;
