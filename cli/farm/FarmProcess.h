// Programs kestrel-farm runs (kestrel-render, the scheduler's commands):
// started from argument vectors, never through a shell.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct ProcessResult {
	int status = -1;     // the exit status, 128 + the signal's number when killed
	std::string output;  // standard output and error
};

// Starts `words` (the program first, looked up in PATH without a slash)
// with standard output and error going to `logPath`; -1 when it cannot start.
pid_t start_process(const std::vector<std::string>& words, const std::string& logPath);
// Waits for it: its exit status.
int wait_process(pid_t process);
// Runs `words` to their end, collecting what they print.
ProcessResult run_process(const std::vector<std::string>& words);

// The last line of a text that is not empty.
std::string last_line(const std::string& text);
std::string read_text(const std::string& path);
