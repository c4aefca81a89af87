/*
 * Replaces a file by writing a temporary beside it and renaming that over the target once its data
 * is flushed, so a failed write leaves the old file in place. The rename is atomic because both
 * names are in the same folder.
 */
#include "model/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/LeftoverTemporaries.h"

namespace fs = std::filesystem;

status_t write_file_atomically(const std::string& path, const std::string& text,
	std::string* error)
{
	auto fail = [&](const std::string& what, int code) {
		if (error != nullptr)
			*error = path + ": " + what + " (" + strerror(code) + ")";
		// A zero code becomes EIO, so that a failure without an errno still returns an error.
		return B_FROM_POSIX_ERROR(code ? code : EIO);
	};
	std::error_code ignored;
	fs::path folder = fs::path(path).parent_path();
	if (!folder.empty())
		fs::create_directories(folder, ignored);
	remove_leftover_temporaries(folder.string(), ".kestrel");
	std::string temporary = path + ".writing";
	int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	if (fd < 0)
		return fail("cannot write the file", errno);
	size_t done = 0;
	while (done < text.size()) {
		// write may take only part of the text: if 60 of 100 bytes go, the next round sends 40
		// from offset 60.
		ssize_t n = write(fd, text.data() + done, text.size() - done);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0) {
			int code = errno;
			close(fd);
			fs::remove(temporary, ignored);
			return fail("cannot write the file", code);
		}
		done += size_t(n);
	}
	if (fsync(fd) != 0 || close(fd) != 0) {
		int code = errno;
		fs::remove(temporary, ignored);
		return fail("cannot write the file", code);
	}
	if (rename(temporary.c_str(), path.c_str()) != 0) {
		int code = errno;
		fs::remove(temporary, ignored);
		return fail("cannot replace the file", code);
	}
	// The new name itself must reach the disk too.
	int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	// The file is already replaced here, so a folder that cannot be opened does not make the call
	// fail.
	if (dir >= 0) {
		fsync(dir);
		close(dir);
	}
	return B_OK;
}

bool read_whole_file(const std::string& path, std::string* text)
{
	std::ifstream in(path, std::ios::binary);
	if (!in)
		return false;
	std::ostringstream out;
	out << in.rdbuf();
	*text = out.str();
	return !in.bad();
}
