/*
 * Starts programs directly from an argument list and reports how they end. After a successful
 * spawn, a detached thread waits for the child, so it does not linger as a zombie, and passes the
 * result to the callback. Opening a folder is the same launch with xdg-open.
 */
#include "platform/storage/Launch.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

status_t launch_program(const std::vector<std::string>& arguments,
	std::function<void(bool succeeded)> ended)
{
	if (arguments.empty() || arguments[0].empty())
		return B_BAD_VALUE;
	std::vector<char*> argv;
	// These pointers borrow from `arguments`, which outlives the spawn call.
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);
	pid_t child = -1;
	// The error comes back as the return value, not through errno.
	int error = posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
	if (error != 0)
		return B_FROM_POSIX_ERROR(error);
	// Nobody waits for the program; a small thread collects its exit.
	std::thread([child, ended = std::move(ended)]() {
		int status = 0;
		bool reaped = waitpid(child, &status, 0) == child;
		// An empty callback would throw if called. Death by a signal counts as failure, like a
		// nonzero exit status.
		if (ended)
			ended(reaped && WIFEXITED(status) && WEXITSTATUS(status) == 0);
	}).detach();
	return B_OK;
}

status_t show_in_file_manager(const char* folder, std::function<void(bool succeeded)> ended)
{
	if (folder == nullptr || folder[0] == '\0')
		return B_BAD_VALUE;
	return launch_program({"xdg-open", folder}, std::move(ended));
}
