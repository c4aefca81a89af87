// Media types, formats and the handles that name nodes, sources and destinations.
#pragma once

#include <cstring>

#include "platform/kernel/OS.h"
#include "platform/support/GraphicsDefs.h"
#include "platform/support/SupportDefs.h"

typedef int32 media_node_id;
typedef int32 media_buffer_id;
typedef int32 port_id;
typedef int32 area_id;

constexpr size_t B_MEDIA_NAME_LENGTH = 64;

enum media_type : int32 {
	B_MEDIA_NO_TYPE = -1,  // also the wildcard type
	B_MEDIA_UNKNOWN_TYPE = 0,
	B_MEDIA_RAW_AUDIO = 1,
	B_MEDIA_RAW_VIDEO,
	B_MEDIA_VBL,
	B_MEDIA_TIMECODE,
	B_MEDIA_MIDI,
	B_MEDIA_TEXT,
	B_MEDIA_HTML,
	B_MEDIA_MULTISTREAM,
	B_MEDIA_PARAMETERS,
	B_MEDIA_ENCODED_AUDIO,
	B_MEDIA_ENCODED_VIDEO,
};

// Node kinds (media_node::kind bits).
enum node_kind : uint32 {
	B_BUFFER_PRODUCER = 0x1,
	B_BUFFER_CONSUMER = 0x2,
	B_TIME_SOURCE = 0x4,
	B_CONTROLLABLE = 0x8,
	B_FILE_INTERFACE = 0x10,
	B_ENTITY_INTERFACE = 0x20,
	B_PHYSICAL_INPUT = 0x10000,
	B_PHYSICAL_OUTPUT = 0x20000,
	B_SYSTEM_MIXER = 0x40000,
};

// Data status codes sent with SendDataStatus.
enum {
	B_DATA_AVAILABLE = 2,
	B_DATA_NOT_AVAILABLE = 3,
	B_PRODUCER_STOPPED = 4,
};

// Video orientations.
enum {
	B_VIDEO_TOP_LEFT_RIGHT = 1,
	B_VIDEO_BOTTOM_LEFT_RIGHT = 2,
};

struct media_video_display_info {
	color_space format;
	uint32 line_width;
	uint32 line_count;
	uint32 bytes_per_row;
	uint32 pixel_offset;
	uint32 line_offset;
	uint32 flags;
	uint32 _reserved[3];

	static const media_video_display_info wildcard;  // every field 0
};

struct media_raw_video_format {
	float field_rate;
	uint32 interlace;
	uint32 first_active;
	uint32 last_active;
	uint32 orientation;
	uint16 pixel_width_aspect;
	uint16 pixel_height_aspect;
	media_video_display_info display;

	static const media_raw_video_format wildcard;  // every field 0
};

struct media_encoded_video_format {
	enum video_encoding : uint32 {
		B_ANY = 0,
	};
	media_raw_video_format output;
	float avg_bit_rate;
	float max_bit_rate;
	video_encoding encoding;
	size_t frame_size;
	int16 forward_history;
	int16 backward_history;
	uint32 _reserved[3];

	static const media_encoded_video_format wildcard;
};

struct media_raw_audio_format {
	enum { B_AUDIO_FLOAT = 0x24, B_AUDIO_INT = 0x4, B_AUDIO_SHORT = 0x2, B_AUDIO_UCHAR = 0x11, B_AUDIO_CHAR = 0x1 };
	float frame_rate;
	uint32 channel_count;
	uint32 format;
	uint32 byte_order;
	size_t buffer_size;

	static const media_raw_audio_format wildcard;
};

struct media_encoded_audio_format {
	enum audio_encoding : uint32 { B_ANY = 0 };
	media_raw_audio_format output;
	float bit_rate;
	size_t frame_size;
	audio_encoding encoding;

	static const media_encoded_audio_format wildcard;
};

struct media_format {
	media_type type;
	type_code user_data_type;
	uchar user_data[48];
	uint32 require_flags;
	uint32 deny_flags;
	union {
		media_raw_audio_format raw_audio;
		media_raw_video_format raw_video;
		media_encoded_audio_format encoded_audio;
		media_encoded_video_format encoded_video;
		char _reserved_[96];
	} u;

	media_format();  // B_MEDIA_NO_TYPE, every block zero (the wildcards)

	bool IsVideo() const { return type == B_MEDIA_RAW_VIDEO || type == B_MEDIA_ENCODED_VIDEO; }
	bool IsAudio() const { return type == B_MEDIA_RAW_AUDIO || type == B_MEDIA_ENCODED_AUDIO; }
	uint32 Width() const;
	uint32 Height() const;
	void Clear();

	// True when the two formats can describe the same stream (see
	// format_is_compatible).
	bool Matches(const media_format* other) const;
	// Fills every wildcard field of this format from `other`.
	void SpecializeTo(const media_format* other);
};

bool operator==(const media_raw_video_format& a, const media_raw_video_format& b);
bool operator==(const media_video_display_info& a, const media_video_display_info& b);
bool operator==(const media_format& a, const media_format& b);

// The raw-video format of one whole B_RGB32 frame of width x height: every
// field set, progressive, square pixels, rows of exactly 4 * width bytes.
media_format raw_rgb32_format(uint32 width, uint32 height, float field_rate);

