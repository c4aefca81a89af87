// The file a render writes into: made beside the output with a unique name,
// created exclusively (never an existing file), and moved over the output
// only once the movie is complete. Until then the output is untouched.
//
// Its name, ".NAME-XXXXXX.kestrel-PID.EXT", carries the id of the process
// that writes it, which holds a lock on it while it does: a render into the
// folder removes the temporaries of processes that are gone.
#pragma once

#include <string>

#include "platform/support/SupportDefs.h"

class TemporaryOutput {
public:
	TemporaryOutput() = default;
	// Removes the file unless it was committed.
	~TemporaryOutput();

	// Creates the file in the folder of `finalPath` (of the file it links
	// to, when it is a link). NAME is shortened where the whole name would
	// pass the folder's limit on the length of a name.
	status_t Create(const std::string& finalPath, std::string* error);
	const std::string& Path() const { return fPath; }
	// Renames the file over the output.
	status_t Commit(std::string* error);
	// Removes the file now (safe to call more than once). A folder that has
	// moved is still reached; where the file cannot be removed it is emptied.
	void Discard();

	// The temporary name for `finalName` in a folder whose names hold at most
	// `nameLimit` bytes, with the six characters mkstemps fills in still
	// "XXXXXX". Empty when even a one-byte NAME would not fit.
	static std::string NameFor(const std::string& finalName, int32 pid, size_t nameLimit);
	// Whether `name` is a temporary of this naming; its writer's id in `pid`.
	static bool IsTemporaryName(const std::string& name, int32* pid);
	// Removes, in `folder`, the temporaries whose process is gone and that
	// no one holds locked. Returns how many it removed.
	static int32 RemoveStale(const std::string& folder);

private:
	TemporaryOutput(const TemporaryOutput&) = delete;
	TemporaryOutput& operator=(const TemporaryOutput&) = delete;
	void Close();

	std::string fFinal;
	std::string fPath;
	std::string fName;  // fPath's name within the folder
	int fFolder = -1;   // the folder, however it is renamed meanwhile
	int fLock = -1;     // the file, locked while it is ours
	bool fCommitted = false;
};
