/*
 * Converts between the 4-byte values callers pass and the 32-bit integers a node stores. Setting
 * and reading both look the id up in the table and then follow its description: discrete values
 * are copied bit for bit, while continuous ones are floats outside and integers inside, losing
 * their fraction on the way in. A store writes straight through the member pointer into the node.
 */
#include "effects/common/EffectParameters.h"

#include <cmath>
#include <cstring>


const effect_parameter* find_effect_parameter(const effect_parameter* table, size_t count, int32 id)
{
	for (size_t i = 0; i < count; i++) {
		if (table[i].description->id == id)
			return &table[i];
	}
	return nullptr;
}

int32 truncate_parameter_value(float value, bool is_signed)
{
	if (std::isnan(value))
		return 0;
	// A double holds both 32-bit limits exactly, where a float would round INT32_MAX up. The
	// limits are tested before the cast because converting an out-of-range number is undefined.
	// For example, -3.7 gives -3 signed and 0 unsigned.
	const double truncated = std::trunc(double(value));
	if (is_signed) {
		if (truncated <= double(INT32_MIN))
			return INT32_MIN;
		if (truncated >= double(INT32_MAX))
			return INT32_MAX;
		return int32(truncated);
	}
	if (truncated <= 0.0)
		return 0;
	if (truncated >= double(UINT32_MAX))
		return int32(UINT32_MAX);
	// The unsigned bits travel in an int32: 3000000000 is returned as -1294967296, and
	// read_parameter_value casts it back.
	return int32(uint32(truncated));
}

bool store_parameter_value(const effect_parameter* table, size_t count, int32 id,
	const void* value, int32* stored)
{
	const effect_parameter* parameter = find_effect_parameter(table, count, id);
	if (parameter == nullptr || value == nullptr)
		return false;
	int32 bits;
	if (parameter->description->discrete) {
		memcpy(&bits, value, sizeof(bits));
	} else {
		float number;
		memcpy(&number, value, sizeof(number));
		bits = truncate_parameter_value(number, parameter->description->sign == SIGNED_VALUE);
	}
	memcpy(parameter->member, &bits, sizeof(bits));
	if (stored != nullptr)
		*stored = bits;
	return true;
}

status_t read_parameter_value(const effect_parameter* table, size_t count, int32 id,
	void* value, size_t* size)
{
	const effect_parameter* parameter = find_effect_parameter(table, count, id);
	if (parameter == nullptr)
		return B_BAD_VALUE;
	// Every value is 4 bytes: a smaller buffer is refused, not overrun.
	if (value != nullptr && (size == nullptr || *size < 4))
		return B_BAD_VALUE;
	int32 bits;
	memcpy(&bits, parameter->member, sizeof(bits));
	// With a null `value` the call just checks the id and reports the size.
	if (value != nullptr) {
		if (parameter->description->discrete) {
			memcpy(value, &bits, sizeof(bits));
		} else {
			const float number = parameter->description->sign == SIGNED_VALUE ? float(bits)
				: float(uint32(bits));
			memcpy(value, &number, sizeof(number));
		}
	}
	if (size != nullptr)
		*size = 4;
	return B_OK;
}
