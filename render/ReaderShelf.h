// Clip readers kept open between renders of one preview: its next picture
// or stretch takes the reader the last one left, positioned where it
// stopped, instead of opening the file, making its decoder and buffers and
// seeking from the start again. The shelf releases what it holds when it goes.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/media/MediaDefs.h"

class FileReader;

class ReaderShelf {
public:
	struct reader {
		std::string path;
		media_node node;
		FileReader* object = nullptr;  // the node's reader, owned by the roster
	};

	// What tells a file from the one that replaced it at the same path.
	struct file_mark {
		bool exists = false;
		std::uintmax_t size = 0;
		std::filesystem::file_time_type written;
		bool operator==(const file_mark&) const = default;
	};
	static file_mark MarkOf(const std::string& path);

	ReaderShelf() = default;
	~ReaderShelf();
	ReaderShelf(const ReaderShelf&) = delete;
	ReaderShelf& operator=(const ReaderShelf&) = delete;

	// Takes every reader: a render uses them alone, and puts back what it
	// still holds once it has ended well. A reader whose file has gone or
	// changed since it was put back is released instead: the clip is
	// opened again as a render would open it.
	std::vector<reader> TakeAll();
	// Keeps `readers`, the newest last; the oldest beyond kKept are released.
	void Put(std::vector<reader> readers);
	int32 Count() const;

	// Readers kept at most: each holds an open decoder and its buffers.
	static constexpr size_t kKept = 4;

private:
	struct kept {
		reader one;
		file_mark mark;
	};
	mutable std::mutex fLock;
	std::vector<kept> fReaders;  // oldest first
};
