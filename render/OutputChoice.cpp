/*
 * Looks an effect's parameter up in the filter or transition catalogue to tell whether it is
 * discrete; another kind, or an entry, description or id not found, gives false.
 */
#include "render/OutputChoice.h"

#include "effects/common/EffectDescription.h"
#include "model/EffectCatalogue.h"
#include "model/EventComposant.h"

bool
effect_parameter_is_discrete(int32 kind, int32 effectType, int32 id)
{
	const effect_catalogue_entry* entry = kind == KIND_FILTER ? filter_entry(effectType)
		: kind == KIND_TRANSITION ? transition_entry(effectType) : nullptr;
	if (entry == nullptr || entry->description == nullptr)
		return false;
	const parameter_description* parameter = entry->description->Find(id);
	return parameter != nullptr && parameter->discrete;
}
