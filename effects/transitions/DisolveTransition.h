// Changes the picture over pixel by pixel at random, faster towards the end.
#pragma once

#include "effects/transitions/TransitionNode.h"

extern const transition_description disolve_transition;

using DisolveTransition = TransitionKind<disolve_transition>;
