// Counts, per clip, the frames a render's readers decoded and those they
// could not decode (sent black instead), and over all clips the pictures
// their decoders gave and those converted for the chain. Shared by the
// readers of one render and read by the renderer when it is done; safe from
// any thread.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"

class DecodeTally {
public:
	struct counts {
		int64 decoded = 0;
		int64 failed = 0;
	};

	void Note(const std::string& path, bool decoded);
	std::map<std::string, counts> Counts() const;

	struct pictures {
		int64 decoded = 0;    // out of the decoders
		int64 converted = 0;  // to the chain's size and colour space
	};
	void NotePictures(int64 decoded, int64 converted);
	pictures Pictures() const;

	// A warning about a clip for the render's summary, kept once.
	void Warn(const std::string& text);
	std::vector<std::string> Warnings() const;

private:
	mutable std::mutex fLock;
	std::map<std::string, counts> fCounts;
	pictures fPictures;
	std::vector<std::string> fWarnings;
};
