// Runs kestrel-render as a user would, from a folder, and collects its exit
// status and what it printed.
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

struct RunResult {
	int status = -1;
	std::string out, err;
};

inline std::string
slurp(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `shell` runs before the program in the same shell ("ulimit -f 64 &&").
inline RunResult
RunRender(const std::string& args, const std::string& folder = ".", const std::string& shell = "")
{
	std::string outFile = folder + "/stdout.txt", errFile = folder + "/stderr.txt";
	std::string command = "cd '" + folder + "' && " + shell + " '" KESTREL_RENDER_PATH "' " + args
		+ " >'" + outFile + "' 2>'" + errFile + "' </dev/null";
	int raw = system(command.c_str());
	RunResult run;
	run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
	run.out = slurp(outFile);
	run.err = slurp(errFile);
	return run;
}

inline int
Lines(const std::string& text)
{
	return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}
