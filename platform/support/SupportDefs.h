// Basic integer types, status and time types shared by the whole program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;
typedef unsigned char uchar;

typedef int32 status_t;
typedef int64 bigtime_t;
typedef uint32 type_code;

#include "platform/support/Errors.h"

// The largest and smallest time values; a timeout of B_INFINITE_TIMEOUT never ends.
constexpr bigtime_t B_INFINITE_TIMEOUT = INT64_MAX;
