// One description per effect kind: its parameters (id, name, kind label,
// continuous or discrete, range and step or items, default) and how a
// setting is guarded, written once as a static table beside the kind's
// picture step. The node builds its web and its values from it; the
// catalogue, the project file, the command line and the tests read it.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/support/SupportDefs.h"

class BParameterWeb;

// One entry of a discrete parameter's menu.
struct effect_parameter_item {
	int32 value;
	const char* label;
};

// How a value is kept: every value is 32 bits; a continuous one is read
// back as a float from a signed or an unsigned integer.
enum parameter_sign : bool { UNSIGNED_VALUE = false, SIGNED_VALUE = true };

struct parameter_description {
	int32 id;
	const char* name;
	const char* kind;
	bool discrete;
	parameter_sign sign;   // continuous only
	float minimum;         // continuous only
	float maximum;         // continuous only
	float step;            // continuous only
	int32 default_value;   // the value's 32 bits
	const effect_parameter_item* items;  // discrete only
	int32 item_count;                     // discrete only
};

// How a setting reaches a value.
enum parameter_guard {
	// Every setting of a known id is stored (floats truncated) and announced.
	GUARD_PLAIN,
	// Only a 4-byte value that differs from the stored one is stored and
	// announced.
	GUARD_CHANGED_ONLY,
	// The kind has no parameters: no web, reads succeed without writing,
	// settings are ignored.
	GUARD_NO_PARAMETERS,
};

struct effect_description {
	const char* node_class;  // the node's class, also its name and its web's group
	const parameter_description* parameters;
	int32 count;
	parameter_guard guard;

	// The parameter `id`, or null.
	const parameter_description* Find(int32 id) const;
};

// A kind's values are kept by parameter id: the value of parameter `id` is
// element `id`, wherever its row stands in the table, so a picture step
// names its values by their ids and moving a row changes nothing it reads.
// The number of values: the highest id + 1 (0 without parameters).
int32 value_count(const effect_description& description);
// Every parameter's default, by id (elements no id names are 0).
std::vector<int32> default_values(const effect_description& description);

constexpr parameter_description continuous_description(int32 id, const char* name,
	const char* kind, float minimum, float maximum, int32 default_value,
	parameter_sign sign = SIGNED_VALUE, float step = 1.0f)
{
	return {id, name, kind, false, sign, minimum, maximum, step, default_value, nullptr, 0};
}

template <size_t N>
constexpr parameter_description discrete_description(int32 id, const char* name,
	const char* kind, const effect_parameter_item (&items)[N], int32 default_value)
{
	return {id, name, kind, true, SIGNED_VALUE, 0.0f, 0.0f, 0.0f, default_value, items, int32(N)};
}

template <size_t N>
constexpr effect_description describe_effect(const char* node_class,
	const parameter_description (&parameters)[N], parameter_guard guard = GUARD_PLAIN)
{
	return {node_class, parameters, int32(N), guard};
}

constexpr effect_description describe_parameterless_effect(const char* node_class)
{
	return {node_class, nullptr, 0, GUARD_NO_PARAMETERS};
}

// The web of a kind: one group named after the node class holding the
// parameters in table order (continuous ones with unit "" and the table's
// step, media type B_MEDIA_RAW_VIDEO); null for a kind without parameters.
BParameterWeb* make_description_web(const effect_description& description);

// The label of a discrete parameter's item `value`, or null.
const char* item_label(const parameter_description& parameter, int32 value);
