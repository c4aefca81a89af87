/*
 * Turns the output choice that a project stores by name into the format and codec records a render
 * uses, and back again. The steps depend on each other: the file format and the picture come first
 * because the encoder queries need them, and the sound limits are checked before an audio encoder
 * is asked for. The main conversion builds its result in a local value and copies it out only on
 * success, so a failure leaves the caller's settings as they were. The editor's variant wraps it
 * and falls back to the defaults instead.
 */
#include "model/OutputSettings.h"

#include <cstring>
#include <filesystem>

#include "platform/mediafile/MediaFormats.h"

// The usual extensions of the formats whose own extension differs.
static const struct {
	const char* extension;
	const char* format;
} kExtensionAliases[] = {
	{"m4v", "mp4"}, {"qt", "mov"}, {"mka", "matroska"}, {"m2ts", "mpegts"}, {"mts", "mpegts"},
	{"mpeg", "mpeg"},
};

status_t
file_format_for_name(const std::string& name, media_file_format* format)
{
	if (name.empty())
		return B_BAD_VALUE;
	// The name is tried as an exact short name, then against every listed extension and short name
	// in any case, then against the aliases. If no listed format claims "m4v", the alias makes it
	// "mp4".
	if (get_file_format_by_name(name.c_str(), format) == B_OK)
		return B_OK;
	int32 cookie = 0;
	media_file_format candidate;
	while (get_next_file_format(&cookie, &candidate) == B_OK) {
		if (strcasecmp(candidate.file_extension, name.c_str()) == 0
			|| strcasecmp(candidate.short_name, name.c_str()) == 0) {
			*format = candidate;
			return B_OK;
		}
	}
	for (const auto& alias : kExtensionAliases) {
		// An alias helps only when its target is known: the status of that lookup is returned as
		// it is.
		if (strcasecmp(alias.extension, name.c_str()) == 0)
			return get_file_format_by_name(alias.format, format);
	}
	return B_MEDIA_BAD_FORMAT;
}

std::string
file_format_choices()
{
	std::string list;
	int32 cookie = 0;
	media_file_format candidate;
	while (get_next_file_format(&cookie, &candidate) == B_OK) {
		if (!list.empty())
			list += ", ";
		list += candidate.short_name;
		if (strcmp(candidate.short_name, candidate.file_extension) != 0)
			list += std::string(" (.") + candidate.file_extension + ")";
	}
	return list;
}

static bool
format_for_extension(const std::string& path, media_file_format* format)
{
	std::string extension = std::filesystem::path(path).extension().string();
	// The extension comes with its dot, so "film" gives nothing and "film." gives just the dot;
	// neither can name a format.
	if (extension.size() < 2)
		return false;
	return file_format_for_name(extension.substr(1), format) == B_OK;
}

