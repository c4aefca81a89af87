/*
 * Turns a status code into English text for messages and logs. A table of the program's own codes
 * is searched first; a negative code it does not hold is then treated as a negated errno value and
 * described by the C library, and whatever remains gets a fixed text. The table is constant and
 * nothing here is written after start, so threads can look up codes at the same time without a
 * lock.
 */
#include "platform/support/Errors.h"

#include <cstring>

namespace {

// One row of the table. The text is a string literal, so a pointer handed out from a row stays
// valid for the life of the program.
struct StatusText {
	int32_t status;
	const char* text;
};

// The first row with a matching status wins. If two names ever had the same value, the later row
// would compile without complaint but its text would never be returned. Order matters in no other
// way, so the grouping is for readers. A new status code needs a row here, or it falls through to
// the errno lookup or the unknown text.
const StatusText kTexts[] = {
	{B_OK, "No error"},
	{B_ERROR, "General system error"},

	{B_NO_MEMORY, "Out of memory"},
	{B_IO_ERROR, "I/O error"},
	{B_PERMISSION_DENIED, "Permission denied"},
	{B_BAD_INDEX, "Bad index"},
	{B_BAD_TYPE, "Bad type"},
	{B_BAD_VALUE, "Bad value"},
	{B_MISMATCHED_VALUES, "Mismatched values"},
	{B_NAME_NOT_FOUND, "Name not found"},
	{B_NAME_IN_USE, "Name in use"},
	{B_TIMED_OUT, "Operation timed out"},
	{B_INTERRUPTED, "Interrupted system call"},
	{B_WOULD_BLOCK, "Operation would block"},
	{B_CANCELED, "Operation canceled"},
	{B_NO_INIT, "Initialization failed"},
	{B_BUSY, "Device/File/Resource busy"},
	{B_NOT_ALLOWED, "Operation not allowed"},
	{B_BAD_DATA, "Bad data"},
	{B_DONT_DO_THAT, "Don't do that"},

	{B_BAD_SEM_ID, "Bad semaphore ID"},
	{B_NO_MORE_SEMS, "No more semaphores"},
	{B_BAD_THREAD_ID, "Bad thread ID"},
	{B_NO_MORE_THREADS, "No more threads"},
	{B_BAD_THREAD_STATE, "Thread is inappropriate state"},
	{B_BAD_TEAM_ID, "Operation on invalid team"},
	{B_NO_MORE_TEAMS, "No more teams"},
	{B_BAD_PORT_ID, "Bad port ID"},
	{B_NO_MORE_PORTS, "No more ports available"},

	{B_BAD_REPLY, "Bad reply"},
	{B_DUPLICATE_REPLY, "Duplicate reply"},
	{B_MESSAGE_TO_SELF, "Can't send message to self"},
	{B_BAD_HANDLER, "Bad handler"},
	{B_ALREADY_RUNNING, "Already running"},
	{B_LAUNCH_FAILED, "Launch failed"},
	{B_AMBIGUOUS_APP_LAUNCH, "Ambiguous app launch"},
	{B_UNKNOWN_MIME_TYPE, "Unknown MIME type"},
	{B_BAD_SCRIPT_SYNTAX, "Bad script syntax"},
	{B_LAUNCH_FAILED_NO_RESOLVE_LINK, "Could not resolve a link"},
	{B_LAUNCH_FAILED_EXECUTABLE, "File is mistakenly marked as executable"},
	{B_LAUNCH_FAILED_APP_NOT_FOUND, "Application could not be found"},
	{B_LAUNCH_FAILED_APP_IN_TRASH, "Application is in the trash"},
	{B_LAUNCH_FAILED_NO_PREFERRED_APP, "There is no preferred application for this type of file"},
	{B_LAUNCH_FAILED_FILES_APP_NOT_FOUND, "This file has a preferred app, but it could not be found"},
	{B_BAD_MIME_SNIFFER_RULE, "Bad sniffer rule"},
	{B_NOT_A_MESSAGE, "Data is not a message"},

	{B_FILE_ERROR, "Bad file descriptor"},
	{B_FILE_NOT_FOUND, "File not found"},
	{B_FILE_EXISTS, "File exists"},
	{B_ENTRY_NOT_FOUND, "No such file or directory"},
	{B_NAME_TOO_LONG, "File or directory name too long"},
	{B_NOT_A_DIRECTORY, "Not a directory"},
	{B_DIRECTORY_NOT_EMPTY, "Directory not empty"},
	{B_DEVICE_FULL, "No space left on device"},
	{B_READ_ONLY_DEVICE, "Read-only file system"},
	{B_IS_A_DIRECTORY, "Is a directory"},
	{B_NO_MORE_FDS, "Too many open files"},
	{B_CROSS_DEVICE_LINK, "Cross-device link"},
	{B_LINK_LIMIT, "Too many symbolic links"},
	{B_BUSTED_PIPE, "Broken pipe"},
	{B_UNSUPPORTED, "Operation not supported"},
	{B_PARTITION_TOO_SMALL, "Partition too small to contain filesystem"},

	{B_MEDIA_SYSTEM_FAILURE, "Media system failure"},
	{B_MEDIA_BAD_NODE, "Media node is not valid"},
	{B_MEDIA_NODE_BUSY, "Media node is busy"},
	{B_MEDIA_BAD_FORMAT, "Bad media format"},
	{B_MEDIA_BAD_BUFFER, "Media buffer is not valid"},
	{B_MEDIA_TOO_MANY_NODES, "Too many media nodes"},
	{B_MEDIA_TOO_MANY_BUFFERS, "Too many media buffers"},
	{B_MEDIA_NODE_ALREADY_EXISTS, "Media node already exists"},
	{B_MEDIA_BUFFER_ALREADY_EXISTS, "Media buffer already exists"},
	{B_MEDIA_CANNOT_SEEK, "Media node cannot seek"},
	{B_MEDIA_CANNOT_CHANGE_RUN_MODE, "Cannot change media run mode"},
	{B_MEDIA_APP_ALREADY_REGISTERED, "Application already registered with the media server"},
	{B_MEDIA_APP_NOT_REGISTERED, "Application not registered with the media server"},
	{B_MEDIA_CANNOT_RECLAIM_BUFFERS, "Cannot reclaim media buffers"},
	{B_MEDIA_BUFFERS_NOT_RECLAIMED, "Media buffers not reclaimed"},
	{B_MEDIA_TIME_SOURCE_STOPPED, "Media time source stopped"},
	{B_MEDIA_TIME_SOURCE_BUSY, "Media time source busy"},
	{B_MEDIA_BAD_SOURCE, "Media source is not valid"},
	{B_MEDIA_BAD_DESTINATION, "Media destination is not valid"},
	{B_MEDIA_ALREADY_CONNECTED, "Media node already connected"},
	{B_MEDIA_NOT_CONNECTED, "Media node not connected"},
	{B_MEDIA_BAD_CLIP_FORMAT, "Bad clipping format"},
	{B_MEDIA_ADDON_FAILED, "Media add-on failed"},
	{B_MEDIA_ADDON_DISABLED, "Media add-on disabled"},
	{B_MEDIA_CHANGE_IN_PROGRESS, "Media change in progress"},
	{B_MEDIA_STALE_CHANGE_COUNT, "Media stale change count"},
	{B_MEDIA_ADDON_RESTRICTED, "Media add-on restricted"},
	{B_MEDIA_NO_HANDLER, "Media has no handler"},
	{B_MEDIA_DUPLICATE_FORMAT, "Media duplicate format"},
	{B_MEDIA_REALTIME_DISABLED, "Media real-time disabled"},
	{B_MEDIA_REALTIME_UNAVAILABLE, "Media real-time unavailable"},

	{B_STREAM_NOT_FOUND, "Stream not found"},
	{B_SERVER_NOT_FOUND, "Server not found"},
	{B_RESOURCE_NOT_FOUND, "Resource not found"},
	{B_RESOURCE_UNAVAILABLE, "Resource unavailable"},
	{B_BAD_SUBSCRIBER, "Bad subscriber"},
	{B_SUBSCRIBER_NOT_ENTERED, "Subscriber not entered"},
	{B_BUFFER_NOT_AVAILABLE, "Buffer not available"},
	{B_LAST_BUFFER_ERROR, "Last buffer"},
	{B_MEDIA_NO_ENCODER, "No encoder for this format"},
	{B_MEDIA_NO_DECODER, "No decoder for this format"},
	{B_MEDIA_UNSUPPORTED_FILE, "Unsupported media file"},
	{B_LAST_BUFFER_ERROR_2, "Last buffer"},
	{B_MEDIA_NO_FRAME_TIMES, "The frames have no times and the stream no frame rate"},
	{B_MEDIA_FILE_IS_A_LIST, "a list of other files, not a movie"},
};

}  // namespace

