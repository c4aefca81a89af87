/*
 * Gives tests a folder to write in and runs outside programs through the shell. The paths made
 * here hang off scratch_dir, which is settled once per process. probe_fields turns ffprobe's
 * output into key and value callbacks, and probe_video gathers those into a ProbeInfo.
 */
#include "tests/support/TestSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {

std::string scratch_dir()
{
	// The lambda runs on the first call only, so later changes to KESTREL_TEST_TMP have no effect.
	// With it set to /tmp/a, process 42 gets /tmp/a/42.
	static const std::string dir = [] {
		const char* base = getenv("KESTREL_TEST_TMP");
		std::filesystem::path path = base != nullptr && base[0] != '\0'
			? std::filesystem::path(base)
			: std::filesystem::temp_directory_path() / "kestrel-tests";
		path /= std::to_string(getpid());
		std::filesystem::create_directories(path);
		return path.string();
	}();
	return dir;
}

std::string scratch_path(const std::string& name)
{
	return scratch_dir() + "/" + name;
}

std::string make_clip(const std::string& name, const ClipSpec& recipe)
{
	std::string path = scratch_path(name);
	return write_test_clip(path.c_str(), recipe) == B_OK ? path : std::string();
}

std::string write_file(const std::string& name, const void* data, size_t bytes)
{
	std::string path = scratch_path(name);
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(static_cast<const char*>(data), std::streamsize(bytes));
	return path;
}

int run_quiet(const std::string& command)
{
	std::string full = command + " >/dev/null 2>&1";
	int status = system(full.c_str());
	// A shell ended by a signal has no exit status and gives -1.
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool probe_fields(const std::string& options, const std::string& path,
	const std::function<void(const std::string& key, const std::string& value)>& field)
{
	std::string command = "ffprobe -v error " + options + " -of default=nw=1 '" + path
		+ "' 2>/dev/null";
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr)
		return false;
	std::string output;
	char chunk[256];
	while (fgets(chunk, sizeof(chunk), pipe) != nullptr)
		output += chunk;
	// pclose waits for the command and returns its status; lines already read still go to `field`
	// when it failed.
	const bool ok = pclose(pipe) == 0;
	std::istringstream lines(output);
	std::string line;
	while (std::getline(lines, line)) {
		// Splits at the first '=', so a value may hold more: a=b=c gives a and b=c.
		size_t eq = line.find('=');
		if (eq != std::string::npos)
			field(line.substr(0, eq), line.substr(eq + 1));
	}
	return ok;
}

ProbeInfo probe_video(const std::string& path)
{
	// frames and duration stay -1 where ffprobe answers N/A, which keeps unknown apart from 0.
	ProbeInfo info;
	info.ok = probe_fields("-select_streams v:0 -count_frames -show_entries "
		"stream=codec_name,pix_fmt,width,height,nb_read_frames:format=duration", path,
		[&](const std::string& key, const std::string& value) {
			if (key == "codec_name")
				info.codec = value;
			else if (key == "pix_fmt")
				info.pixel_format = value;
			else if (key == "width")
				info.width = atoi(value.c_str());
			else if (key == "height")
				info.height = atoi(value.c_str());
			else if (key == "nb_read_frames" && value != "N/A")
				info.frames = atol(value.c_str());
			else if (key == "duration" && value != "N/A")
				info.duration = atof(value.c_str());
		});
	if (info.codec.empty())
		info.ok = false;
	return info;
}

}  // namespace testsupport

// The HEVC encoder library keeps a few blocks of global state until exit.
extern "C" const char* __lsan_default_suppressions()
{
	// LeakSanitizer finds this function by name, hence the C linkage, and ignores leaks whose
	// stack matches libx265.
	return "leak:libx265\n";
}
