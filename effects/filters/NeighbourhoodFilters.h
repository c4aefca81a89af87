// Filters that compute each pixel from the pixels around it.
#pragma once

#include "effects/filters/FilterNode.h"

extern const filter_description blur_filter;
extern const filter_description emboss_filter;

using BlurFilter = FilterKind<blur_filter>;
using EmbossFilter = FilterKind<emboss_filter>;
