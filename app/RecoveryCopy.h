// The copy of an edit with unsaved changes, written every 30 seconds into
// the configuration folder so that a crash or a kill loses at most that
// much. A clean save or quit removes it; the next start offers it once.
#pragma once

#include <string>

#include "model/ProjectFile.h"
#include "platform/support/SupportDefs.h"

class EventList;

class RecoveryCopy {
public:
	static constexpr bigtime_t kInterval = 30000000;

	// The copy lives in `folder`/recovery.kestrel.
	explicit RecoveryCopy(const std::string& folder, bigtime_t interval = kInterval);

	// Whether a copy is due at `now` (µs): there are unsaved changes, they
	// are not in the last copy, and the interval has passed since the last
	// copy or the last clean state.
	bool Due(bool modified, int64 version, bigtime_t now) const;
	// Writes the copy atomically; `project` is the file it belongs to
	// (empty for a project never saved).
	status_t Write(const EventList* items, const project_output& output,
		const std::string& project, int64 version, bigtime_t now, std::string* error = nullptr);
	// The edit is clean (saved, or left without saving): no copy is kept.
	void Discard(bigtime_t now);

	// Takes the copy that an earlier run left: fills `items`, `output` and
	// `project` and removes the file, so it is offered only once. False
	// when there is none, or when it is older than the project's last save
	// (it is removed then too).
	bool Take(EventList* items, project_output* output, std::string* project);

	std::string File() const { return file; }

private:
	std::string file;
	bigtime_t interval;
	int64 written_version;
	bigtime_t since;
};
