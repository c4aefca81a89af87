// Slides the picture out to the left while the other slides in, then both slide home.
#pragma once

#include "effects/transitions/TransitionNode.h"

extern const transition_description swap_transition;

using SwapTransition = TransitionKind<swap_transition>;
