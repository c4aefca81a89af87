/*
 * Fills both callables of the listing with the movie-file layer's own functions.
 */
#include "media/desktop/MediaListing.h"

media_listing media_listing::platform()
{
	media_listing lists;
	lists.next_file_format = get_next_file_format;
	lists.next_encoder = [](int32* cookie, const media_file_format* format, const media_format* input,
							 media_codec_info* codec) {
		// The listing's signature has no counterpart for the fourth argument, so null goes there.
		return get_next_encoder(cookie, format, input, nullptr, codec);
	};
	return lists;
}
