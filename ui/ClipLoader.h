// Reads imported files off the window thread: each file is opened once on
// a worker thread for its thumbnail, length, picture size, rate and sound;
// the results are kept here, and the window is told with a message that
// they are ready.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "model/ClipRecord.h"
#include "platform/app/Messenger.h"
#include "platform/storage/EntryRef.h"
#include "platform/support/SupportDefs.h"

struct clip_load_result {
	int32 id = 0;
	status_t status = B_ERROR;  // B_OK: the bin takes the file
	clip_facts facts;           // with the thumbnail, when taken
};

// Reads the file at `ref` as the bin does: B_OK and its facts when the bin
// takes it (a movie, a sound file, a still picture).
status_t read_clip(const entry_ref& ref, clip_facts* facts);

class ClipLoader {
public:
	// `what` is posted to `target` after each file is read.
	ClipLoader(BMessenger target, uint32 what, int32 workers = 4);
	// Stops the workers; results not taken are freed.
	~ClipLoader();

	void Load(int32 id, const entry_ref& ref);
	// The results ready so far, in the order they were finished.
	std::vector<clip_load_result> TakeResults();

private:
	struct job {
		int32 id;
		entry_ref ref;
	};
	void Work();

	BMessenger fTarget;
	uint32 fWhat;
	std::mutex fLock;
	std::condition_variable fWake;
	std::deque<job> fJobs;
	std::vector<clip_load_result> fResults;
	bool fQuit = false;
	std::vector<std::thread> fWorkers;
};
