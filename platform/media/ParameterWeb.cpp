/*
 * Builds a tree of web, groups and parameters, and carries value reads and writes from a parameter
 * to its node. Each container deletes its children, so the pointers that the Make calls return are
 * borrowed. A parameter keeps no node of its own: GetValue and SetValue go through its group to
 * the web, take the node named there and pass the request to the roster with the parameter's ID.
 * Cloning walks the same tree and gives each copied parameter its new group, which makes it
 * resolve to the copied web.
 */
#include "platform/media/ParameterWeb.h"

#include "platform/app/AppDefs.h"
#include "platform/media/MediaRoster.h"

const char* const B_GENERIC = "";
const char* const B_GAIN = "be:gain";
const char* const B_ENABLE = "be:enable";

// --- BParameter

BParameter::BParameter(int32 id, media_parameter_type type, media_type mediaType,
	const char* name, const char* kind, BParameterGroup* group)
	: fID(id), fType(type), fMediaType(mediaType), fName(name != nullptr ? name : ""),
	  fKind(kind != nullptr ? kind : ""), fFlags(0), fGroup(group)
{
}

BParameter::~BParameter() = default;

// The type also decides how strict the size checks are: 0, the result for a null parameter, makes
// GetValue and SetValue skip their 4-byte minimum.
type_code BParameter::ValueType() const
{
	switch (fType) {
		case B_CONTINUOUS_PARAMETER: return B_FLOAT_TYPE;
		case B_DISCRETE_PARAMETER: return B_INT32_TYPE;
		default: return 0;
	}
}

// Looked up through the group on each call rather than stored. A parameter without a group gets
// null, which GetValue and SetValue turn into B_MEDIA_BAD_NODE.
BParameterWeb* BParameter::Web() const
{
	return fGroup != nullptr ? fGroup->Web() : nullptr;
}

status_t BParameter::GetValue(void* buffer, size_t* ioSize, bigtime_t* outWhen)
{
	if (buffer == nullptr || ioSize == nullptr)
		return B_BAD_VALUE;
	// Numbers travel as 4 bytes: a smaller buffer cannot take one.
	if (ValueType() != 0 && *ioSize < 4)
		return B_BAD_VALUE;
	BParameterWeb* web = Web();
	if (web == nullptr)
		return B_MEDIA_BAD_NODE;
	return BMediaRoster::Roster()->GetParameterValue(web->Node(), fID, outWhen, buffer, ioSize);
}

status_t BParameter::SetValue(const void* buffer, size_t size, bigtime_t when)
{
	if (buffer == nullptr && size > 0)
		return B_BAD_VALUE;
	// A null buffer with size 0 passes the check above, but for a continuous or discrete parameter
	// it stops here, as 0 is less than 4. A null parameter may send an empty value.
	if (ValueType() != 0 && size < 4)
		return B_BAD_VALUE;
	BParameterWeb* web = Web();
	if (web == nullptr)
		return B_MEDIA_BAD_NODE;
	return BMediaRoster::Roster()->SetParameterValue(web->Node(), fID, when, buffer, size);
}

// --- BContinuousParameter

BContinuousParameter::BContinuousParameter(int32 id, media_type mediaType, const char* name,
	const char* kind, const char* unit, float min, float max, float step, BParameterGroup* group)
	: BParameter(id, B_CONTINUOUS_PARAMETER, mediaType, name, kind, group),
	  fUnit(unit != nullptr ? unit : ""), fMin(min), fMax(max), fStep(step)
{
}

BParameter* BContinuousParameter::CloneInto(BParameterGroup* group) const
{
	auto* copy = new BContinuousParameter(ID(), MediaType(), Name(), Kind(), Unit(), fMin, fMax,
		fStep, group);
	// The constructor starts the flags at 0, so they have to be carried over separately.
	copy->SetFlags(Flags());
	return copy;
}

// --- BDiscreteParameter

BDiscreteParameter::BDiscreteParameter(int32 id, media_type mediaType, const char* name,
	const char* kind, BParameterGroup* group)
	: BParameter(id, B_DISCRETE_PARAMETER, mediaType, name, kind, group)
{
}

// The returned text belongs to the item list, so it must not be used after AddItem or MakeEmpty
// has changed that list.
const char* BDiscreteParameter::ItemNameAt(int32 index) const
{
	if (index < 0 || size_t(index) >= fItems.size())
		return nullptr;
	return fItems[index].second.c_str();
}

// An item may itself have the value 0, so this result alone does not show that the index was bad;
// ItemNameAt returns null in that case.
int32 BDiscreteParameter::ItemValueAt(int32 index) const
{
	if (index < 0 || size_t(index) >= fItems.size())
		return 0;
	return fItems[index].first;
}

// Values are not checked for duplicates: adding value 3 twice gives two items at two indexes. A
// null name is stored as an empty one.
status_t BDiscreteParameter::AddItem(int32 value, const char* name)
{
	fItems.emplace_back(value, name != nullptr ? name : "");
	return B_OK;
}

BParameter* BDiscreteParameter::CloneInto(BParameterGroup* group) const
{
	auto* copy = new BDiscreteParameter(ID(), MediaType(), Name(), Kind(), group);
	// Copies the names as well as the values, so that later changes to one parameter's items leave
	// the other's alone.
	copy->fItems = fItems;
	copy->SetFlags(Flags());
	return copy;
}

// --- BNullParameter

