/*
 * Runs child programs with posix_spawnp and gathers their results. spawn sets up a child's
 * descriptors; start_process points them at a log file and returns at once, while run_process
 * points them at a pipe, reads it to its end and then waits. A process id from start_process has
 * to go to wait_process once, or the ended child stays a zombie.
 */
#include "cli/farm/FarmProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

extern char** environ;

namespace {

pid_t
spawn(const std::vector<std::string>& words, int outFd)
{
	std::vector<char*> argv;
	for (const std::string& word : words)
		argv.push_back(const_cast<char*>(word.c_str()));
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	// The copies made by dup2 lose close-on-exec, so the child keeps them while the O_CLOEXEC
	// original closes.
	posix_spawn_file_actions_adddup2(&actions, outFd, 1);
	posix_spawn_file_actions_adddup2(&actions, outFd, 2);
	pid_t process = -1;
	int failed = posix_spawnp(&process, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	return failed == 0 ? process : -1;
}

}  // namespace

pid_t
start_process(const std::vector<std::string>& words, const std::string& logPath)
{
	int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	if (fd < 0)
		return -1;
	pid_t process = spawn(words, fd);
	close(fd);
	return process;
}

int
wait_process(pid_t process)
{
	int raw = 0;
	while (waitpid(process, &raw, 0) < 0) {
		if (errno != EINTR)
			return -1;
	}
	if (WIFEXITED(raw))
		return WEXITSTATUS(raw);
	return WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
}

ProcessResult
run_process(const std::vector<std::string>& words)
{
	ProcessResult result;
	int pipeFds[2];
	if (pipe2(pipeFds, O_CLOEXEC) != 0)
		return result;
	pid_t process = spawn(words, pipeFds[1]);
	// While the parent holds the write end, read would never return 0, even when the child has
	// ended or never started.
	close(pipeFds[1]);
	char buffer[4096];
	ssize_t got;
	while ((got = read(pipeFds[0], buffer, sizeof(buffer))) != 0) {
		if (got < 0) {
			if (errno == EINTR)
				continue;
			break;
		}
		result.output.append(buffer, size_t(got));
	}
	close(pipeFds[0]);
	if (process < 0) {
		result.output = "cannot run " + words.front();
		return result;
	}
	// Waits only after draining the pipe: a child blocked on a full pipe would never end.
	result.status = wait_process(process);
	return result;
}

std::string
last_line(const std::string& text)
{
	size_t end = text.find_last_not_of("\n\r ");
	if (end == std::string::npos)
		return std::string();
	// For "a\nb\n\n", end is 2 and the newline before it is at 1, so the result is "b".
	size_t start = text.rfind('\n', end);
	return text.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start == std::string::npos ? 0 : start + 1));
}

std::string
read_text(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
