/*
 * Turns typed picture sizes and frame rates into checked numbers, and rates back into text. The
 * parsers build on parse_count, whose nine-digit limit keeps the later int64 products from
 * overflowing, and they write their results only once the whole text has passed. Rates are
 * compared as fractions, so no rounding decides the range.
 */
#include "model/OutputFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>

namespace {

// A whole number of at most nine digits, the whole of `text`.
bool parse_count(const std::string& text, int64* value)
{
	if (text.empty() || text.size() > 9)
		return false;
	int64 result = 0;
	for (char c : text) {
		if (c < '0' || c > '9')
			return false;
		result = result * 10 + (c - '0');
	}
	*value = result;
	return true;
}

bool rate_in_range(int64 num, int64 den)
{
	return num > 0 && den > 0 && num >= int64(kMinOutputRate) * den
		&& num <= int64(kMaxOutputRate) * den;
}

}  // namespace

bool
parse_frame_rate(const std::string& text, frame_rate* rate)
{
	int64 num = 0, den = 1;
	size_t slash = text.find('/');
	size_t point = text.find('.');
	if (slash != std::string::npos) {
		if (!parse_count(text.substr(0, slash), &num) || !parse_count(text.substr(slash + 1), &den))
			return false;
	} else if (point != std::string::npos) {
		int64 whole = 0, part = 0;
		std::string fraction = text.substr(point + 1);
		if (!parse_count(text.substr(0, point), &whole) || fraction.size() > 6
			|| !parse_count(fraction, &part))
			return false;
		int64 scale = 1;
		for (size_t i = 0; i < fraction.size(); i++)
			scale *= 10;
		num = whole * scale + part;
		// "29.97" gives whole 29, part 97 and scale 100, so 29 * 100 + 97 = 2997 over 100.
		den = scale;
	} else if (!parse_count(text, &num)) {
		return false;
	}
	if (!rate_in_range(num, den))
		return false;
	int64 common = std::gcd(num, den);
	rate->num = int32(num / common);
	rate->den = int32(den / common);
	return true;
}

std::string
frame_rate_text(const frame_rate& rate)
{
	if (rate.den == 1)
		return std::to_string(rate.num);
	// True when three decimals hold the rate exactly: 2997/100 leaves no remainder and becomes
	// "29.97", while 30000/1001 leaves 30 and stays a fraction.
	if (int64(rate.num) * 1000 % rate.den == 0)
		return frame_rate_label(rate);
	return std::to_string(rate.num) + "/" + std::to_string(rate.den);
}

std::string
frame_rate_label(const frame_rate& rate)
{
	if (rate.num % rate.den == 0)
		return std::to_string(rate.num / rate.den);
	char text[32];
	snprintf(text, sizeof(text), "%.3f", rate.PerSecond());
	std::string label = text;
	while (label.back() == '0')
		label.pop_back();
	return label;
}

bool
parse_picture_size(const std::string& text, int32* width, int32* height)
{
	size_t cut = text.find_first_of("xX");
	size_t skip = 1;
	const std::string times = "\xc3\x97";  // ×
	// The sign is two bytes in UTF-8, so the height starts two bytes after the cut instead of one.
	if (cut == std::string::npos && (cut = text.find(times)) != std::string::npos)
		skip = times.size();
	if (cut == std::string::npos)
		return false;
	int64 w = 0, h = 0;
	if (!parse_count(text.substr(0, cut), &w) || !parse_count(text.substr(cut + skip), &h)
		|| w < 1 || h < 1 || w > kMaxOutputSide || h > kMaxOutputSide)
		return false;
	*width = int32(w);
	*height = int32(h);
	return true;
}
