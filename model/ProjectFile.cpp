/*
 * Reads projects from JSON text and writes them back. Load checks the file and reads it whole,
 * Parse turns exceptions into status codes, and parse_project walks the document through a Reader,
 * filling the caller's list and output only once every part has passed. The Reader keeps the first
 * error with its place in the document, and its callers stop at the first failure. Format goes the
 * other way, leaving out defaults and choosing the version by content. Paths are resolved against
 * the project's folder on reading and made relative to it on writing where possible.
 */
#include "model/ProjectFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <new>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "effects/common/EffectDescription.h"
#include "model/AtomicFile.h"
#include "model/EffectCatalogue.h"
#include "model/EventComposant.h"
#include "model/EventList.h"
#include "model/EventListCopy.h"
#include "model/parameter_list.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Version 2 adds the audio track (items of kind "audio") and track mutes.
// A project without them is written as version 1, as before, so that an
// older build still opens it; one with them is version 2, which an older
// build refuses instead of dropping its sound.
constexpr int kVersion = 2;
constexpr int kFirstVersion = 1;

// Indexed by item kind in both directions: Format writes the name at the kind's index, and Item
// takes the index of the matching name as the kind. The order must therefore follow the KIND_
// values, and a new kind needs a name here and a higher kKindCount.
const char* const kKindNames[] = {"video1", "video2", "filter", "transition", "audio"};
constexpr int32 kKindCount = 5;
// The sound tracks by their names in the file (sound_track order).
const char* const kTrackNames[] = {"video1", "video2", "audio"};

// The item fields, in one place.

EventComposant*
new_item(int32 kind)
{
	EventComposant* item = new EventComposant;
	// Clears the fields that callers do not set: strings and parameters start as null, mute as
	// false and the fades as 0, which is also what absent fields in a file mean. This holds only
	// while EventComposant stays plain data.
	memset(static_cast<void*>(item), 0, sizeof(*item));
	item->kind = kind;
	return item;
}

void
set_clip_fields(EventComposant* item, const char* path, int64 begin)
{
	// The item gets its own copy, so the caller may pass the text of a temporary string.
	item->path = strdup(path);
	item->source_begin = begin;
}

// Copies the name but takes over the parameter list itself, which is freed with the item from then
// on.
void
set_effect_fields(EventComposant* item, int32 type, const char* name, parameter_list* parameters)
{
	item->effect_type = type;
	item->name = strdup(name);
	item->parameters = parameters;
}

const char* clip_path(const EventComposant* item) { return item->path ? item->path : ""; }
int64 clip_source_begin(const EventComposant* item) { return item->source_begin; }
int32 effect_type_of(const EventComposant* item) { return item->effect_type; }
const char* effect_name_of(const EventComposant* item) { return item->name; }
const parameter_list* effect_parameters_of(const EventComposant* item) { return item->parameters; }

int32
effect_kind_count(int32 kind)
{
	return kind == KIND_FILTER ? kFilterTypeCount : kTransitionTypeCount;
}

const effect_catalogue_entry*
effect_entry(int32 kind, int32 type)
{
	return kind == KIND_FILTER ? filter_entry(type) : transition_entry(type);
}

std::string
effect_display_name(int32 kind, int32 type)
{
	const effect_catalogue_entry* entry = effect_entry(kind, type);
	return entry != nullptr ? entry->name : "";
}

// The kind's own description of parameter `id`, or null.
const parameter_description*
described_parameter(int32 kind, int32 type, int32 id)
{
	// Null covers an unknown type, a kind without a description and an unknown id alike; Format
	// then judges the value by its bits.
	const effect_catalogue_entry* entry = effect_entry(kind, type);
	if (entry == nullptr || entry->description == nullptr)
		return nullptr;
	return entry->description->Find(id);
}

// Loading keeps the file's order: items are appended, not sorted in.
void
append_item(EventList* list, EventComposant* item)
{
	list->BList::AddItem(item, list->CountItems());
}

// Reading.

// Longer paths cannot name a file; refusing them keeps errors short.
constexpr size_t kMaxPathLength = PATH_MAX;

// Checks a document field by field. The field readers return true with the value stored, or with
// the caller's default untouched when an optional field is absent; otherwise they record an error
// and return false. The first error stays for the life of the object, so each parse needs a new
// Reader.
class Reader {
public:
	Reader(const char* name, const fs::path& folder) : fName(name), fFolder(folder) {}

