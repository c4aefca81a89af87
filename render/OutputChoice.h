// What the project saver asks of the effect descriptions.
#pragma once

#include "platform/support/SupportDefs.h"

// Whether an effect parameter takes whole numbers, from the kind's
// description (false for an id it does not have).
bool effect_parameter_is_discrete(int32 kind, int32 effectType, int32 id);
