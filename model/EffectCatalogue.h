// The catalogue of effect kinds: one table per enumeration (filter_type,
// transition_type) giving each value its display name, its icon name, its
// node class and its place in the box that lists it, and making a node of
// the class by value. The render engine and the inspector both use it.
#pragma once

#include "platform/media/MediaDefs.h"

struct effect_description;
struct filter_description;
struct transition_description;
class BMediaAddOn;
class BMediaNode;

constexpr int32 kFilterTypeCount = 23;      // filter_type: 0 to 22
constexpr int32 kTransitionTypeCount = 7;   // transition_type: 0 to 6

struct effect_catalogue_entry {
	int32 value;
	const char* name;        // shown in the box, carried as "ref", drawn on the timeline
	const char* icon_name;   // the bitmap resource: the display name itself
	const char* node_class;  // the node's class, also the node's name
	// The kind's parameters, guard and node class, written beside its
	// picture step.
	const effect_description* description;
	// The same with the picture step: `filter` for a filter, `transition`
	// for a transition, the other null.
	const filter_description* filter;
	const transition_description* transition;
	// Makes (and, through the constructor, registers) a node of the class.
	BMediaNode* (*make_node)(BMediaAddOn* addOn);
};

// The entry of a value, or null outside the enumeration (negative values
// included).
const effect_catalogue_entry* filter_entry(int32 value);
const effect_catalogue_entry* transition_entry(int32 value);

// The entry listed at `position` of the filter box ("Fx BoX") or of the
// transition box ("TransitioN BoX"), or null past the end.
const effect_catalogue_entry* filter_box_entry(int32 position);
const effect_catalogue_entry* transition_box_entry(int32 position);

// Makes a new, registered node for the value, with a null add-on, puts its
// handle into `outNode` and returns it. Outside the enumeration nothing is
// made, `outNode` is left as it was and the result is null.
BMediaNode* make_filter_node(int32 value, media_node* outNode);
BMediaNode* make_transition_node(int32 value, media_node* outNode);
