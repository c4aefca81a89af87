/*
 * Checks the texts that strerror_status gives for status codes. One test pins the exact wording of
 * common codes, one covers codes outside the table and those made from errno values, and the last
 * goes through a long list of named codes to see that each has a text of its own. A new code
 * belongs in that list, or a missing or repeated text goes unnoticed.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "platform/support/SupportDefs.h"

namespace {

TEST(ErrorsTest, TextsOfStatusCodes)
{
	struct Case {
		status_t status;
		const char* text;
	};
	// The wording is compared exactly, so changing a text in the library means changing it here as
	// well.
	const Case cases[] = {
		{B_OK, "No error"},
		{B_ERROR, "General system error"},
		{B_BAD_INDEX, "Bad index"},
		{B_BAD_VALUE, "Bad value"},
		{B_BAD_TYPE, "Bad type"},
		{B_NAME_NOT_FOUND, "Name not found"},
		{B_TIMED_OUT, "Operation timed out"},
		{B_WOULD_BLOCK, "Operation would block"},
		{B_BAD_SEM_ID, "Bad semaphore ID"},
		{B_BAD_THREAD_ID, "Bad thread ID"},
		{B_BAD_PORT_ID, "Bad port ID"},
		{B_NOT_A_MESSAGE, "Data is not a message"},
		{B_MEDIA_BAD_FORMAT, "Bad media format"},
		{B_MEDIA_BAD_SOURCE, "Media source is not valid"},
		{B_MEDIA_BAD_DESTINATION, "Media destination is not valid"},
		{B_ENTRY_NOT_FOUND, "No such file or directory"},
	};
	for (const Case& c : cases)
		EXPECT_STREQ(strerror_status(c.status), c.text) << c.status;
}

TEST(ErrorsTest, UnknownAndPosixCodes)
{
	// Two ways to be unknown: a positive number, which no errno conversion gives, and an offset of
	// 0xfff from the base of the general errors.
	EXPECT_STREQ(strerror_status(12345), "Unknown error");
	EXPECT_STREQ(strerror_status(B_GENERAL_ERROR_BASE + 0xfff), "Unknown error");
	// Converted errno values must read just as the C library words them, so the expectation calls
	// strerror and does not spell out a text that differs between systems.
	EXPECT_STREQ(strerror_status(B_FROM_POSIX_ERROR(ENOENT)), strerror(ENOENT));
	EXPECT_STREQ(strerror_status(B_FROM_POSIX_ERROR(EACCES)), strerror(EACCES));
	// The macro takes either sign and gives the negative one, so converting an already negative
	// code leaves it as it is.
	EXPECT_EQ(B_FROM_POSIX_ERROR(EINVAL), -EINVAL);
	EXPECT_EQ(B_FROM_POSIX_ERROR(-EINVAL), -EINVAL);
}

TEST(ErrorsTest, EveryNamedCodeHasItsOwnText)
{
	// A code that falls back to "Unknown error", or two codes that read the
	// same, would make a failure message useless.
	const status_t codes[] = {B_NO_MEMORY, B_IO_ERROR, B_PERMISSION_DENIED, B_BAD_INDEX,
		B_BAD_TYPE, B_BAD_VALUE, B_MISMATCHED_VALUES, B_NAME_NOT_FOUND, B_NAME_IN_USE,
		B_TIMED_OUT, B_INTERRUPTED, B_WOULD_BLOCK, B_CANCELED, B_NO_INIT, B_BUSY, B_NOT_ALLOWED,
		B_BAD_DATA, B_DONT_DO_THAT, B_BAD_SEM_ID, B_NO_MORE_SEMS, B_BAD_THREAD_ID,
		B_NO_MORE_THREADS, B_BAD_THREAD_STATE, B_BAD_TEAM_ID, B_NO_MORE_TEAMS, B_BAD_PORT_ID,
		B_NO_MORE_PORTS, B_BAD_REPLY, B_DUPLICATE_REPLY, B_MESSAGE_TO_SELF, B_BAD_HANDLER,
		B_ALREADY_RUNNING, B_NOT_A_MESSAGE, B_FILE_ERROR, B_FILE_NOT_FOUND, B_FILE_EXISTS,
		B_ENTRY_NOT_FOUND, B_NAME_TOO_LONG, B_NOT_A_DIRECTORY, B_DIRECTORY_NOT_EMPTY,
		B_DEVICE_FULL, B_READ_ONLY_DEVICE, B_IS_A_DIRECTORY, B_NO_MORE_FDS, B_BUSTED_PIPE,
		B_UNSUPPORTED, B_MEDIA_SYSTEM_FAILURE, B_MEDIA_BAD_NODE, B_MEDIA_NODE_BUSY,
		B_MEDIA_BAD_FORMAT, B_MEDIA_BAD_BUFFER, B_MEDIA_TOO_MANY_NODES,
		B_MEDIA_TOO_MANY_BUFFERS, B_MEDIA_NODE_ALREADY_EXISTS, B_MEDIA_BUFFER_ALREADY_EXISTS,
		B_MEDIA_CANNOT_SEEK, B_MEDIA_CANNOT_CHANGE_RUN_MODE, B_MEDIA_TIME_SOURCE_STOPPED,
		B_MEDIA_TIME_SOURCE_BUSY, B_MEDIA_BAD_SOURCE, B_MEDIA_BAD_DESTINATION,
		B_MEDIA_ALREADY_CONNECTED, B_MEDIA_NOT_CONNECTED, B_MEDIA_BAD_CLIP_FORMAT,
		B_MEDIA_ADDON_FAILED, B_MEDIA_CHANGE_IN_PROGRESS, B_MEDIA_NO_HANDLER,
		B_STREAM_NOT_FOUND, B_RESOURCE_NOT_FOUND, B_RESOURCE_UNAVAILABLE,
		B_BUFFER_NOT_AVAILABLE, B_MEDIA_NO_ENCODER, B_MEDIA_NO_DECODER,
		B_MEDIA_UNSUPPORTED_FILE};
	std::set<std::string> seen;
	for (status_t code : codes) {
		std::string text = strerror_status(code);
		// EXPECT and not ASSERT, so one run reports every code that lacks a text.
		EXPECT_NE(text, "Unknown error") << code;
		// insert gives false in second when the text is already in the set, which means an earlier
		// code in the list reads the same.
		EXPECT_TRUE(seen.insert(text).second) << "\"" << text << "\" used twice";
	}
}

}  // namespace