// True when the types agree (or either is B_MEDIA_NO_TYPE) and every field
// that is set (not a wildcard, that is not 0) in both formats is equal.
bool format_is_compatible(const media_format& a, const media_format& b);

// A one-line text form of a format, written into `buf` (at most `size` bytes,
// always NUL-terminated). Returns false when the format is not understood.
bool string_for_format(const media_format& format, char* buf, size_t size);

struct media_source {
	port_id port;
	int32 id;
	media_source() : port(-1), id(-1) {}
	media_source(port_id p, int32 i) : port(p), id(i) {}
	static const media_source null;
};

struct media_destination {
	port_id port;
	int32 id;
	media_destination() : port(-1), id(-1) {}
	media_destination(port_id p, int32 i) : port(p), id(i) {}
	static const media_destination null;
};

bool operator==(const media_source& a, const media_source& b);
bool operator!=(const media_source& a, const media_source& b);
bool operator==(const media_destination& a, const media_destination& b);
bool operator!=(const media_destination& a, const media_destination& b);

struct media_node {
	media_node_id node;
	port_id port;
	uint32 kind;
	media_node() : node(-1), port(-1), kind(0) {}
	static const media_node null;
};

bool operator==(const media_node& a, const media_node& b);
bool operator!=(const media_node& a, const media_node& b);

struct media_input {
	media_node node;
	media_source source;
	media_destination destination;
	media_format format;
	char name[B_MEDIA_NAME_LENGTH];
	media_input() { name[0] = '\0'; }
};

struct media_output {
	media_node node;
	media_source source;
	media_destination destination;
	media_format format;
	char name[B_MEDIA_NAME_LENGTH];
	media_output() { name[0] = '\0'; }
};

struct live_node_info {
	media_node node;
	char name[B_MEDIA_NAME_LENGTH];
};

// The header of every buffer.
struct media_header {
	media_type type;
	media_buffer_id buffer;
	int32 destination;  // id of the destination the buffer is sent to
	media_node_id time_source;
	uint32 _deprecated_;
	uint32 size_used;
	bigtime_t start_time;
	area_id owner_area;
	uint32 flags;
	union {
		struct {
			float field_gamma;
			uint32 field_sequence;
			uint16 field_number;
			uint16 pulldown_number;
			uint16 first_active_line;
			uint16 line_count;
		} raw_video;
		struct {
			uint32 field_flags;  // key-frame flags of an encoded frame
			int16 forward_history;
			int16 backward_history;
			uint16 unused[2];
			float field_gamma;
			uint32 field_sequence;
			uint16 field_number;
			uint16 pulldown_number;
			uint16 first_active_line;
			uint16 line_count;
		} encoded_video;
		char _reserved_[64];
	} u;
	off_t file_pos;      // where the data came from in its file, or 0
	size_t orig_size;    // unencoded size, or 0
	uint32 data_offset;  // offset of the data in the buffer, 0 here
};

enum media_seek_type {
	B_MEDIA_SEEK_CLOSEST_FORWARD = 1,
	B_MEDIA_SEEK_CLOSEST_BACKWARD = 2,
	B_MEDIA_SEEK_DIRECTION_MASK = 3,
};

// An opaque position marker a producer can hand out for a time.
struct media_seek_tag {
	char data[16];
};

// Notices that the roster sends to watchers (BMediaRoster::StartWatching).
// The fields each one carries are listed in MediaRoster.h.
enum {
	B_MEDIA_WILDCARD = 'TRAW',              // every notice (for StartWatching)
	B_MEDIA_NODE_CREATED = 'TRIA',
	B_MEDIA_NODE_DELETED = 'TRIB',
	B_MEDIA_CONNECTION_MADE = 'TRIC',
	B_MEDIA_CONNECTION_BROKEN = 'TRID',
	B_MEDIA_BUFFER_CREATED = 'TRIE',
	B_MEDIA_BUFFER_DELETED = 'TRIF',
	B_MEDIA_TRANSPORT_STATE = 'TRIG',
	B_MEDIA_PARAMETER_CHANGED = 'TRIH',
	B_MEDIA_FORMAT_CHANGED = 'TRII',
	B_MEDIA_WEB_CHANGED = 'TRIJ',
	B_MEDIA_DEFAULT_CHANGED = 'TRIK',
	B_MEDIA_NEW_PARAMETER_VALUE = 'TRIL',
	B_MEDIA_NODE_STOPPED = 'TRIM',
	B_MEDIA_FLAVORS_CHANGED = 'TRIN',
};

// What a completed asynchronous request was (BMediaNode::RequestCompleted).
struct media_request_info {
	enum what_code {
		B_SET_VIDEO_CLIPPING_FOR = 1,
		B_REQUEST_FORMAT_CHANGE,
		B_SET_OUTPUT_ENABLED,
		B_SET_OUTPUT_BUFFERS_FOR,
		B_FORMAT_CHANGED = 4097,
	};
	what_code what;
	int32 change_tag;
	status_t status;
	void* cookie;
	void* user_data;
	media_source source;
	media_destination destination;
	media_format format;
};
