// A luminance wipe: the darkest parts of the picture change first, with a soft edge.
#pragma once

#include "effects/transitions/TransitionNode.h"

extern const transition_description gradient_transition;

using GradientTransition = TransitionKind<gradient_transition>;
