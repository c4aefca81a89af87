// Movie file speed beside the ffmpeg program doing the same work in the
// same run: decoding 1280x720 H.264 to B_RGB32, encoding 320x240 frames
// with the default H.264 settings; and the peak memory of a reader of a
// 1920x1080 clip beside ffmpeg's for the same decode.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/mediafile/MediaFile.h"
#include "tools/ClipMaker.h"

namespace {

constexpr int kRuns = 3;

double now()
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs a shell command; gives its wall time in seconds (negative on failure)
// and, when asked, the peak memory of the children in kilobytes.
double run_timed(const std::string& command, long* peakKb = nullptr)
{
	double begin = now();
	pid_t child = fork();
	if (child == 0) {
		execl("/bin/sh", "sh", "-c", (command + " >/dev/null 2>&1").c_str(), (char*)nullptr);
		_exit(127);
	}
	int status = 0;
	struct rusage usage {};
	wait4(child, &status, 0, &usage);
	double elapsed = now() - begin;
	if (peakKb != nullptr)
		*peakKb = usage.ru_maxrss;
	return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

// Decodes every frame of the first track of `path` to B_RGB32.
int64 decode_all(const std::string& path)
{
	entry_ref ref(path.c_str());
	BMediaFile file(&ref);
	BMediaTrack* track = file.TrackAt(0);
	if (file.InitCheck() != B_OK || track == nullptr)
		return -1;
	media_format format;
	if (track->DecodedFormat(&format) != B_OK)
		return -1;
	std::vector<uint32> frame(size_t(format.u.raw_video.display.line_width) * format.u.raw_video.display.line_count);
	int64 frames = 0, count;
	while (track->ReadFrames(frame.data(), &count) == B_OK)
		frames++;
	return frames;
}

void row(const char* what, double ours, double reference, const char* unit, double limit)
{
	double ratio = ours / reference;
	printf("%-44s %10.3f %s %10.3f %s %7.2fx  (limit %.1fx) %s\n", what, ours, unit, reference, unit, ratio,
		limit, ratio <= limit ? "ok" : "OVER");
}

}  // namespace

int main(int argc, char** argv)
{
	// The reader alone, in a fresh process, for its peak memory.
	if (argc == 3 && std::string(argv[1]) == "--read")
		return decode_all(argv[2]) > 0 ? 0 : 1;
	if (argc == 2 && std::string(argv[1]) == "--idle")
		return 0;

	std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kestrel-bench-" + std::to_string(getpid()));
	std::filesystem::create_directories(dir);
	printf("%-44s %13s %13s %8s\n", "", "Kestrel", "ffmpeg CLI", "ratio");

	// Peak memory of a 1920x1080 reader, in a child process of its own.
	// It comes first, while this process is still small: children start
	// with their parent's peak. The clip is written by a child too.
	ClipSpec big;
	big.width = 1920;
	big.height = 1080;
	big.frames = 50;
	std::string clip1080 = (dir / "clip1080.mp4").string();
	pid_t writer = fork();
	if (writer == 0)
		_exit(write_test_clip(clip1080.c_str(), big) == B_OK ? 0 : 1);
	int written = 1;
	waitpid(writer, &written, 0);
	if (WIFEXITED(written) && WEXITSTATUS(written) == 0) {
		std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
		long readerKb = 0, idleKb = 0, cliKb = 0;
		run_timed("'" + self + "' --read '" + clip1080 + "'", &readerKb);
		run_timed("'" + self + "' --idle", &idleKb);
		run_timed("ffmpeg -v error -i '" + clip1080 + "' -vf format=bgra -f null -", &cliKb);
		printf("peak memory reading 1920x1080 H.264 (whole process; an idle one takes %.1f MB)\n", idleKb / 1024.0);
		printf("%-44s %10.1f MB %10.1f MB %7.2fx\n", "  resident", readerKb / 1024.0, cliKb / 1024.0,
			double(readerKb) / double(cliKb));
	}
	// Decoding.
	ClipSpec recipe;
	recipe.width = 1280;
	recipe.height = 720;
	recipe.fps = 25;
	recipe.frames = 250;
	std::string clip720 = (dir / "clip720.mp4").string();
	if (write_test_clip(clip720.c_str(), recipe) != B_OK) {
		fprintf(stderr, "cannot write %s\n", clip720.c_str());
		return 1;
	}
	double ours = 1e9, reference = 1e9;
	int64 frames = 0;
	for (int run = 0; run < kRuns; run++) {
		double begin = now();
		frames = decode_all(clip720);
		ours = std::min(ours, now() - begin);
		double cli = run_timed("ffmpeg -v error -i '" + clip720 + "' -vf format=bgra -f null -");
		if (cli > 0)
			reference = std::min(reference, cli);
	}
	printf("decode 1280x720 H.264 to B_RGB32 (%lld frames)\n", (long long)frames);
	row("  seconds", ours, reference, "s", 1.1);

	// Encoding.
	const int64 kEncodeFrames = 300;
	std::vector<uint32> frames320(size_t(kEncodeFrames) * 320 * 240);
	for (int64 i = 0; i < kEncodeFrames; i++)
		draw_test_frame(frames320.data() + size_t(i) * 320 * 240, 320, 240, i);
	std::string raw = (dir / "frames.bgra").string();
	{
		std::ofstream out(raw, std::ios::binary);
		out.write(reinterpret_cast<const char*>(frames320.data()), std::streamsize(frames320.size() * 4));
	}
	media_file_format mp4;
	media_codec_info h264;
	get_file_format_by_name("mp4", &mp4);
	get_encoder_by_name("libx264", &h264);
	ours = 1e9;
	reference = 1e9;
	for (int run = 0; run < kRuns; run++) {
		std::string path = (dir / "ours.mp4").string();
		double begin = now();
		{
			entry_ref ref(path.c_str());
			BMediaFile file(&ref, &mp4, B_MEDIA_FILE_REPLACE_MODE);
			media_format format;
			format.type = B_MEDIA_RAW_VIDEO;
			format.u.raw_video.field_rate = 29.97f;
			format.u.raw_video.display.format = B_RGB32;
			format.u.raw_video.display.line_width = 320;
			format.u.raw_video.display.line_count = 240;
			format.u.raw_video.display.bytes_per_row = 1280;
			BMediaTrack* track = file.CreateTrack(&format, &h264);
			if (track == nullptr || file.CommitHeader() != B_OK)
				return 1;
			for (int64 i = 0; i < kEncodeFrames; i++)
				track->WriteFrames(frames320.data() + size_t(i) * 320 * 240, 1);
			file.CloseFile();
		}
		ours = std::min(ours, now() - begin);
		double cli = run_timed("ffmpeg -v error -y -f rawvideo -pix_fmt bgra -s 320x240 -r 30000/1001 -i '" + raw
			+ "' -c:v libx264 -preset medium -crf 18 -pix_fmt yuv420p '" + (dir / "cli.mp4").string() + "'");
		if (cli > 0)
			reference = std::min(reference, cli);
	}
	printf("encode 320x240 with the default H.264 settings (%lld frames)\n", (long long)kEncodeFrames);
	row("  seconds", ours, reference, "s", 1.1);

	std::filesystem::remove_all(dir);
	return 0;
}
