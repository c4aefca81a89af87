// Bands that fill with the other picture, like a blind turning.
#pragma once

#include "effects/transitions/TransitionNode.h"

extern const transition_description venetian_stripes_transition;

using VenetianStripesTransition = TransitionKind<venetian_stripes_transition>;
