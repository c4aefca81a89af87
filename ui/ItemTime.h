// The times typed into and shown by the inspector. Times are whole
// microseconds; a time may also be typed with a unit.
#pragma once

#include <string>

#include "platform/support/SupportDefs.h"

// Reads a typed time, blanks around it and a sign allowed:
//   "2500000"            whole microseconds
//   "2.5s", "250ms", "40us", "40µs"   a number with a unit
//   "1:02.5", "1:00:02"  minutes:seconds or hours:minutes:seconds (two-digit
//                        fields below 60 after the first)
// Text that starts with a whole number and goes on with anything else stands
// for that number of microseconds. False for text without a number at its
// start, a clock whose fields are wrong, or a time that does not fit.
bool parse_item_time(const char* text, bigtime_t* outTime);

// A clip of a file `fileLength` long (0: not known) given the in-point
// `begin`: its length, cut to what the file has after the in-point. False
// (the in-point refused) when the file ends at or before it.
bool clip_length_after_begin(bigtime_t begin, bigtime_t length, bigtime_t fileLength,
	bigtime_t* outLength);
// Does a clip of that file, from `begin`, have `length` to play? (0: not known.)
bool clip_length_fits(bigtime_t begin, bigtime_t length, bigtime_t fileLength);

// As the fields show a time: the whole microseconds, "2500000".
std::string format_item_time(bigtime_t time);
// As minutes and seconds, "1:02.5", "-0:00.000001", "75:00".
std::string format_minutes_seconds(bigtime_t time);

// A clip's volume as the inspector takes it: a whole percent from 0 to 200,
// "%" and spaces allowed around it.
bool parse_volume(const std::string& text, int32* percent);