	// Keeps the first message only, so the one made closest to the bad value survives. It returns
	// false to let callers write "return Fail(...)". For the file "a.json", the place
	// "items[2].start" and the text "missing", the error reads "a.json: items[2].start: missing".
	bool Fail(const std::string& where, const std::string& what)
	{
		if (fError.empty())
			fError = fName + ": " + (where.empty() ? "" : where + ": ") + what;
		return false;
	}
	const std::string& Error() const { return fError; }

	// The result points into the document and is valid only as long as that is. Null means the key
	// is absent; a JSON null comes back as a value and then fails the caller's type check.
	const json* Member(const json& object, const char* key)
	{
		auto it = object.find(key);
		return it == object.end() ? nullptr : &*it;
	}

	bool Int64(const json& object, const char* key, const std::string& where, bool required,
		int64* out)
	{
		const json* value = Member(object, key);
		std::string field = where + "." + key;
		if (value == nullptr)
			return required ? Fail(field, "missing") : true;
		// The parser stores whole numbers without a sign as unsigned. 9223372036854775808 arrives
		// here and has to be refused before the cast, which would make it negative.
		if (value->is_number_unsigned()) {
			if (value->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
				return Fail(field, "does not fit in 64 bits");
			*out = static_cast<int64>(value->get<uint64_t>());
			return true;
		}
		if (value->is_number_integer()) {
			*out = value->get<int64_t>();
			return true;
		}
		// Every floating point value ends in an error; this branch only chooses the message. 1e19
		// does not fit in 64 bits, while 2.5 and 3.0 are told that an integer is expected.
		if (value->is_number_float()) {
			// Integers too large for 64 bits are read as floating point numbers.
			double number = value->get<double>();
			if (std::abs(number) >= 9.2e18 && number == std::floor(number))
				return Fail(field, "does not fit in 64 bits");
		}
		return Fail(field, "expected an integer");
	}

	bool Int32(const json& object, const char* key, const std::string& where, int32* out)
	{
		int64 value = 0;
		if (!Int64(object, key, where, true, &value))
			return false;
		// Narrowed only after the check: 2147483648 passes Int64 but is refused here.
		if (value < INT32_MIN || value > INT32_MAX)
			return Fail(where + "." + key, "does not fit in 32 bits");
		*out = static_cast<int32>(value);
		return true;
	}

	bool String(const json& object, const char* key, const std::string& where, bool required,
		std::string* out)
	{
		const json* value = Member(object, key);
		if (value == nullptr)
			return required ? Fail(where + "." + key, "missing") : true;
		if (!value->is_string())
			return Fail(where + "." + key, "expected a string");
		*out = value->get<std::string>();
		return true;
	}

	bool Path(const json& object, const char* key, const std::string& where, bool required,
		std::string* out)
	{
		if (!String(object, key, where, required, out))
			return false;
		if (out->size() > kMaxPathLength)
			return Fail(where + "." + key, "\"" + echo_text(*out) + "\" is longer than "
				+ std::to_string(kMaxPathLength) + " bytes");
		// JSON strings can hold a null character, but the item's path is a C string and would end
		// there, silently naming another file.
		if (out->find('\0') != std::string::npos)
			return Fail(where + "." + key, "\"" + echo_text(*out) + "\" holds a null character");
		return true;
	}

	// Works on the text alone, so the file need not exist and symbolic links are not followed.
	// With the folder /films/trip, "../a.mov" becomes /films/a.mov. An absolute path ignores the
	// folder but is normalized too.
	std::string Resolve(const std::string& path) const
	{
		fs::path p(path);
		if (p.is_relative())
			p = fFolder / p;
		return p.lexically_normal().string();
	}

	// "width" and "height" (both or neither, each 1 to kMaxOutputSide),
	// "size_of_first_clip": true instead of them, and "frame_rate" ("30000/1001",
	// "25" or a whole number). Absent fields keep the defaults.
	bool Picture(const json& object, output_format* format)
	{
		bool hasWidth = object.contains("width"), hasHeight = object.contains("height");
		if (hasWidth != hasHeight)
			return Fail(hasWidth ? "output.height" : "output.width", "missing (width and height "
				"go together)");
		if (hasWidth) {
			int32 width = 0, height = 0;
			if (!Int32(object, "width", "output", &width) || !Int32(object, "height", "output", &height))
				return false;
			for (auto [key, side] : {std::pair{"width", width}, std::pair{"height", height}}) {
				if (side < 1 || side > kMaxOutputSide)
					return Fail(std::string("output.") + key, std::to_string(side)
						+ " is not a picture side from 1 to " + std::to_string(kMaxOutputSide));
			}
			format->width = width;
			format->height = height;
		}
		if (const json* first = Member(object, "size_of_first_clip")) {
			if (!first->is_boolean())
				return Fail("output.size_of_first_clip", "expected true or false");
			// 0 x 0 is the mark that SameAsFirstClip tests, and explicit sides start at 1, so the
			// two cannot be confused. A value of false changes nothing.
			if (first->get<bool>()) {
				if (hasWidth)
					return Fail("output.size_of_first_clip", "cannot go with width and height");
				format->width = 0;
				format->height = 0;
			}
		}
		// A whole number is turned into its digits, so 25 and "25" go through the same parser. A
		// rate with a fraction must be quoted: a bare 29.97 is refused here.
		if (const json* rate = Member(object, "frame_rate")) {
			std::string text;
			if (rate->is_string())
				text = rate->get<std::string>();
			else if (rate->is_number_unsigned())
				text = std::to_string(rate->get<uint64_t>());
			else
				return Fail("output.frame_rate", "expected a rate such as \"30000/1001\" or \"25\"");
			if (!parse_frame_rate(text, &format->rate))
				return Fail("output.frame_rate", "\"" + echo_text(text) + "\" is not a frame rate "
					"from " + std::to_string(kMinOutputRate) + " to " + std::to_string(kMaxOutputRate)
					+ " frames per second (such as \"30000/1001\" or \"25\")");
		}
		return true;
	}

	// A clip's "volume" (percent, 0 to 200) and "mute"; absent: 100 % and
	// not muted.
	bool Sound(const json& item, const std::string& where, EventComposant* clip)
	{
		int64 volume = kDefaultVolume;
		if (!Int64(item, "volume", where, false, &volume))
			return false;
		if (volume < 0 || volume > kMaxVolume)
			return Fail(where + ".volume", std::to_string(volume) + " is not a volume from 0 to "
				+ std::to_string(kMaxVolume) + " percent");
		// The range was checked on the 64-bit value, so the cast loses nothing.
		set_clip_volume(clip, int32(volume));
		if (const json* mute = Member(item, "mute")) {
			if (!mute->is_boolean())
				return Fail(where + ".mute", "expected true or false");
			clip->mute = mute->get<bool>();
		}
		return true;
	}

	// A sound's "fade_in" and "fade_out" (µs, not negative); absent: none.
	bool Fades(const json& item, const std::string& where, EventComposant* sound)
	{
		// Each key is paired with a pointer to its member, so both fades go through the same check
		// and differ only in the field written.
		for (auto [key, field] : {std::pair{"fade_in", &EventComposant::fade_in},
				 std::pair{"fade_out", &EventComposant::fade_out}}) {
			int64 length = 0;
			if (!Int64(item, key, where, false, &length))
				return false;
			if (length < 0 || length > kMaxItemTime)
				return Fail(where + "." + key, std::to_string(length)
					+ " is not a length from 0 to " + std::to_string(kMaxItemTime) + " µs");
			sound->*field = length;
		}
		return true;
	}

	// "muted_tracks": the names of the muted tracks; absent: none.
	bool MutedTracks(const json& root, uint32* bits)
	{
		*bits = 0;
		const json* value = Member(root, "muted_tracks");
		if (value == nullptr)
			return true;
		if (!value->is_array())
			return Fail("muted_tracks", "expected an array of track names");
		for (size_t i = 0; i < value->size(); i++) {
			const json& name = (*value)[i];
			const std::string where = "muted_tracks[" + std::to_string(i) + "]";
			int32 track = 0;
			// Track numbers start at 1, which leaves 0 for "no match"; an entry that is not a
			// string skips the loop and ends there too. "audio" is the third name, so it becomes
			// track 3 and sets bit 3, the value 8. Naming a track twice sets the same bit again.
			for (int32 t = 0; t < kSoundTrackCount && name.is_string(); t++)
				if (name.get<std::string>() == kTrackNames[t])
					track = t + 1;
			if (track == 0)
				return Fail(where, (name.is_string() ? "unknown track \"" + echo_text(name.get<std::string>()) + "\""
					: std::string("expected a track name")) + " (expected video1, video2 or audio)");
			*bits |= 1u << track;
		}
		return true;
	}

	bool Output(const json& root, project_output* output)
	{
		const json* value = Member(root, "output");
		if (value == nullptr)
			return true;
		if (!value->is_object())
			return Fail("output", "expected an object");
		if (!Path(*value, "path", "output", false, &output->path)
			|| !String(*value, "file_format", "output", false, &output->file_format)
			|| !String(*value, "video_codec", "output", false, &output->video_codec)
			|| !String(*value, "audio_codec", "output", false, &output->audio_codec))
			return false;
		// Zero stands for "not given", as in output_settings_from_project. The ranges are
		// therefore checked only when the field is present, and a 0 written in the file is
		// refused.
		int64 rate = 0, channels = 0;
		if (!Int64(*value, "sample_rate", "output", false, &rate)
			|| !Int64(*value, "channels", "output", false, &channels))
			return false;
		if (value->contains("sample_rate") && (rate < kMinSampleRate || rate > kMaxSampleRate))
			return Fail("output.sample_rate", std::to_string(rate) + " is not a sample rate from "
				+ std::to_string(kMinSampleRate) + " to " + std::to_string(kMaxSampleRate) + " Hz");
		if (value->contains("channels") && (channels < 1 || channels > kMaxChannels))
			return Fail("output.channels", std::to_string(channels) + " is not a channel count from 1 to "
				+ std::to_string(kMaxChannels));
		output->sample_rate = int32(rate);
		output->channels = int32(channels);
		if (value->contains("path") && output->path.empty())
			return Fail("output.path", "expected a file path");
		if (!Picture(*value, &output->picture))
			return false;
		// An empty path must stay empty, the sign that no output was chosen; resolving it would
		// give the project's folder.
		if (!output->path.empty())
			output->path = Resolve(output->path);
		return true;
	}

	// The values are checked against the kind's description: a known id,
	// "int" for a discrete parameter and "float" for a continuous one. The
	// range is not looked at (the nodes limit the values).
	bool Parameters(const json& item, const std::string& where, const effect_catalogue_entry& kind,
		parameter_list* list)
	{
		const json* value = Member(item, "parameters");
		if (value == nullptr)
			return true;
		if (!value->is_array())
			return Fail(where + ".parameters", "expected an array");
		std::unordered_set<int32> seen;
		for (size_t i = 0; i < value->size(); i++) {
			const json& p = (*value)[i];
			std::string at = where + ".parameters[" + std::to_string(i) + "]";
			if (!p.is_object())
				return Fail(at, "expected an object");
			int32 id = 0;
			if (!Int32(p, "id", at, &id))
				return false;
			const parameter_description* described = kind.description->Find(id);
			if (described == nullptr)
				return Fail(at + ".id", "\"" + std::string(kind.name) + "\" has no parameter "
					+ std::to_string(id));
			bool hasFloat = p.contains("float"), hasInt = p.contains("int");
			if (hasFloat == hasInt)
				return Fail(at, "expected one of \"float\" or \"int\"");
			// Either kind of value ends up as four raw bytes, the form in which the list stores
			// it: the float 1.0 becomes 0x3F800000, the int 3 stays 3.
			uint32 bits = 0;
			if (hasFloat) {
				if (!p["float"].is_number())
					return Fail(at + ".float", "expected a number");
				double number = p["float"].get<double>();
				// Compared as a double first, because converting a value beyond float's range has
				// no defined result.
				if (number > std::numeric_limits<float>::max()
					|| number < -std::numeric_limits<float>::max())
					return Fail(at + ".float", "does not fit in 32 bits");
				float f = static_cast<float>(number);
				memcpy(&bits, &f, 4);
			} else {
				int32 k = 0;
				if (!Int32(p, "int", at, &k))
					return false;
				memcpy(&bits, &k, 4);
			}
			if (hasFloat && described->discrete)
				return Fail(at + ".float", "\"" + std::string(described->name)
					+ "\" takes one of its items: expected \"int\"");
			if (hasInt && !described->discrete)
				return Fail(at + ".int", "\"" + std::string(described->name)
					+ "\" is continuous: expected \"float\"");
			if (!seen.insert(id).second)
				return Fail(at + ".id", "parameter " + std::to_string(id) + " is given twice");
			// Ids are known to differ: appended without the list's own search.
			list->BList::AddItem(make_parameter_list_elem(id, &bits, 4));
		}
		return true;
	}

	// Makes one item, or returns null with the reason recorded by the Reader. The caller owns the
	// result.
	EventComposant* Item(const json& item, size_t index)
	{
		std::string where = "items[" + std::to_string(index) + "]";
		if (!item.is_object()) {
			Fail(where, "expected an object");
			return nullptr;
		}
		std::string kindName;
		if (!String(item, "kind", where, true, &kindName))
			return nullptr;
		int32 kind = -1;
		for (int32 k = 0; k < kKindCount; k++) {
			if (kindName == kKindNames[k])
				kind = k;
		}
		if (kind < 0) {
			Fail(where + ".kind", "unknown kind \"" + echo_text(kindName)
				+ "\" (expected video1, video2, filter, transition or audio)");
			return nullptr;
		}

		int64 start = 0, duration = 0, end = 0;
		if (!Int64(item, "start", where, true, &start)
			|| !Int64(item, "duration", where, true, &duration))
			return nullptr;
		if (duration < 0) {
			Fail(where + ".duration", "must not be negative");
			return nullptr;
		}
		// Tested before the sum is used, since signed overflow is undefined. A start of
		// 9223372036854775807 with a duration of 1 is caught here.
		if (__builtin_add_overflow(start, duration, &end)) {
			Fail(where + ".duration", "the item's end does not fit in 64 bits");
			return nullptr;
		}
		if (start < -kMaxItemTime || start > kMaxItemTime) {
			Fail(where + ".start", std::to_string(start) + " is out of range (-"
				+ std::to_string(kMaxItemTime) + " to " + std::to_string(kMaxItemTime) + " µs)");
			return nullptr;
		}
		// Only the upper limit needs a test: the duration is not negative, so the end is never
		// below the start, which has passed its own check.
		if (end > kMaxItemTime) {
			Fail(where + ".duration", "the item's end " + std::to_string(end)
				+ " is out of range (at most " + std::to_string(kMaxItemTime) + " µs)");
			return nullptr;
		}

		// From here on the item has an owner, so each early return frees it with whatever strings
		// and parameters it has by then. The release at the end hands it to the caller.
		std::unique_ptr<EventComposant, void (*)(EventComposant*)> made(new_item(kind),
			delete_event_item);
		EventComposant* e = made.get();
		e->start = start;
		e->duration = duration;
		if (item_kind_has_file(kind)) {
			std::string path;
			int64 begin = 0;
			if (!Path(item, "path", where, true, &path)
				|| !Int64(item, "source_begin", where, false, &begin))
				return nullptr;
			if (path.empty()) {
				Fail(where + ".path", "expected a file path");
				return nullptr;
			}
			if (begin < 0) {
				Fail(where + ".source_begin", "must not be negative");
				return nullptr;
			}
			set_clip_fields(e, Resolve(path).c_str(), begin);
			// Fades are read for the audio track only; on a video clip the two keys are ignored
			// and the fields stay 0.
			if (!Sound(item, where, e) || (kind == KIND_AUDIO && !Fades(item, where, e)))
				return nullptr;
		} else {
			int32 type = 0;
			if (!Int32(item, "effect_type", where, &type))
				return nullptr;
			int32 count = kind == KIND_FILTER ? effect_kind_count(KIND_FILTER)
				: effect_kind_count(KIND_TRANSITION);
			if (type < 0 || type >= count) {
				Fail(where + ".effect_type", std::to_string(type) + " is out of range (0 to "
					+ std::to_string(count - 1) + ")");
				return nullptr;
			}
			// The catalogue's name is the default, replaced only when the file gives its own.
			std::string name = effect_display_name(kind, type);
			if (!String(item, "name", where, false, &name))
				return nullptr;
			parameter_list* parameters = new parameter_list;
			// Attached while still empty, so that a failure in Parameters frees the list together
			// with the item.
			set_effect_fields(e, type, name.c_str(), parameters);
			if (!Parameters(item, where, *effect_entry(kind, type), parameters))
				return nullptr;
		}
		return made.release();
	}

private:
	std::string fName;
	fs::path fFolder;
	std::string fError;
};

}  // namespace