// Never returns null, so the result can go straight into a format string. The caller must neither
// free nor change it. B_OK has a row too, which means success also yields a readable text.
const char* strerror_status(int32_t status)
{
	// A plain scan, which does not need the rows sorted. It comes before the errno lookup so that
	// a status with a row keeps the wording given there, even if its value also lies in the errno
	// range.
	for (const StatusText& entry : kTexts) {
		if (entry.status == status)
			return entry.text;
	}
	// Negative errno values carried as status codes.
	if (status < 0 && status > -4096) {
		// Only -4095 to -1 get here, the range Linux uses for negated errno values, so the
		// negation cannot overflow as it would for the lowest int32. Without a row of its own, -2
		// becomes 2, ENOENT, and gives "No such file or directory". Unlike strerror, this call
		// gives untranslated text, whatever the locale, and uses no shared buffer.
		const char* text = strerrordesc_np(-status);
		// The call returns null for numbers that are no errno value; 4095, for example, is in
		// range but names no error, so -4095 goes on to the last line.
		if (text != nullptr)
			return text;
	}
	// Reached by positive codes without a row, codes of -4096 and below without one, and numbers
	// in the errno range that the C library does not know. The number itself is not in the text,
	// so a caller that wants it shown must print it separately.
	return "Unknown error";
}
