/*
 * Feeds a demuxer from one file descriptor through read and seek callbacks, and takes over the
 * hooks by which it would open files itself. open_file_input makes the descriptor, its FileInput
 * and the buffer, and close_file_input takes all three apart with the context. confine_to_file
 * ties such an input to a demuxer; a later request to open something reaches open_only_the_file,
 * which gives a new input on the same path or refuses.
 */
#include "platform/mediafile/FileInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mediafile {

namespace {

constexpr int kBufferSize = 64 * 1024;

struct FileInput {
	int fd = -1;
};

int read_input(void* opaque, uint8_t* buffer, int size)
{
	int fd = static_cast<FileInput*>(opaque)->fd;
	for (;;) {
		ssize_t got = read(fd, buffer, size_t(size));
		if (got > 0)
			return int(got);
		// The library expects the end of the file as a code of its own, not as a read of 0 bytes.
		if (got == 0)
			return AVERROR_EOF;
		// A signal during the read is no error: the read is tried again.
		if (errno != EINTR)
			return AVERROR(errno);
	}
}

int64_t seek_input(void* opaque, int64_t offset, int whence)
{
	int fd = static_cast<FileInput*>(opaque)->fd;
	// This asks for the file's size and must leave the read position where it is.
	if (whence & AVSEEK_SIZE) {
		struct stat info;
		return fstat(fd, &info) == 0 ? int64_t(info.st_size) : AVERROR(errno);
	}
	// The force flag may come mixed into `whence`; lseek would refuse the value with it.
	off_t at = lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
	return at < 0 ? AVERROR(errno) : int64_t(at);
}

int open_only_the_file(AVFormatContext* context, AVIOContext** pb, const char* url, int flags,
	AVDictionary**)
{
	// A nested demuxer (a list's entries) gets a copy of the hooks but is
	// another context.
	auto* confinement = static_cast<FileConfinement*>(context->opaque);
	// The name must match to the letter, prefix included, and the request must be for reading.
	if ((flags & AVIO_FLAG_WRITE) || confinement == nullptr || confinement->context != context
		|| url == nullptr || confinement->url != url)
		return AVERROR(EPERM);
	std::string path = confinement->url.substr(strlen("file:"));
	// The second input has a descriptor and so a position of its own; reading it does not move the
	// first.
	return open_file_input(path, pb) == B_OK ? 0 : AVERROR(EPERM);
}

int close_own_file(AVFormatContext*, AVIOContext* pb)
{
	close_file_input(&pb);
	return 0;
}

}  // namespace

status_t open_file_input(const std::string& path, AVIOContext** input)
{
	*input = nullptr;
	// Without O_NONBLOCK a FIFO would block here until a writer came.
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
	if (fd < 0)
		return B_FROM_POSIX_ERROR(errno);
	struct stat info;
	if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
		bool folder = S_ISDIR(info.st_mode);
		close(fd);
		return folder ? B_IS_A_DIRECTORY : B_MEDIA_UNSUPPORTED_FILE;
	}
	// Only the open had to return at once; reads may wait from here on.
	fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
	FileInput* file = new FileInput{fd};
	uint8_t* buffer = static_cast<uint8_t*>(av_malloc(kBufferSize));
	AVIOContext* made = buffer != nullptr
		? avio_alloc_context(buffer, kBufferSize, 0, file, read_input, nullptr, seek_input)
		: nullptr;
	// The buffer passes to the context only when one is made, so a failure leaves all three to be
	// released here.
	if (made == nullptr) {
		av_free(buffer);
		close(fd);
		delete file;
		return B_NO_MEMORY;
	}
	*input = made;
	return B_OK;
}

void close_file_input(AVIOContext** input)
{
	if (input == nullptr || *input == nullptr)
		return;
	FileInput* file = static_cast<FileInput*>((*input)->opaque);
	// The library may have replaced the buffer since it was made, so the one the context holds now
	// is freed. Freeing the context alone would leave it behind.
	av_freep(&(*input)->buffer);
	avio_context_free(input);
	if (file != nullptr) {
		close(file->fd);
		delete file;
	}
}

void confine_to_file(AVFormatContext* context, AVIOContext* input,
	FileConfinement* confinement)
{
	confinement->context = context;
	context->pb = input;
	// With this flag the library leaves the input alone when it closes the context; the owner
	// closes it afterwards.
	context->flags |= AVFMT_FLAG_CUSTOM_IO;
	context->opaque = confinement;
	context->io_open = open_only_the_file;
	context->io_close2 = close_own_file;
}

bool is_list_format(const AVInputFormat* format)
{
	if (format == nullptr || format->name == nullptr)
		return false;
	// Demuxers whose files name other files or addresses to read.
	static const char* const kLists[] = {"concat", "hls", "dash", "imf", "sdp",
		"webm_dash_manifest"};
	for (const char* name : kLists) {
		if (strcmp(format->name, name) == 0)
			return true;
	}
	return false;
}

}  // namespace mediafile
