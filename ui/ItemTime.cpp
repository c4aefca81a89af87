/*
 * Turns typed text into microseconds or a volume percent, formats microseconds as text, and fits a
 * clip's length to its file. parse_item_time reads a sign and a whole number, then hands the rest
 * to read_clock when a colon follows, or to read_with_unit when other text does. Both work on the
 * magnitude alone, and the sign goes on last. read_digits and read_fraction move the caller's
 * pointer, so each step starts where the one before it stopped.
 */
#include "ui/ItemTime.h"

#include "model/EventComposant.h"

#include <algorithm>

#include <cctype>
#include <cstring>

namespace {
constexpr int64 kSecond = 1000000;

bool is_blank(char c)
{
	// isspace is undefined for negative values other than EOF, and the bytes of the micro sign are
	// negative where char is signed.
	return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool is_digit(char c)
{
	return c >= '0' && c <= '9';
}

// Reads digits into `value`; false on overflow. `count` gets their number.
bool read_digits(const char*& p, int64* value, int* count)
{
	*value = 0;
	*count = 0;
	for (; is_digit(*p); p++, (*count)++) {
		if (__builtin_mul_overflow(*value, int64(10), value)
			|| __builtin_add_overflow(*value, int64(*p - '0'), value))
			return false;
	}
	return true;
}

// The digits of a fraction as a count of 1/`scale` (further digits dropped).
int64 read_fraction(const char*& p, int64 scale)
{
	int64 value = 0;
	// The first digit is worth a tenth of the scale: with scale 1000, "25" gives 2 * 100 + 5 * 10
	// = 250. Once unit has fallen to 0, further digits add nothing but are still passed over.
	for (int64 unit = scale / 10; is_digit(*p); p++, unit /= 10)
		value += (*p - '0') * unit;
	return value;
}

bool only_blanks(const char* p)
{
	while (is_blank(*p))
		p++;
	return *p == '\0';
}

// whole * perUnit + fraction, false on overflow.
bool combine(int64 whole, int64 perUnit, int64 fraction, int64* out)
{
	return !__builtin_mul_overflow(whole, perUnit, out) && !__builtin_add_overflow(*out, fraction, out);
}

enum class unit_form { none, read, too_large };

// "[.frac] unit" after a whole number.
unit_form read_with_unit(const char* p, int64 whole, int64* out)
{
	const char* fractionStart = nullptr;
	if (*p == '.') {
		fractionStart = ++p;
		while (is_digit(*p))
			p++;
	}
	while (is_blank(*p))
		p++;
	struct Unit {
		const char* name;
		int64 perUnit;
	};
	static const Unit units[] = {{"ms", 1000}, {"us", 1}, {"\xc2\xb5s", 1}, {"s", kSecond}};
	for (const Unit& unit : units) {
		size_t length = strlen(unit.name);
		// The unit has to end the text: "5 sec" matches none, and parse_item_time then keeps the
		// whole number 5.
		if (strncmp(p, unit.name, length) != 0 || !only_blanks(p + length))
			continue;
		const char* f = fractionStart;
		int64 fraction = f != nullptr ? read_fraction(f, unit.perUnit) : 0;
		return combine(whole, unit.perUnit, fraction, out) ? unit_form::read : unit_form::too_large;
	}
	return unit_form::none;
}

// ":SS[:SS][.frac]" after the first field of a clock.
bool read_clock(const char* p, int64 first, int64* out)
{
	int64 total = first;
	int fields = 1;
	while (*p == ':') {
		p++;
		int64 field;
		int count;
		// fields starts at 1 for the number already read, so a third colon is refused. That first
		// number has no upper limit: "75:00" is 4500 seconds.
		if (!read_digits(p, &field, &count) || count < 1 || count > 2 || field >= 60 || ++fields > 3)
			return false;
		// Each field moves the earlier ones up by 60: "1:00:02" gives 1, then 60, then 3602
		// seconds.
		if (__builtin_mul_overflow(total, int64(60), &total) || __builtin_add_overflow(total, field, &total))
			return false;
	}
	int64 fraction = 0;
	if (*p == '.') {
		p++;
		fraction = read_fraction(p, kSecond);
	}
	return only_blanks(p) && combine(total, kSecond, fraction, out);
}
}  // namespace

bool parse_item_time(const char* text, bigtime_t* outTime)
{
	if (text == nullptr)
		return false;
	const char* p = text;
	while (is_blank(*p))
		p++;
	bool negative = false;
	if (*p == '+' || *p == '-')
		negative = *p++ == '-';
	int64 whole;
	int count;
	if (!read_digits(p, &whole, &count) || count == 0)
		return false;
	// This never goes below 0, so negating it at the end cannot overflow.
	int64 magnitude = whole;
	if (*p == ':') {
		if (!read_clock(p, whole, &magnitude))
			return false;
	} else if (!only_blanks(p)) {
		// A number with a unit, or else the leading whole number.
		int64 withUnit;
		unit_form form = read_with_unit(p, whole, &withUnit);
		if (form == unit_form::too_large)
			return false;
		if (form == unit_form::read)
			magnitude = withUnit;
	}
	*outTime = negative ? -magnitude : magnitude;
	return true;
}

std::string format_item_time(bigtime_t time)
{
	return std::to_string(time);
}

std::string format_minutes_seconds(bigtime_t time)
{
	// Negating as unsigned also works for the lowest 64-bit value, whose positive counterpart
	// bigtime_t cannot hold.
	uint64 magnitude = time < 0 ? uint64(0) - uint64(time) : uint64(time);
	uint64 minutes = magnitude / (60 * kSecond);
	uint64 rest = magnitude % (60 * kSecond);
	char text[64];
	snprintf(text, sizeof(text), "%s%llu:%02llu", time < 0 ? "-" : "",
		(unsigned long long)minutes, (unsigned long long)(rest / kSecond));
	std::string shown = text;
	uint64 fraction = rest % kSecond;
	if (fraction != 0) {
		snprintf(text, sizeof(text), ".%06llu", (unsigned long long)fraction);
		std::string digits = text;
		// For 62500000 the fraction ".500000" is cut to ".5", giving "1:02.5". The fraction is not
		// 0 here, so the loop stops at a digit before it reaches the point.
		while (digits.back() == '0')
			digits.pop_back();
		shown += digits;
	}
	return shown;
}

bool clip_length_after_begin(bigtime_t begin, bigtime_t length, bigtime_t fileLength,
	bigtime_t* outLength)
{
	if (fileLength <= 0) {
		*outLength = length;
		return true;
	}
	// For example, an in-point 8 s into a 10 s file cuts a length of 5 s to 2 s.
	if (begin >= fileLength)
		return false;
	*outLength = std::min(length, fileLength - begin);
	return true;
}

bool clip_length_fits(bigtime_t begin, bigtime_t length, bigtime_t fileLength)
{
	return fileLength <= 0 || begin + length <= fileLength;
}

bool parse_volume(const std::string& text, int32* percent)
{
	size_t at = 0;
	while (at < text.size() && text[at] == ' ')
		at++;
	int64 value = 0;
	size_t digits = 0;
	// Four digits at most keep value from overflowing. A fifth stays unread, so the end-of-text
	// test below refuses it.
	while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 4) {
		value = value * 10 + (text[at++] - '0');
		digits++;
	}
	while (at < text.size() && text[at] == ' ')
		at++;
	if (at < text.size() && text[at] == '%')
		at++;
	while (at < text.size() && text[at] == ' ')
		at++;
	if (digits == 0 || at != text.size() || value > kMaxVolume)
		return false;
	*percent = int32(value);
	return true;
}
