// A made-up list of file formats and encoders for the settings window, with
// a record of the raw formats the encoders were asked about.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "media/desktop/MediaListing.h"

namespace testsupport {

struct fake_format {
	std::string name;  // pretty and short name
	uint32 capabilities;
	std::vector<std::string> audio;  // encoder names, in order
	std::vector<std::string> video;
};

struct fake_listing {
	std::vector<fake_format> formats;
	std::vector<media_format> asked;  // every input an encoder list was asked for
};

inline media_listing make_listing(std::shared_ptr<fake_listing> fake)
{
	media_listing lists;
	lists.next_file_format = [fake](int32* cookie, media_file_format* out) -> status_t {
		if (*cookie < 0 || size_t(*cookie) >= fake->formats.size())
			return B_BAD_INDEX;
		const fake_format& f = fake->formats[size_t(*cookie)];
		memset(out, 0, sizeof(*out));
		out->capabilities = f.capabilities;
		out->id = *cookie;
		snprintf(out->pretty_name, sizeof(out->pretty_name), "%s", f.name.c_str());
		snprintf(out->short_name, sizeof(out->short_name), "%s", f.name.c_str());
		(*cookie)++;
		return B_OK;
	};
	lists.next_encoder = [fake](int32* cookie, const media_file_format* format, const media_format* input,
							 media_codec_info* out) -> status_t {
		if (*cookie == 0)
			fake->asked.push_back(*input);
		for (const fake_format& f : fake->formats) {
			if (f.name != format->short_name)
				continue;
			const auto& names = input->type == B_MEDIA_RAW_AUDIO ? f.audio : f.video;
			if (*cookie < 0 || size_t(*cookie) >= names.size())
				return B_BAD_INDEX;
			memset(out, 0, sizeof(*out));
			snprintf(out->pretty_name, sizeof(out->pretty_name), "%s", names[size_t(*cookie)].c_str());
			snprintf(out->short_name, sizeof(out->short_name), "%s", names[size_t(*cookie)].c_str());
			out->id = *cookie;
			out->kind = input->type == B_MEDIA_RAW_AUDIO ? B_MEDIA_ENCODED_AUDIO : B_MEDIA_ENCODED_VIDEO;
			(*cookie)++;
			return B_OK;
		}
		return B_MEDIA_BAD_FORMAT;
	};
	return lists;
}

}  // namespace testsupport
