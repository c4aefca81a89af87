// The file a render writes into: made beside the output with a unique name,
// created exclusively (never an existing file), and moved over the output
// only once the movie is complete. Until then the output is untouched.
#pragma once

#include <string>

#include "platform/support/SupportDefs.h"

class TemporaryOutput {
public:
	TemporaryOutput() = default;
	// Removes the file unless it was committed.
	~TemporaryOutput();

	// Creates ".NAME-XXXXXX.EXT" in the folder of `finalPath` (of the file
	// it links to, when it is a link).
	status_t Create(const std::string& finalPath, std::string* error);
	const std::string& Path() const { return fPath; }
	// Renames the file over the output.
	status_t Commit(std::string* error);
	// Removes the file now (safe to call more than once).
	void Discard();

private:
	TemporaryOutput(const TemporaryOutput&) = delete;
	TemporaryOutput& operator=(const TemporaryOutput&) = delete;

	std::string fFinal;
	std::string fPath;
	bool fCommitted = false;
};
