// Fades the second input's picture into the first's, channel by channel.
#pragma once

#include "effects/transitions/TransitionNode.h"

extern const transition_description cross_fader_transition;

using CrossFaderTransition = TransitionKind<cross_fader_transition>;
