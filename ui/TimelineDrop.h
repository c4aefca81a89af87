// What a drop on the timeline puts there: a clip from the clip bin or an
// effect from its box, made from the drag's message alone. The view asks
// the edit document to take it.
#pragma once

#include <string>
#include <vector>

#include "model/EventComposant.h"
#include "platform/interface/Point.h"
#include "platform/interface/Rect.h"

class BMessage;
class EditDocument;

// The screen point a drop was let go at ("_drop_point_"); false without one.
bool drop_point(const BMessage& message, BPoint* point);

// A new item for MSG_RUSH_DROP, MSG_FX_DROP or MSG_TRANSITION_DROP let go
// at view point `where` at `scale` pixels per second: a clip on the track
// under it, with the drag's length ("film_length", or the older 32-bit
// "film_width"), or a filter or transition of the dragged kind in the middle
// band. Null when the message names nothing to place (no "ref").
EventComposant* item_from_drop(const BMessage& message, BPoint where, double scale);

// The band a drag of `what` under view point `where` would land in, as wide
// as the view (`right`), to be lit while it is there; invalid when it lands
// nowhere (an effect off the middle band, a clip over it, another drag).
BRect drop_band_for(uint32 what, BPoint where, float right);

// Whether the item's file shows a picture, as the document's clips know it
// (a file not read yet counts as one that does). A video track takes only
// such items: a drop or a move of one without a picture there is refused.
bool file_shows_picture(const EditDocument& document, const EventComposant& item);
bool file_shows_picture(const EditDocument& document, const char* path);
// The file a clip's drag names ("ref"), or "".
std::string dragged_clip_path(const BMessage& message);
bool video_track_refuses(const EditDocument& document, const EventComposant& item);

// Clips for movie files dropped from the file manager ("refs") at view point
// `where`: one after another from the drop point (never before 0), on the
// track under it, each as long as its file plays. What is no movie is left
// out (the clip bin's import refuses it).
std::vector<EventComposant*> clips_from_files(const BMessage& message, BPoint where, double scale);