BNullParameter::BNullParameter(int32 id, media_type mediaType, const char* name,
	const char* kind, BParameterGroup* group)
	: BParameter(id, B_NULL_PARAMETER, mediaType, name, kind, group)
{
}

BParameter* BNullParameter::CloneInto(BParameterGroup* group) const
{
	auto* copy = new BNullParameter(ID(), MediaType(), Name(), Kind(), group);
	copy->SetFlags(Flags());
	return copy;
}

// --- BParameterGroup

BParameterGroup::BParameterGroup(BParameterWeb* web, const char* name)
	: fWeb(web), fName(name != nullptr ? name : "")
{
}

// Deleting a subgroup runs this same destructor, so the whole branch goes, along with each
// parameter pointer handed out from it.
BParameterGroup::~BParameterGroup()
{
	for (BParameter* parameter : fParameters)
		delete parameter;
	for (BParameterGroup* group : fGroups)
		delete group;
}

BParameterGroup* BParameterGroup::MakeGroup(const char* name)
{
	// Handing down the group's own web lets a group at any depth answer Web() directly, without
	// climbing through its parents.
	fGroups.push_back(new BParameterGroup(fWeb, name));
	return fGroups.back();
}

BParameterGroup* BParameterGroup::GroupAt(int32 index) const
{
	if (index < 0 || size_t(index) >= fGroups.size())
		return nullptr;
	return fGroups[index];
}

BContinuousParameter* BParameterGroup::MakeContinuousParameter(int32 id, media_type mediaType,
	const char* name, const char* kind, const char* unit, float minimum, float maximum,
	float step)
{
	// Passing this group as the parent is what later lets the parameter find its web and node.
	auto* parameter = new BContinuousParameter(id, mediaType, name, kind, unit, minimum, maximum,
		step, this);
	fParameters.push_back(parameter);
	return parameter;
}

BDiscreteParameter* BParameterGroup::MakeDiscreteParameter(int32 id, media_type mediaType,
	const char* name, const char* kind)
{
	auto* parameter = new BDiscreteParameter(id, mediaType, name, kind, this);
	fParameters.push_back(parameter);
	return parameter;
}

BNullParameter* BParameterGroup::MakeNullParameter(int32 id, media_type mediaType,
	const char* name, const char* kind)
{
	auto* parameter = new BNullParameter(id, mediaType, name, kind, this);
	fParameters.push_back(parameter);
	return parameter;
}

BParameter* BParameterGroup::ParameterAt(int32 index) const
{
	if (index < 0 || size_t(index) >= fParameters.size())
		return nullptr;
	return fParameters[index];
}

// Appends to the target without clearing it first, so the target should be a new, empty group if
// an exact copy is wanted.
void BParameterGroup::CloneInto(BParameterGroup* target) const
{
	// The virtual CloneInto keeps each parameter's concrete type, and the target becomes the
	// parent of the copy.
	for (BParameter* parameter : fParameters)
		target->fParameters.push_back(parameter->CloneInto(target));
	for (BParameterGroup* group : fGroups) {
		// The target creates the subgroup, so the copy takes the target's web and not the web of
		// the source.
		BParameterGroup* copy = target->MakeGroup(group->Name());
		group->CloneInto(copy);
	}
}

// --- BParameterWeb

BParameterWeb::BParameterWeb() = default;

BParameterWeb::~BParameterWeb()
{
	for (BParameterGroup* group : fGroups)
		delete group;
}

BParameterGroup* BParameterWeb::MakeGroup(const char* name)
{
	fGroups.push_back(new BParameterGroup(this, name));
	return fGroups.back();
}

BParameterGroup* BParameterWeb::GroupAt(int32 index) const
{
	if (index < 0 || size_t(index) >= fGroups.size())
		return nullptr;
	return fGroups[index];
}

namespace {

// Lists a group's own parameters before those of its subgroups. With p0 and p1 in a group, p2 in
// its subgroup and p3 in the next top-level group, the order is p0, p1, p2, p3. CountParameters
// and ParameterAt both rely on this walk, so their indexes agree.
void collect(const BParameterGroup* group, std::vector<BParameter*>* out)
{
	for (int32 i = 0; i < group->CountParameters(); i++)
		out->push_back(group->ParameterAt(i));
	for (int32 i = 0; i < group->CountGroups(); i++)
		collect(group->GroupAt(i), out);
}

}  // namespace

int32 BParameterWeb::CountParameters() const
{
	std::vector<BParameter*> all;
	for (const BParameterGroup* group : fGroups)
		collect(group, &all);
	return int32(all.size());
}

// Flattens the whole tree on each call, so an index is only good until a parameter is added: a new
// one in an early group shifts those after it. A loop over all indexes repeats the full walk each
// time.
BParameter* BParameterWeb::ParameterAt(int32 index) const
{
	std::vector<BParameter*> all;
	for (const BParameterGroup* group : fGroups)
		collect(group, &all);
	if (index < 0 || size_t(index) >= all.size())
		return nullptr;
	return all[index];
}

BParameterWeb* BParameterWeb::Clone() const
{
	auto* copy = new BParameterWeb;
	// With the node copied, GetValue and SetValue on the clone's parameters address the same node
	// as the source web.
	copy->fNode = fNode;
	for (const BParameterGroup* group : fGroups) {
		BParameterGroup* target = copy->MakeGroup(group->Name());
		group->CloneInto(target);
	}
	return copy;
}
