#include "render/TemporaryOutput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/support/Errors.h"

namespace fs = std::filesystem;

namespace {

// The mode a new file gets: that of the movie it replaces, else 0666 less
// the process's umask (read without changing it).
mode_t
mode_for(const std::string& finalPath)
{
	struct stat info;
	if (stat(finalPath.c_str(), &info) == 0)
		return info.st_mode & 07777;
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

}  // namespace

TemporaryOutput::~TemporaryOutput()
{
	Discard();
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
	std::string extension = path.extension().string();
	std::string name = "." + path.stem().string() + "-XXXXXX" + extension;
	std::string pattern = (path.parent_path() / name).string();
	std::vector<char> buffer(pattern.begin(), pattern.end());
	buffer.push_back('\0');
	// mkstemps opens with O_CREAT | O_EXCL.
	int fd = mkstemps(buffer.data(), int(extension.size()));
	if (fd < 0) {
		status_t status = B_FROM_POSIX_ERROR(errno);
		*error = "cannot create a file beside " + fFinal + ": " + strerror_status(status);
		return status;
	}
	fchmod(fd, mode_for(fFinal));
	close(fd);
	fPath = buffer.data();
	return B_OK;
}

status_t
TemporaryOutput::Commit(std::string* error)
{
	if (fPath.empty())
		return B_NO_INIT;
	if (rename(fPath.c_str(), fFinal.c_str()) != 0) {
		status_t status = B_FROM_POSIX_ERROR(errno);
		*error = "cannot move the finished movie to " + fFinal + ": " + strerror_status(status);
		Discard();
		return status;
	}
	fCommitted = true;
	fPath.clear();
	return B_OK;
}

void
TemporaryOutput::Discard()
{
	if (!fPath.empty() && !fCommitted)
		unlink(fPath.c_str());
	fPath.clear();
}