// The parser's message without its "[json.exception...]" prefix, and with
// the text it last read cut short.
static std::string
json_error_text(const json::exception& e)
{
	std::string what = e.what();
	size_t start = what.find("] ");
	if (start != std::string::npos)
		what = what.substr(start + 2);
	const std::string marker = "last read: ";
	// The text last read can be a long stretch of the file, so it is shortened by itself first;
	// the whole message is then held to 240 bytes plus the dots.
	size_t last = what.find(marker);
	if (last != std::string::npos)
		what = what.substr(0, last + marker.size()) + echo_text(what.substr(last + marker.size()));
	return echo_text(what, 240);
}

// Thrown out of the parser when a load is canceled.
struct LoadCanceled {};

// Lets LoadCanceled and some JSON exceptions out to Parse. The list and the output are written in
// the last steps only, so a refused document leaves both as they were.
static status_t
parse_project(Reader& reader, const std::string& text, EventList* list, project_output* output,
	std::string* error, const std::atomic<bool>* canceled)
{
	json root;
	try {
		if (canceled != nullptr) {
			// Runs inside the parser, so a cancel takes effect at the next closing brace instead
			// of after the whole text. Relaxed loads are enough because no other data is read on
			// the strength of the flag. Returning true keeps the parsed value.
			root = json::parse(text, [canceled](int, json::parse_event_t event, json&) {
				if (event == json::parse_event_t::object_end && canceled->load(std::memory_order_relaxed))
					throw LoadCanceled();
				return true;
			});
		} else {
			root = json::parse(text);
		}
	} catch (const json::out_of_range& e) {
		// Numbers no double holds (1e400).
		reader.Fail("", "a number is out of range (" + json_error_text(e) + ")");
		*error = reader.Error();
		return B_BAD_DATA;
	} catch (const json::exception& e) {
		reader.Fail("", "not a JSON file (" + json_error_text(e) + ")");
		*error = reader.Error();
		return B_BAD_DATA;
	}

	if (!root.is_object() || !root.contains("kestrel_project")) {
		reader.Fail("", "not a Kestrel project (no \"kestrel_project\" member)");
		*error = reader.Error();
		return B_BAD_DATA;
	}
	int64 version = 0;
	if (!reader.Int64(root, "kestrel_project", "", true, &version)) {
		*error = reader.Error();
		return B_BAD_DATA;
	}
	// Checked before the other members, so a file from a newer program is reported as such and not
	// by some field this one cannot read.
	if (version < kFirstVersion || version > kVersion) {
		reader.Fail("kestrel_project", "version " + std::to_string(version)
			+ " is not supported (this program reads versions " + std::to_string(kFirstVersion)
			+ " to " + std::to_string(kVersion) + ")");
		*error = reader.Error();
		return B_BAD_DATA;
	}

	project_output out;
	uint32 mutedTracks = 0;
	if (!reader.Output(root, &out) || !reader.MutedTracks(root, &mutedTracks)) {
		*error = reader.Error();
		return B_BAD_DATA;
	}
	const json* items = reader.Member(root, "items");
	if (items == nullptr || !items->is_array()) {
		reader.Fail("items", items == nullptr ? "missing" : "expected an array");
		*error = reader.Error();
		return B_BAD_DATA;
	}

	// Refused before the first item is made, which bounds the time and memory spent below.
	if (items->size() > kMaxProjectItems) {
		reader.Fail("items", std::to_string(items->size()) + " items: at most "
			+ std::to_string(kMaxProjectItems) + " can be loaded");
		*error = reader.Error();
		return B_BAD_DATA;
	}

	// Items made so far are freed on any way out but success.
	struct Made {
		std::vector<EventComposant*> items;
		~Made()
		{
			for (EventComposant* m : items)
				delete_event_item(m);
		}
	} made;
	for (size_t i = 0; i < items->size(); i++) {
		// Making the items comes after the parser's last callback, so the flag has to be tested
		// here as well.
		if (canceled != nullptr && canceled->load(std::memory_order_relaxed))
			throw LoadCanceled();
		EventComposant* item = reader.Item((*items)[i], i);
		if (item == nullptr) {
			*error = reader.Error();
			return B_BAD_DATA;
		}
		made.items.push_back(item);
	}
	for (EventComposant* item : made.items)
		append_item(list, item);
	// The list holds the items now. Without this the destructor of made would free them while the
	// list still points to them.
	made.items.clear();
	// Joined with the mutes the list already has: tracks 1 and 3 give the bits 2 | 8 = 10.
	list->SetMutedTracks(list->MutedTracks() | mutedTracks);
	*output = out;
	return B_OK;
}