status_t
output_settings_from_project(const project_output& output, output_settings* settings,
	std::string* error)
{
	output_settings made;
	made.output_ref = entry_ref(output.path.c_str());
	// Copies only the size and rate, the base part of the settings. It has to happen before
	// encoder_query_format reads them below.
	static_cast<output_format&>(made) = output.picture;

	if (!output.file_format.empty()) {
		if (file_format_for_name(output.file_format, &made.file_format) != B_OK) {
			*error = "unknown file format \"" + echo_text(output.file_format)
				+ "\" (kestrel-render --list-formats lists them)";
			return B_BAD_VALUE;
		}
	} else if (!output.path.empty()) {
		if (!format_for_extension(output.path, &made.file_format)) {
			*error = "cannot tell the file format of " + output.path + " from its extension: "
				"give one with --format (" + file_format_choices() + ")";
			return B_BAD_VALUE;
		}
	} else if (get_file_format_by_name("mov", &made.file_format) != B_OK) {
		// No output yet: the render reports that; the format is a placeholder.
		int32 cookie = 0;
		// Without "mov" the first format listed is taken; only an empty list is an error.
		if (get_next_file_format(&cookie, &made.file_format) != B_OK) {
			*error = "no file format can be written";
			return B_ERROR;
		}
	}

	media_format input = encoder_query_format(made);
	media_codec_info codec;
	int32 cookie = 0;
	bool found = false;
	// Without a codec name the first encoder offered is taken; a given name must equal the short
	// name exactly, case included.
	while (get_next_encoder(&cookie, &made.file_format, &input, nullptr, &codec) == B_OK) {
		if (output.video_codec.empty() || output.video_codec == codec.short_name) {
			made.video_codec = codec;
			found = true;
			break;
		}
	}
	if (!found) {
		// Looking the name up among all encoders tells a misspelt codec from a known one that this
		// file format does not take.
		if (output.video_codec.empty())
			*error = std::string("the file format ") + made.file_format.short_name
				+ " has no video encoder";
		else if (get_encoder_by_name(output.video_codec.c_str(), &codec) != B_OK)
			*error = "unknown video codec \"" + echo_text(output.video_codec) + "\" (kestrel-render "
				"--list-codecs " + made.file_format.short_name + " lists them)";
		else
			*error = "the file format " + std::string(made.file_format.short_name)
				+ " does not take the video codec " + echo_text(output.video_codec) + " (kestrel-render "
				"--list-codecs " + made.file_format.short_name + " lists those it takes)";
		return B_BAD_VALUE;
	}

	// Zero stands for "not given" and keeps the defaults, 48000 Hz and 2 channels. The range
	// checks come after this, so they judge the values that will be used.
	if (output.sample_rate != 0)
		made.sample_rate = output.sample_rate;
	if (output.channels != 0)
		made.channels = output.channels;
	if (made.sample_rate < kMinSampleRate || made.sample_rate > kMaxSampleRate) {
		*error = "the sample rate " + std::to_string(made.sample_rate) + " is not one from "
			+ std::to_string(kMinSampleRate) + " to " + std::to_string(kMaxSampleRate) + " Hz";
		return B_BAD_VALUE;
	}
	if (made.channels < 1 || made.channels > kMaxChannels) {
		*error = "the sound cannot have " + std::to_string(made.channels) + " channels (1 to "
			+ std::to_string(kMaxChannels) + ")";
		return B_BAD_VALUE;
	}
	// The sound: the format's usual encoder unless one is named.
	if (output.audio_codec != "none") {
		media_format sound = sound_query_format(made.sample_rate, made.channels);
		found = false;
		cookie = 0;
		while (get_next_encoder(&cookie, &made.file_format, &sound, nullptr, &codec) == B_OK) {
			if (output.audio_codec.empty() || output.audio_codec == codec.short_name) {
				made.audio_codec = codec;
				found = true;
				break;
			}
		}
		// Finding no encoder is an error only when one was named. With an empty name the audio
		// codec stays empty, and HasSound then reports a movie without sound.
		if (!found && !output.audio_codec.empty()) {
			if (get_encoder_by_name(output.audio_codec.c_str(), &codec) != B_OK)
				*error = "unknown audio codec \"" + echo_text(output.audio_codec) + "\" (kestrel-render "
					"--list-codecs " + made.file_format.short_name + " lists them, or none)";
			else
				*error = "the file format " + std::string(made.file_format.short_name)
					+ " does not take the audio codec " + echo_text(output.audio_codec)
					+ " (kestrel-render --list-codecs " + made.file_format.short_name
					+ " lists those it takes, or none)";
			return B_BAD_VALUE;
		}
	}
	*settings = made;
	return B_OK;
}

media_format
sound_query_format(int32 sampleRate, int32 channels)
{
	media_format format;
	format.type = B_MEDIA_RAW_AUDIO;
	// Starting from the wildcard leaves open what is not set below.
	format.u.raw_audio = media_raw_audio_format::wildcard;
	format.u.raw_audio.frame_rate = float(sampleRate);
	format.u.raw_audio.channel_count = uint32(channels);
	format.u.raw_audio.format = media_raw_audio_format::B_AUDIO_FLOAT;
	return format;
}

project_output
project_output_from_settings(const output_settings& settings)
{
	project_output output;
	output.path = settings.output_ref.path();
	output.file_format = settings.file_format.short_name;
	output.video_codec = settings.video_codec.short_name;
	// Silence has to be written as "none": an empty name would pick the format's first audio
	// encoder when the project is read back.
	output.audio_codec = settings.HasSound() ? settings.audio_codec.short_name : "none";
	// Only values that differ from the defaults are stored; the conversion above turns a 0 back
	// into the default.
	if (settings.sample_rate != kDefaultSampleRate)
		output.sample_rate = settings.sample_rate;
	if (settings.channels != kDefaultChannels)
		output.channels = settings.channels;
	output.picture = settings;
	return output;
}

status_t
editor_output_from_project(const project_output& output, output_settings* settings,
	std::string* error)
{
	output_settings made;
	status_t status = B_OK;
	// With no path, file format or video codec there is nothing to convert, and the default
	// settings are returned with B_OK.
	if (!output.path.empty() || !output.file_format.empty() || !output.video_codec.empty()) {
		status = output_settings_from_project(output, &made, error);
		if (status != B_OK) {
			made = output_settings();
			made.output_ref = entry_ref(output.path.c_str());
		}
	}
	// Comes after the fallback, which would otherwise put the picture back to the default size and
	// rate.
	static_cast<output_format&>(made) = output.picture;
	*settings = made;
	return status;
}
