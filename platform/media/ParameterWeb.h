// Parameter webs: the description of a node's parameters, in groups.
// A web belongs to its node (BControllable::SetParameterWeb); the roster
// hands out copies (BMediaRoster::GetParameterWebFor) that the caller
// deletes. BParameter::SetValue and GetValue reach the node named by the
// web, on the node's thread; they work the same on the node's web and on a copy.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/media/MediaDefs.h"

class BParameterGroup;
class BParameterWeb;

enum media_parameter_type {
	B_NULL_PARAMETER = 0,
	B_DISCRETE_PARAMETER = 1,
	B_CONTINUOUS_PARAMETER = 2,
};

// A few common kind labels; nodes may use their own strings.
extern const char* const B_GENERIC;
extern const char* const B_GAIN;
extern const char* const B_ENABLE;

class BParameter {
public:
	virtual ~BParameter();

	int32 ID() const { return fID; }
	const char* Name() const { return fName.c_str(); }
	const char* Kind() const { return fKind.c_str(); }
	media_parameter_type Type() const { return fType; }
	media_type MediaType() const { return fMediaType; }
	// B_FLOAT_TYPE for continuous, B_INT32_TYPE for discrete parameters.
	type_code ValueType() const;
	int32 CountChannels() const { return 1; }
	uint32 Flags() const { return fFlags; }
	void SetFlags(uint32 flags) { fFlags = flags; }
	BParameterGroup* Group() const { return fGroup; }
	BParameterWeb* Web() const;

	// Asks the node for the value (its GetParameterValue, on its thread;
	// bounded wait). `ioSize`: the buffer's size in, the value's size out.
	status_t GetValue(void* buffer, size_t* ioSize, bigtime_t* outWhen);
	// Hands the value to the node (its SetParameterValue, on its thread).
	// Returns once it is queued; B_MEDIA_BAD_NODE when the web has no live node.
	status_t SetValue(const void* buffer, size_t size, bigtime_t when);

protected:
	BParameter(int32 id, media_parameter_type type, media_type mediaType, const char* name,
		const char* kind, BParameterGroup* group);
	virtual BParameter* CloneInto(BParameterGroup* group) const = 0;

private:
	friend class BParameterGroup;
	int32 fID;
	media_parameter_type fType;
	media_type fMediaType;
	std::string fName;
	std::string fKind;
	uint32 fFlags;
	BParameterGroup* fGroup;
};

class BContinuousParameter : public BParameter {
public:
	float MinValue() const { return fMin; }
	float MaxValue() const { return fMax; }
	float ValueStep() const { return fStep; }
	const char* Unit() const { return fUnit.c_str(); }

private:
	friend class BParameterGroup;
	BContinuousParameter(int32 id, media_type mediaType, const char* name, const char* kind,
		const char* unit, float min, float max, float step, BParameterGroup* group);
	BParameter* CloneInto(BParameterGroup* group) const override;

	std::string fUnit;
	float fMin;
	float fMax;
	float fStep;
};

class BDiscreteParameter : public BParameter {
public:
	int32 CountItems() const { return int32(fItems.size()); }
	const char* ItemNameAt(int32 index) const;  // null past the end
	int32 ItemValueAt(int32 index) const;       // 0 past the end
	status_t AddItem(int32 value, const char* name);
	void MakeEmpty() { fItems.clear(); }

private:
	friend class BParameterGroup;
	BDiscreteParameter(int32 id, media_type mediaType, const char* name, const char* kind,
		BParameterGroup* group);
	BParameter* CloneInto(BParameterGroup* group) const override;

	std::vector<std::pair<int32, std::string>> fItems;
};

class BNullParameter : public BParameter {
private:
	friend class BParameterGroup;
	BNullParameter(int32 id, media_type mediaType, const char* name, const char* kind,
		BParameterGroup* group);
	BParameter* CloneInto(BParameterGroup* group) const override;
};

class BParameterGroup {
public:
	~BParameterGroup();

	const char* Name() const { return fName.c_str(); }
	BParameterWeb* Web() const { return fWeb; }

	BParameterGroup* MakeGroup(const char* name);
	int32 CountGroups() const { return int32(fGroups.size()); }
	BParameterGroup* GroupAt(int32 index) const;  // null past the end

	BContinuousParameter* MakeContinuousParameter(int32 id, media_type mediaType,
		const char* name, const char* kind, const char* unit, float minimum, float maximum,
		float step);
	BDiscreteParameter* MakeDiscreteParameter(int32 id, media_type mediaType, const char* name,
		const char* kind);
	BNullParameter* MakeNullParameter(int32 id, media_type mediaType, const char* name,
		const char* kind);
	int32 CountParameters() const { return int32(fParameters.size()); }
	BParameter* ParameterAt(int32 index) const;  // null past the end

	BParameterGroup(const BParameterGroup&) = delete;
	BParameterGroup& operator=(const BParameterGroup&) = delete;

private:
	friend class BParameterWeb;
	BParameterGroup(BParameterWeb* web, const char* name);
	void CloneInto(BParameterGroup* target) const;

	BParameterWeb* fWeb;
	std::string fName;
	std::vector<BParameterGroup*> fGroups;
	std::vector<BParameter*> fParameters;
};

class BParameterWeb {
public:
	BParameterWeb();
	~BParameterWeb();

	BParameterWeb(const BParameterWeb&) = delete;
	BParameterWeb& operator=(const BParameterWeb&) = delete;

	media_node Node() const { return fNode; }
	void SetNode(const media_node& node) { fNode = node; }

	BParameterGroup* MakeGroup(const char* name);
	int32 CountGroups() const { return int32(fGroups.size()); }
	BParameterGroup* GroupAt(int32 index) const;  // null past the end

	// Every parameter of the web, depth first in group order.
	int32 CountParameters() const;
	BParameter* ParameterAt(int32 index) const;

	// A deep copy naming the same node.
	BParameterWeb* Clone() const;

private:
	media_node fNode;
	std::vector<BParameterGroup*> fGroups;
};
