// Pushes the picture out through one edge while the other follows it in.
#pragma once

#include "effects/transitions/TransitionNode.h"

extern const transition_description wipe_transition;

using WipeTransition = TransitionKind<wipe_transition>;