status_t
ProjectFile::Parse(const std::string& text, const char* name, const char* folder, EventList* list,
	project_output* output, std::string* error, const std::atomic<bool>* canceled)
{
	Reader reader(name, folder);
	// Items made before an exception have been freed by the unwinding when a handler here runs, so
	// only the message and the status are left to set.
	try {
		return parse_project(reader, text, list, output, error, canceled);
	} catch (const LoadCanceled&) {
		*error = std::string(name) + ": loading was canceled";
		return B_CANCELED;
	} catch (const json::exception& e) {
		*error = std::string(name) + ": " + json_error_text(e);
		return B_BAD_DATA;
	} catch (const std::bad_alloc&) {
		*error = std::string(name) + ": out of memory";
		return B_NO_MEMORY;
	}
}

status_t
ProjectFile::Load(const char* path, EventList* list, project_output* output, std::string* error,
	const std::atomic<bool>* canceled)
{
	// Puts every reading error into one form with the path in front, and passes the status through
	// for the return.
	auto fail = [&](const std::string& why, status_t status) {
		*error = std::string(path) + ": cannot read the file (" + why + ")";
		return status;
	};
	// Looked at before it is opened: a FIFO or a device would block or
	// never end.
	struct stat info;
	if (stat(path, &info) != 0)
		return fail(strerror(errno), B_FROM_POSIX_ERROR(errno));
	if (S_ISDIR(info.st_mode))
		return fail("it is a folder", B_IS_A_DIRECTORY);
	if (!S_ISREG(info.st_mode))
		return fail("it is not a regular file", B_BAD_TYPE);
	if (info.st_size > kMaxProjectFileSize)
		return fail("it is larger than 64 MB", B_BAD_DATA);
	// O_NONBLOCK keeps open from waiting if a FIFO has taken the file's place since stat; on a
	// regular file it changes nothing. The fstat below then checks what was really opened.
	int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
	if (fd < 0)
		return fail(strerror(errno), B_FROM_POSIX_ERROR(errno));
	// The file that was opened is the one that was looked at.
	if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
		close(fd);
		return fail("it is not a regular file", B_BAD_TYPE);
	}
	std::string text;
	char chunk[65536];
	while (true) {
		ssize_t got = read(fd, chunk, sizeof(chunk));
		// A signal can interrupt read before any data arrives; that is no error, and the read is
		// tried again.
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0) {
			// Saved first, because close may change errno.
			int code = errno;
			close(fd);
			return fail(strerror(code), B_FROM_POSIX_ERROR(code));
		}
		if (got == 0)
			break;
		// The file may have grown since its size was looked at, so the limit is applied again to
		// the bytes really read, before they are appended.
		if (int64(text.size()) + got > kMaxProjectFileSize) {
			close(fd);
			return fail("it is larger than 64 MB", B_BAD_DATA);
		}
		text.append(chunk, size_t(got));
	}
	close(fd);
	// Made absolute first, because a bare "trip.json" has no parent path. Opened from /films it
	// gives /films, the folder that relative paths in the project start from.
	fs::path folder = fs::absolute(fs::path(path)).parent_path();
	return Parse(text, path, folder.string().c_str(), list, output, error, canceled);
}

