// Counts how often files are opened, by anyone, through the kernel's file
// notices (inotify): an independent look at what the program opens.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

class OpenCounter {
public:
	explicit OpenCounter(const std::vector<std::string>& paths)
	{
		fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
		// The closes come between the opens, so that two opens one after
		// the other are not merged into one notice.
		for (const std::string& path : paths)
			watches[inotify_add_watch(fd, path.c_str(), IN_OPEN | IN_CLOSE_NOWRITE)] = path;
	}
	~OpenCounter()
	{
		if (fd >= 0)
			close(fd);
	}
	OpenCounter(const OpenCounter&) = delete;
	OpenCounter& operator=(const OpenCounter&) = delete;

	bool IsValid() const { return fd >= 0 && watches.count(-1) == 0; }
	// The opens of `path` since the counter was made.
	int Opens(const std::string& path)
	{
		Read();
		return opens[path];
	}

private:
	void Read()
	{
		alignas(inotify_event) char buffer[4096];
		for (;;) {
			ssize_t got = read(fd, buffer, sizeof(buffer));
			if (got <= 0)
				return;
			for (ssize_t at = 0; at < got;) {
				const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
				if ((event->mask & IN_OPEN) != 0 && watches.count(event->wd) != 0)
					opens[watches[event->wd]]++;
				at += ssize_t(sizeof(inotify_event) + event->len);
			}
		}
	}

	int fd = -1;
	std::map<int, std::string> watches;
	std::map<std::string, int> opens;
};
