// The sound device (Qt Multimedia), and the choice of output for playback.
#pragma once

#include "platform/media/SoundPlayer.h"

#include <memory>

// The default sound device when there is one, else an output that consumes
// at the real-time rate, so playback never waits for a device that is not
// there. KESTREL_SOUND=null chooses the stand-in whatever the machine has.
std::unique_ptr<BSoundOutput> make_sound_output();
