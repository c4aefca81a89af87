// Turns the picture over like a card: it shrinks to nothing and the other grows.
#pragma once

#include "effects/transitions/TransitionNode.h"

extern const transition_description flip_transition;

using FlipTransition = TransitionKind<flip_transition>;
