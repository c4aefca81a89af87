// Filters that change every pixel by a function of that pixel alone.
#pragma once

#include <random>

#include "effects/filters/FilterNode.h"

class ColorFilter : public FilterNode {
public:
	explicit ColorFilter(BMediaAddOn* addOn);
	~ColorFilter() override;
	void SetParameterValue(int32 id, bigtime_t when, const void* value, size_t size) override;

protected:
	void filterPicture(const filter_frame& frame) override;
	int32 mask;
};

// Gray and Negatif have no parameters: every read succeeds without writing
// anything and every setting is ignored.
class GrayFilter : public FilterNode {
public:
	explicit GrayFilter(BMediaAddOn* addOn);
	~GrayFilter() override;
	status_t GetParameterValue(int32 id, bigtime_t* lastChange, void* value, size_t* ioSize) override;
	void SetParameterValue(int32 id, bigtime_t when, const void* value, size_t size) override;

protected:
	void filterPicture(const filter_frame& frame) override;
};

class InvertFilter : public FilterNode {
public:
	explicit InvertFilter(BMediaAddOn* addOn);
	~InvertFilter() override;
	status_t GetParameterValue(int32 id, bigtime_t* lastChange, void* value, size_t* ioSize) override;
	void SetParameterValue(int32 id, bigtime_t when, const void* value, size_t size) override;

protected:
	void filterPicture(const filter_frame& frame) override;
};

class RGBIntensityFilter : public FilterNode {
public:
	explicit RGBIntensityFilter(BMediaAddOn* addOn);
	~RGBIntensityFilter() override;
	// The plain way; a randomize switch also announces its colour's value.
	void SetParameterValue(int32 id, bigtime_t when, const void* value, size_t size) override;

protected:
	void filterPicture(const filter_frame& frame) override;
	int32 red;
	int32 green;
	int32 blue;
	int32 randomize_red;
	int32 randomize_green;
	int32 randomize_blue;
	std::minstd_rand random;  // never seeded: any sequence will do
};

class ContrastBrightnessFilter : public FilterNode {
public:
	explicit ContrastBrightnessFilter(BMediaAddOn* addOn);
	~ContrastBrightnessFilter() override;

protected:
	void filterPicture(const filter_frame& frame) override;
	int32 contrast;
	int32 brightness;
};

class LevelsFilter : public FilterNode {
public:
	explicit LevelsFilter(BMediaAddOn* addOn);
	~LevelsFilter() override;
	void SetParameterValue(int32 id, bigtime_t when, const void* value, size_t size) override;

protected:
	void filterPicture(const filter_frame& frame) override;
	uint32 level;
};

class MixFilter : public FilterNode {
public:
	explicit MixFilter(BMediaAddOn* addOn);
	~MixFilter() override;
	void SetParameterValue(int32 id, bigtime_t when, const void* value, size_t size) override;

protected:
	void filterPicture(const filter_frame& frame) override;
	int32 mix;
};
