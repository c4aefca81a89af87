// The pictures the program ships: the splash logo, the sound-file picture and
// one icon per effect kind, each icon being that effect applied to a small
// drawn landscape (transitions go from a day scene to a night scene).
#pragma once

#include <vector>

#include "platform/support/SupportDefs.h"

class BBitmap;

constexpr int32 kLogoWidth = 400, kLogoHeight = 69;
constexpr int32 kAudioWidth = 42, kAudioHeight = 27;
constexpr int32 kFilterIconSize = 32;
constexpr int32 kTransitionIconWidth = 32, kTransitionIconHeight = 31;

// The landscape the icons start from: `night` for the second scene, `pan`
// moves the view sideways (pixels), for the kinds that need motion.
std::vector<uint32> landscape(int32 width, int32 height, bool night, float pan = 0);

BBitmap* make_logo();
BBitmap* make_audio_bitmap();
// Null outside the catalogue.
BBitmap* make_filter_icon(int32 filterType);
BBitmap* make_transition_icon(int32 transitionType);
