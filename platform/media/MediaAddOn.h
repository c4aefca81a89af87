// The owner of nodes made by a plug-in. This program makes all its nodes
// itself, so the type only travels as a pointer (always null here).
#pragma once

#include "platform/media/MediaDefs.h"

class BMediaAddOn;
