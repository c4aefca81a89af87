// The sound device (Qt Multimedia), and the choice of output for playback.
#pragma once

#include "platform/media/SoundPlayer.h"

#include <memory>

// The default sound device when there is one, else an output that consumes
// at the real-time rate, so playback never waits for a device that is not
// there. KESTREL_SOUND=null chooses the stand-in whatever the machine has;
// KESTREL_SOUND_FILE=path the stand-in that writes what it consumed to that
// file (see FileSoundOutput).
std::unique_ptr<BSoundOutput> make_sound_output();
