/*
 * Gives file nodes a base whose hooks refuse or do nothing, so a derived class overrides just
 * those it supports.
 */
#include "platform/media/FileInterface.h"

// A more derived class constructs the virtual base itself, and this name is then ignored.
BFileInterface::BFileInterface() : BMediaNode("BFileInterface")
{
	AddNodeKind(B_FILE_INTERFACE);
}

BFileInterface::~BFileInterface() = default;

status_t BFileInterface::GetNextFileFormat(int32*, media_file_format*)
{
	return B_ERROR;
}

void BFileInterface::DisposeFileFormatCookie(int32) {}

status_t BFileInterface::GetDuration(bigtime_t*)
{
	return B_ERROR;
}

status_t BFileInterface::SniffRef(const entry_ref&, char*, float*)
{
	return B_ERROR;
}

status_t BFileInterface::SetRef(const entry_ref&, bool, bigtime_t*)
{
	return B_ERROR;
}

status_t BFileInterface::GetRef(entry_ref*, char*)
{
	return B_ERROR;
}

