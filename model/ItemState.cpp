/*
 * Copies an item's editable fields into a value and writes such a value back into an item. The
 * kind decides which fields travel: kinds with a file carry the in-point, volume, mute and fades,
 * the others carry the bytes of their parameters. Both directions make the same split, so a
 * captured state fits the item it came from.
 */
#include "model/ItemState.h"

#include <cstring>

#include "model/parameter_list.h"

item_state capture_item_state(const EventComposant* item)
{
	item_state state;
	state.kind = item->kind;
	state.start = item->start;
	state.duration = item->duration;
	if (item_kind_has_file(item->kind)) {
		state.source_begin = item->source_begin;
		state.volume_change = item->volume_change;
		state.mute = item->mute;
		// For other kinds the fades stay at their default 0, so stray values in the item cannot
		// make two states compare unequal.
		if (item->kind == KIND_AUDIO) {
			state.fade_in = item->fade_in;
			state.fade_out = item->fade_out;
		}
		return state;
	}
	const parameter_list* list = item->parameters;
	for (int32 i = 0; list != nullptr && i < list->CountItems(); i++) {
		const parameter_list_elem* elem = list->ItemAt(i);
		if (elem == nullptr)
			continue;
		const uint8* bytes = static_cast<const uint8*>(elem->value);
		// An element without a buffer is kept as an id with no bytes.
		state.parameters.push_back(
			{elem->id, bytes != nullptr ? std::vector<uint8>(bytes, bytes + elem->size)
										: std::vector<uint8>()});
	}
	return state;
}

namespace {

bool same_layout(const parameter_list* list, const std::vector<parameter_bytes>& values)
{
	if (list->CountItems() != int32(values.size()))
		return false;
	for (int32 i = 0; i < list->CountItems(); i++) {
		const parameter_list_elem* elem = list->ItemAt(i);
		if (elem == nullptr || elem->id != values[i].id || elem->size != values[i].bytes.size()
			|| (elem->size > 0 && elem->value == nullptr))
			return false;
	}
	return true;
}

void apply_parameters(EventComposant* item, const std::vector<parameter_bytes>& values)
{
	if (item->parameters == nullptr) {
		if (values.empty())
			return;
		item->parameters = new parameter_list;
	}
	parameter_list* list = item->parameters;
	// With ids and sizes equal in order, the bytes are overwritten in place and pointers to the
	// buffers stay valid; otherwise every element is freed and rebuilt.
	if (same_layout(list, values)) {
		for (int32 i = 0; i < list->CountItems(); i++) {
			if (!values[i].bytes.empty())
				memcpy(list->ItemAt(i)->value, values[i].bytes.data(), values[i].bytes.size());
		}
		return;
	}
	for (int32 i = 0; i < list->CountItems(); i++)
		free_parameter_list_elem(list->ItemAt(i));
	list->MakeEmpty();
	for (const parameter_bytes& value : values) {
		list->BList::AddItem(make_parameter_list_elem(
			value.id, value.bytes.data(), uint32(value.bytes.size())));
	}
}

}  // namespace

void apply_item_state(EventComposant* item, const item_state& state)
{
	// A refused kind change does not stop the rest: the times are still set, and the branch below
	// goes by the item's resulting kind.
	if (same_item_family(item->kind, state.kind))
		item->kind = state.kind;
	item->start = state.start;
	item->duration = state.duration;
	if (item_has_file(item)) {
		item->source_begin = state.source_begin;
		item->volume_change = state.volume_change;
		item->mute = state.mute;
		item->fade_in = item->kind == KIND_AUDIO ? state.fade_in : 0;
		item->fade_out = item->kind == KIND_AUDIO ? state.fade_out : 0;
	} else
		apply_parameters(item, state.parameters);
}