// Writing.

std::string
echo_text(const std::string& text, size_t limit)
{
	if (text.size() <= limit)
		return text;
	// Cut on a character boundary of UTF-8.
	size_t cut = limit;
	// Bytes after the first of a UTF-8 character have the top bits 10. Cutting "abcé" at 4 would
	// fall on the second byte of "é", so the cut moves back to 3 and the result is "abc...".
	while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
		cut--;
	return text.substr(0, cut) + "...";
}

static std::string
relative_to(const std::string& path, const fs::path& folder)
{
	fs::path p(path);
	// /films/a.mov seen from /films/trip becomes "../a.mov". An empty result means that no
	// relative form exists, and the path is then kept as given, as are paths that are already
	// relative.
	if (p.is_absolute() && !folder.empty()) {
		fs::path relative = p.lexically_relative(folder);
		if (!relative.empty())
			return relative.string();
	}
	return path;
}

std::string
ProjectFile::Format(const EventList* list, const project_output& output, const char* folder)
{
	// With a null folder the base is empty, and relative_to then returns paths unchanged.
	fs::path base = folder != nullptr ? fs::path(folder) : fs::path();
	json root = json::object();
	json out = json::object();
	if (!output.path.empty())
		out["path"] = relative_to(output.path, base);
	if (!output.file_format.empty())
		out["file_format"] = output.file_format;
	if (!output.video_codec.empty())
		out["video_codec"] = output.video_codec;
	if (!output.audio_codec.empty())
		out["audio_codec"] = output.audio_codec;
	if (output.sample_rate != 0)
		out["sample_rate"] = output.sample_rate;
	if (output.channels != 0)
		out["channels"] = output.channels;
	// The defaults are left out: such a file reads as before.
	const output_format& picture = output.picture;
	if (picture.SameAsFirstClip()) {
		out["size_of_first_clip"] = true;
	} else if (picture.width != kDefaultOutputWidth || picture.height != kDefaultOutputHeight) {
		out["width"] = picture.width;
		out["height"] = picture.height;
	}
	if (!(picture.rate == frame_rate()))
		out["frame_rate"] = frame_rate_text(picture.rate);
	root["output"] = out;

	// Tells whether the content needs version 2; muted tracks decide it here, an audio item in the
	// loop below.
	bool newer = list->MutedTracks() != 0;
	json items = json::array();
	for (int32 i = 0; i < list->CountItems(); i++) {
		const EventComposant* item = list->ItemAt(i);
		json e = json::object();
		int32 kind = item->kind;
		// A kind outside the table has no name to write, so the item is left out.
		if (kind < 0 || kind >= kKindCount)
			continue;
		newer = newer || kind == KIND_AUDIO;
		e["kind"] = kKindNames[kind];
		e["start"] = item->start;
		e["duration"] = item->duration;
		if (item_kind_has_file(kind)) {
			e["path"] = relative_to(clip_path(item), base);
			e["source_begin"] = clip_source_begin(item);
			// The defaults are left out, as files without them read.
			if (clip_volume(item) != kDefaultVolume)
				e["volume"] = clip_volume(item);
			if (item->mute)
				e["mute"] = true;
			if (kind == KIND_AUDIO && item->fade_in != 0)
				e["fade_in"] = item->fade_in;
			if (kind == KIND_AUDIO && item->fade_out != 0)
				e["fade_out"] = item->fade_out;
		} else {
			int32 type = effect_type_of(item);
			e["effect_type"] = type;
			const char* name = effect_name_of(item);
			if (name != nullptr)
				e["name"] = name;
			json parameters = json::array();
			// Within this block "list" is the item's parameter list and hides the event list.
			const parameter_list* list = effect_parameters_of(item);
			for (int32 j = 0; list != nullptr && j < list->CountItems(); j++) {
				const parameter_list_elem* elem
					= static_cast<const parameter_list_elem*>(list->ItemAt(j));
				// Four bytes are copied out below, so a smaller buffer cannot be written; of a
				// larger one only the first four are kept.
				if (elem->value == nullptr || elem->size < 4)
					continue;
				json p = json::object();
				p["id"] = elem->id;
				float f;
				int32 k;
				memcpy(&f, elem->value, 4);
				memcpy(&k, elem->value, 4);
				// The kind's description decides; for an id it does not know, a
				// value that is no number as a float can only be an integer.
				const parameter_description* described = described_parameter(kind, type, elem->id);
				// For an id without a description, an int of -1 has all bits set, which is no
				// number as a float, so it is written as "int".
				const bool discrete = described != nullptr ? described->discrete : !std::isfinite(f);
				if (discrete)
					p["int"] = k;
				else
					p["float"] = f;
				parameters.push_back(p);
			}
			if (!parameters.empty())
				e["parameters"] = parameters;
		}
		items.push_back(e);
	}
	root["items"] = items;
	if (list->MutedTracks() != 0) {
		json muted = json::array();
		// Track numbers start at 1 and the names at 0, the reverse of the step in MutedTracks: bit
		// 3 writes "audio".
		for (int32 t = 1; t <= kSoundTrackCount; t++)
			if (list->TrackMuted(t))
				muted.push_back(kTrackNames[t - 1]);
		root["muted_tracks"] = muted;
	}
	// Set last because only the finished loop knows whether an audio item was met. The place in
	// the text does not depend on it, since the JSON library sorts an object's keys.
	root["kestrel_project"] = newer ? kVersion : kFirstVersion;
	return root.dump(2) + "\n";
}

status_t
ProjectFile::Save(const char* path, const EventList* list, const project_output& output,
	std::string* error)
{
	// The same folder that Load derives from this path, so relative paths written here lead back
	// to the same files.
	fs::path folder = fs::absolute(fs::path(path)).parent_path();
	// A failed save keeps the old file whole.
	return write_file_atomically(path, Format(list, output, folder.string().c_str()), error);
}
