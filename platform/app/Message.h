// A message: a 32-bit code and named, typed fields, each an array of values.
// A missing field, a wrong type or an index past the end gives an error and
// leaves the output untouched.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/app/AppDefs.h"
#include "platform/storage/EntryRef.h"
#include "platform/support/SupportDefs.h"

class BHandler;
class BLooper;
class BMessenger;

class BMessage {
public:
	uint32 what;

	BMessage();
	explicit BMessage(uint32 what);
	BMessage(const BMessage& other);
	BMessage& operator=(const BMessage& other);
	virtual ~BMessage();

	// Fields.
	status_t AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
		bool fixedSize = true, int32 count = 1);
	status_t AddBool(const char* name, bool value);
	status_t AddInt8(const char* name, int8 value);
	status_t AddInt16(const char* name, int16 value);
	status_t AddInt32(const char* name, int32 value);
	status_t AddInt64(const char* name, int64 value);
	status_t AddFloat(const char* name, float value);
	status_t AddDouble(const char* name, double value);
	status_t AddString(const char* name, const char* value);
	status_t AddString(const char* name, const std::string& value);
	status_t AddPointer(const char* name, const void* value);
	status_t AddRef(const char* name, const entry_ref* ref);
	status_t AddMessage(const char* name, const BMessage* message);
	status_t AddMessenger(const char* name, const BMessenger& messenger);

	status_t FindData(const char* name, type_code type, int32 index, const void** data,
		ssize_t* numBytes) const;
	status_t FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const;
	status_t FindBool(const char* name, bool* value) const;
	status_t FindBool(const char* name, int32 index, bool* value) const;
	status_t FindInt8(const char* name, int8* value) const;
	status_t FindInt8(const char* name, int32 index, int8* value) const;
	status_t FindInt16(const char* name, int16* value) const;
	status_t FindInt16(const char* name, int32 index, int16* value) const;
	status_t FindInt32(const char* name, int32* value) const;
	status_t FindInt32(const char* name, int32 index, int32* value) const;
	status_t FindInt64(const char* name, int64* value) const;
	status_t FindInt64(const char* name, int32 index, int64* value) const;
	status_t FindFloat(const char* name, float* value) const;
	status_t FindFloat(const char* name, int32 index, float* value) const;
	status_t FindDouble(const char* name, double* value) const;
	status_t FindDouble(const char* name, int32 index, double* value) const;
	status_t FindString(const char* name, const char** value) const;
	status_t FindString(const char* name, int32 index, const char** value) const;
	status_t FindString(const char* name, std::string* value) const;
	status_t FindString(const char* name, int32 index, std::string* value) const;
	status_t FindPointer(const char* name, void** value) const;
	status_t FindPointer(const char* name, int32 index, void** value) const;
	status_t FindRef(const char* name, entry_ref* ref) const;
	status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
	status_t FindMessage(const char* name, BMessage* message) const;
	status_t FindMessage(const char* name, int32 index, BMessage* message) const;
	status_t FindMessenger(const char* name, BMessenger* messenger) const;

	status_t ReplaceData(const char* name, type_code type, int32 index, const void* data,
		ssize_t numBytes);
	status_t ReplaceBool(const char* name, bool value);
	status_t ReplaceInt8(const char* name, int8 value);
	status_t ReplaceInt16(const char* name, int16 value);
	status_t ReplaceInt32(const char* name, int32 value);
	status_t ReplaceInt64(const char* name, int64 value);
	status_t ReplaceFloat(const char* name, float value);
	status_t ReplaceDouble(const char* name, double value);
	status_t ReplaceString(const char* name, const char* value);
	status_t ReplacePointer(const char* name, const void* value);
	status_t ReplaceRef(const char* name, const entry_ref* ref);
	status_t ReplaceMessage(const char* name, const BMessage* message);

	status_t RemoveName(const char* name);
	status_t RemoveData(const char* name, int32 index = 0);
	status_t MakeEmpty();
	bool IsEmpty() const;
	bool HasData(const char* name, type_code type = B_ANY_TYPE, int32 index = 0) const;
	// Type and count of a field; B_NAME_NOT_FOUND when there is none.
	status_t GetInfo(const char* name, type_code* type, int32* count = nullptr) const;
	int32 CountNames(type_code type = B_ANY_TYPE) const;
	// The index-th field of the given type (B_ANY_TYPE: of any type), in the
	// order the fields were added; B_BAD_INDEX past the last one.
	status_t GetInfo(type_code type, int32 index, const char** nameFound, type_code* typeFound,
		int32* countFound = nullptr) const;

	// Flattened form: a byte string that Unflatten turns back into an equal
	// message. Pointers travel as numbers and are only meaningful in this process.
	// Unflatten checks every length against the buffer: bytes that are not a
	// whole message give B_NOT_A_MESSAGE (wrong header) or B_BAD_DATA, and
	// leave the message as it was. Bytes after the message are ignored.
	ssize_t FlattenedSize() const;
	status_t Flatten(char* buffer, ssize_t size) const;
	std::string Flatten() const;
	status_t Unflatten(const char* buffer, ssize_t size);

	// Delivery details, set by the looper that dispatches the message.
	bool WasDropped() const { return fDropped; }
	bool IsSourceWaiting() const { return false; }
	// Replies go to the handler named as replyTo when the message was posted;
	// B_BAD_REPLY when there is none or it is gone.
	status_t SendReply(uint32 command);
	status_t SendReply(BMessage* reply);
	void PrintToStream() const;

	// Set by the interface layer for a dropped message.
	void SetDropped(bool dropped) { fDropped = dropped; }
	void SetReplyTarget(const BMessenger& target);

private:
	struct Field;
	std::vector<Field>* fFields;
	BMessenger* fReplyTo;
	bool fDropped;

	Field* FindField(const char* name, type_code type, status_t* error) const;
	status_t AddValue(const char* name, type_code type, const void* data, size_t size,
		bool fixedSize);
	status_t UnflattenNested(const char* buffer, size_t size, int depth);
	status_t FindValue(const char* name, type_code type, int32 index, const void** data,
		ssize_t* size) const;
};
