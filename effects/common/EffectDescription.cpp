/*
 * Derives from an effect kind's static table what a node sets up at run time: how many values it
 * keeps, their defaults and its parameter web. Values are addressed by parameter id, not by row,
 * so value_count gives the size of the array that default_values fills. Nothing is cached: results
 * are built afresh from the description passed in.
 */
#include "effects/common/EffectDescription.h"

#include "platform/media/ParameterWeb.h"

const parameter_description* effect_description::Find(int32 id) const
{
	for (int32 i = 0; i < count; i++) {
		if (parameters[i].id == id)
			return &parameters[i];
	}
	return nullptr;
}

int32 value_count(const effect_description& description)
{
	int32 count = 0;
	for (int32 i = 0; i < description.count; i++) {
		// Ids may have gaps and stand in any order: rows with ids 0, 5 and 2 give 6, leaving
		// elements 1, 3 and 4 unnamed.
		if (description.parameters[i].id >= count)
			count = description.parameters[i].id + 1;
	}
	return count;
}

std::vector<int32> default_values(const effect_description& description)
{
	std::vector<int32> values(size_t(value_count(description)), 0);
	for (int32 i = 0; i < description.count; i++) {
		const parameter_description& parameter = description.parameters[i];
		// A negative id was not counted by value_count and has no element; cast to size_t it would
		// index far past the end.
		if (parameter.id >= 0)
			values[size_t(parameter.id)] = parameter.default_value;
	}
	return values;
}

BParameterWeb* make_description_web(const effect_description& description)
{
	if (description.guard == GUARD_NO_PARAMETERS)
		return nullptr;
	BParameterWeb* web = new BParameterWeb();
	BParameterGroup* group = web->MakeGroup(description.node_class);
	for (int32 i = 0; i < description.count; i++) {
		const parameter_description& parameter = description.parameters[i];
		if (parameter.discrete) {
			BDiscreteParameter* discrete = group->MakeDiscreteParameter(parameter.id,
				B_MEDIA_RAW_VIDEO, parameter.name, parameter.kind);
			for (int32 item = 0; item < parameter.item_count; item++)
				discrete->AddItem(parameter.items[item].value, parameter.items[item].label);
		} else {
			group->MakeContinuousParameter(parameter.id, B_MEDIA_RAW_VIDEO, parameter.name,
				parameter.kind, "", parameter.minimum, parameter.maximum, parameter.step);
		}
	}
	return web;
}

const char* item_label(const parameter_description& parameter, int32 value)
{
	for (int32 i = 0; i < parameter.item_count; i++) {
		if (parameter.items[i].value == value)
			return parameter.items[i].label;
	}
	return nullptr;
}
