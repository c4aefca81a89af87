/*
 * Prints the catalogue of effects in two forms, plain text and JSON. Both walk the same table of
 * lists, look up each kind by its number and follow the entry to its description and parameters,
 * so a kind added to the catalogue's count shows up in both. The text leaves out each parameter's
 * kind label, which the JSON includes.
 */
#include "cli/EffectList.h"

#include <nlohmann/json.hpp>

#include "effects/common/EffectDescription.h"
#include "model/EffectCatalogue.h"

namespace {

using nlohmann::ordered_json;

// One section of the output. The lookup has to return an entry with a description for every value
// from 0 to count - 1, because the loops use the result without a null check.
struct kind_list {
	const char* title;
	int32 count;
	const effect_catalogue_entry* (*entry)(int32 value);
};

const kind_list kLists[] = {
	{"filters", kFilterTypeCount, &filter_entry},
	{"transitions", kTransitionTypeCount, &transition_entry},
};

const char* guard_name(parameter_guard guard)
{
	// There is no default case, so a compiler's switch warnings can point out a guard added
	// without a name here.
	switch (guard) {
		case GUARD_PLAIN: return "every setting";
		case GUARD_CHANGED_ONLY: return "changes only";
		case GUARD_NO_PARAMETERS: return "none";
	}
	return "";
}

// A continuous default as its value reads back.
double default_number(const parameter_description& p)
{
	// The same 32 bits give different numbers: a stored -1 reads as -1 when signed and as
	// 4294967295 when unsigned.
	return p.sign == SIGNED_VALUE ? double(p.default_value) : double(uint32(p.default_value));
}

std::string number_text(double value)
{
	// %g keeps six significant digits and drops trailing zeros, so 1 prints as "1" and 0.5 as
	// "0.5"; 32 characters hold any such number.
	char text[32];
	snprintf(text, sizeof(text), "%g", value);
	return text;
}

}  // namespace

std::string effect_list_text()
{
	std::string text;
	for (const kind_list& list : kLists) {
		text += std::string(list.title) + ":\n";
		for (int32 value = 0; value < list.count; value++) {
			const effect_catalogue_entry* entry = list.entry(value);
			const effect_description& d = *entry->description;
			text += "  " + std::to_string(value) + "  " + entry->name + " (" + d.node_class + ")";
			if (d.guard == GUARD_NO_PARAMETERS) {
				text += ", no parameters\n";
				continue;
			}
			text += std::string(", settings: ") + guard_name(d.guard) + "\n";
			for (int32 i = 0; i < d.count; i++) {
				const parameter_description& p = d.parameters[i];
				text += "      " + std::to_string(p.id) + "  \"" + p.name + "\"  ";
				if (p.discrete) {
					// Gives, for example,: discrete, default 0: 0 "Off", 1 "On". The default is an
					// item's value, not its position.
					text += "discrete, default " + std::to_string(p.default_value) + ":";
					for (int32 j = 0; j < p.item_count; j++) {
						text += (j == 0 ? " " : ", ") + std::to_string(p.items[j].value) + " \""
							+ p.items[j].label + "\"";
					}
				} else {
					text += "continuous " + number_text(p.minimum) + " to " + number_text(p.maximum)
						+ " step " + number_text(p.step) + ", default "
						+ number_text(default_number(p));
				}
				text += "\n";
			}
		}
	}
	return text;
}

std::string effect_list_json()
{
	// The ordered type keeps keys in the order they are assigned, so the output follows the code
	// below.
	ordered_json root = ordered_json::object();
	for (const kind_list& list : kLists) {
		ordered_json kinds = ordered_json::array();
		for (int32 value = 0; value < list.count; value++) {
			const effect_catalogue_entry* entry = list.entry(value);
			const effect_description& d = *entry->description;
			ordered_json kind = ordered_json::object();
			kind["effect_type"] = value;
			kind["name"] = entry->name;
			kind["node_class"] = d.node_class;
			kind["settings"] = guard_name(d.guard);
			// Made an array explicitly: a kind without parameters then prints [] and not null.
			ordered_json parameters = ordered_json::array();
			for (int32 i = 0; i < d.count; i++) {
				const parameter_description& p = d.parameters[i];
				ordered_json parameter = ordered_json::object();
				parameter["id"] = p.id;
				parameter["name"] = p.name;
				parameter["kind"] = p.kind;
				if (p.discrete) {
					parameter["type"] = "discrete";
					parameter["default"] = p.default_value;
					ordered_json items = ordered_json::array();
					// Each inner list is a pair starting with a string, which the library turns
					// into one object with the keys value and name.
					for (int32 j = 0; j < p.item_count; j++)
						items.push_back({{"value", p.items[j].value}, {"name", p.items[j].label}});
					parameter["items"] = items;
				} else {
					parameter["type"] = "continuous";
					parameter["minimum"] = p.minimum;
					parameter["maximum"] = p.maximum;
					parameter["step"] = p.step;
					parameter["default"] = default_number(p);
				}
				parameters.push_back(parameter);
			}
			kind["parameters"] = parameters;
			kinds.push_back(kind);
		}
		root[list.title] = kinds;
	}
	// dump throws on strings that are not valid UTF-8, so names and labels in the tables must be
	// UTF-8.
	return root.dump(2) + "\n";
}

int list_effects(bool json, FILE* out)
{
	const std::string text = json ? effect_list_json() : effect_list_text();
	fputs(text.c_str(), out);
	return 0;
}
