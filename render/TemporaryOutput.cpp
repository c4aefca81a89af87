/*
 * Makes, names, commits and clears away the file a render writes into. Create drops whatever the
 * object held, sweeps the folder of leftovers and makes a new file; then either Commit renames it
 * over the output or Discard removes it. The process id that NameFor puts into the name is what
 * IsTemporaryName reads back for RemoveStale. A non-empty fPath means that a file is pending, and
 * the folder and the file stay open until Close.
 */
#include "render/TemporaryOutput.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/support/Errors.h"

namespace fs = std::filesystem;

namespace {

constexpr const char kMarker[] = ".kestrel-";
constexpr size_t kRandomLength = 6;

// The mode a new file gets: that of the movie it replaces, else 0666 less
// the process's umask (read without changing it).
mode_t
mode_for(const std::string& finalPath)
{
	struct stat info;
	if (stat(finalPath.c_str(), &info) == 0)
		return info.st_mode & 07777;
	// Used when /proc cannot be read: 0666 less 022 is 0644. Calling umask() would have to set a
	// new mask to learn the old one, for every thread at once.
	mode_t mask = 022;
	if (FILE* status = fopen("/proc/self/status", "r")) {
		char line[256];
		unsigned value;
		while (fgets(line, sizeof(line), status) != nullptr) {
			if (sscanf(line, "Umask: %o", &value) == 1)
				mask = mode_t(value);
		}
		fclose(status);
	}
	return 0666 & ~mask;
}

// `text` cut to at most `length` bytes, never inside a UTF-8 character.
std::string
cut_to(const std::string& text, size_t length)
{
	if (text.size() <= length)
		return text;
	// text[length] is the first byte dropped; while it is a continuation byte, the cut lies inside
	// a character. A two-byte character after one letter, cut at 2, steps back to 1 and goes
	// whole.
	while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
		length--;
	return text.substr(0, length);
}

bool
process_is_gone(int32 pid)
{
	// Signal 0 sends nothing and only tests the id. A process of another user gives EPERM, which
	// means it is alive.
	return pid > 0 && kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

TemporaryOutput::~TemporaryOutput()
{
	Discard();
}

std::string
TemporaryOutput::NameFor(const std::string& finalName, int32 pid, size_t nameLimit)
{
	fs::path name(finalName);
	std::string stem = name.stem().string(), extension = name.extension().string();
	std::string tail = "-" + std::string(kRandomLength, 'X') + kMarker + std::to_string(pid);
	// The extension goes first when room runs out: the format is named
	// outright, not by the extension.
	if (1 + 1 + tail.size() + extension.size() > nameLimit)
		extension.clear();
	if (1 + 1 + tail.size() + extension.size() > nameLimit)
		return std::string();
	// What is left after the dot, the tail and the extension: with a limit of 255, a four-digit id
	// and ".mp4", that is 255 - 1 - 20 - 4 = 230 bytes.
	stem = cut_to(stem, nameLimit - 1 - tail.size() - extension.size());
	if (stem.empty())
		stem = "_";
	return "." + stem + tail + extension;
}

bool
TemporaryOutput::IsTemporaryName(const std::string& name, int32* pid)
{
	// The last marker counts, since the movie's own stem may hold one. The least position is a
	// dot, one byte, a dash and six characters, which also keeps the index below from going under
	// zero.
	size_t marker = name.rfind(kMarker);
	if (name.size() < 2 || name[0] != '.' || marker == std::string::npos
		|| marker < 1 + 1 + 1 + kRandomLength || name[marker - kRandomLength - 1] != '-')
		return false;
	size_t digits = marker + strlen(kMarker), end = digits;
	while (end < name.size() && name[end] >= '0' && name[end] <= '9')
		end++;
	// Nine digits at most, so that the id fits an int32.
	if (end == digits || end - digits > 9 || (end < name.size() && name[end] != '.'))
		return false;
	if (pid != nullptr)
		*pid = int32(atol(name.substr(digits, end - digits).c_str()));
	return true;
}

int32
TemporaryOutput::RemoveStale(const std::string& folder)
{
	int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (dir < 0)
		return 0;
	std::vector<std::string> stale;
	// closedir closes the descriptor it was given, so it gets a copy; `dir` is still needed to
	// reach the files found.
	if (DIR* listing = fdopendir(dup(dir))) {
		while (struct dirent* entry = readdir(listing)) {
			int32 pid = 0;
			std::string name = entry->d_name;
			if (IsTemporaryName(name, &pid) && process_is_gone(pid))
				stale.push_back(name);
		}
		closedir(listing);
	}
	int32 removed = 0;
	for (const std::string& name : stale) {
		// Only a plain file that no one holds locked (a render of another
		// machine sharing the folder holds its lock).
		int fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
		// A link is refused by O_NOFOLLOW, and O_NONBLOCK keeps a FIFO from blocking the open
		// before S_ISREG can turn it down.
		if (fd < 0)
			continue;
		struct stat info;
		if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0
			&& unlinkat(dir, name.c_str(), 0) == 0)
			removed++;
		close(fd);
	}
	close(dir);
	return removed;
}

status_t
TemporaryOutput::Create(const std::string& finalPath, std::string* error)
{
	Discard();
	fFinal = finalPath;
	fCommitted = false;
	// An output that is a link: the movie replaces the file it points to,
	// and the link stays.
	struct stat info;
	if (lstat(finalPath.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
		if (char* target = realpath(finalPath.c_str(), nullptr)) {
			fFinal = target;
			free(target);
		}
	}
	fs::path path(fFinal);
	// The file must lie in the output's own folder, because rename cannot move it to another file
	// system.
	std::string folder = path.parent_path().empty() ? "." : path.parent_path().string();
	RemoveStale(folder);
	fFolder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fFolder < 0) {
		status_t status = B_FROM_POSIX_ERROR(errno);
		*error = "cannot create a file beside " + fFinal + ": " + strerror_status(status);
		return status;
	}
	long limit = fpathconf(fFolder, _PC_NAME_MAX);
	std::string name = NameFor(path.filename().string(), int32(getpid()),
		limit > 0 ? size_t(limit) : size_t(NAME_MAX));
	if (name.empty()) {
		*error = "cannot create a file beside " + fFinal + ": " + strerror_status(B_NAME_TOO_LONG);
		Close();
		return B_NAME_TOO_LONG;
	}
	std::string pattern = (path.parent_path() / name).string();
	std::vector<char> buffer(pattern.begin(), pattern.end());
	buffer.push_back('\0');
	// mkstemps wants the number of bytes after the X's: ".kestrel-1234.mp4" makes 17.
	size_t suffix = name.size() - name.rfind(kMarker);
	// mkstemps opens with O_CREAT | O_EXCL.
	int fd = mkstemps(buffer.data(), int(suffix));
	if (fd < 0) {
		status_t status = B_FROM_POSIX_ERROR(errno);
		*error = "cannot create a file beside " + fFinal + ": " + strerror_status(status);
		Close();
		return status;
	}
	fcntl(fd, F_SETFD, FD_CLOEXEC);
	// mkstemps gives mode 0600. fchmod does not apply the umask, which is why mode_for takes it
	// off itself.
	fchmod(fd, mode_for(fFinal));
	flock(fd, LOCK_EX | LOCK_NB);
	// Kept open because closing it would give up the lock; Discard also needs it to empty the
	// file.
	fLock = fd;
	fPath = buffer.data();
	fName = fs::path(fPath).filename().string();
	return B_OK;
}

status_t
TemporaryOutput::Commit(std::string* error)
{
	if (fPath.empty())
		return B_NO_INIT;
	// rename replaces the output in one step, so a reader finds either the old movie or the whole
	// new one.
	if (rename(fPath.c_str(), fFinal.c_str()) != 0) {
		status_t status = B_FROM_POSIX_ERROR(errno);
		*error = "cannot move the finished movie to " + fFinal + ": " + strerror_status(status);
		Discard();
		return status;
	}
	fCommitted = true;
	// With no path left, a later Discard or the destructor has nothing to remove.
	fPath.clear();
	Close();
	return B_OK;
}

void
TemporaryOutput::Discard()
{
	if (!fPath.empty() && !fCommitted) {
		bool removed = fFolder >= 0 ? unlinkat(fFolder, fName.c_str(), 0) == 0
			: unlink(fPath.c_str()) == 0;
		// A folder made read-only meanwhile: at least the space comes back.
		if (!removed && errno != ENOENT && fLock >= 0)
			(void)ftruncate(fLock, 0);
	}
	fPath.clear();
	Close();
}

void
TemporaryOutput::Close()
{
	if (fLock >= 0)
		close(fLock);
	if (fFolder >= 0)
		close(fFolder);
	fLock = fFolder = -1;
	fName.clear();
}
