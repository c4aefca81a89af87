/*
 * Implements a message as a list of uniquely named fields, each with one type and one or more
 * values kept as raw bytes. Typed Add calls go through AddValue(), Find calls through FindValue()
 * and Replace calls through ReplaceData(), so the checks of size, type and text stand in few
 * places. Flatten() turns the fields into a byte string; UnflattenNested() reads one back and
 * changes the message only after all of it has passed. Nested messages are stored in that same
 * flattened form. Nothing here locks, so threads sharing a message must do so themselves.
 */
#include "platform/app/Message.h"

#include <cinttypes>
#include <cstring>
#include <set>
#include <type_traits>

#include "platform/app/Messenger.h"
#include "platform/support/Diagnostics.h"

// Each field keeps its values as separate byte vectors: moving a field keeps
// the bytes in place, so FindString/FindData pointers stay valid until the
// message itself changes that field or is deleted.
struct BMessage::Field {
	std::string name;
	type_code type;
	// When set, a value whose size differs from the stored ones is refused.
	bool fixedSize;
	// Not empty once a field is in the message: RemoveData() drops a field with its last value, so
	// values[0] can be read unchecked.
	std::vector<std::vector<char>> values;
};

namespace {

// Flattened layout, all integers little-endian:
//   header:  magic "KMSG", uint32 version, uint32 total size, uint32 what,
//            uint32 field count
//   field:   uint32 type, uint8 flags (bit 0: fixed size), uint16 name length,
//            name bytes, uint32 value count, then per value uint32 size + bytes
// Nested messages are values holding their own flattened form.
constexpr char kMagic[4] = {'K', 'M', 'S', 'G'};
constexpr uint32 kVersion = 1;
// The magic's 4 bytes and four uint32 values: 4 + 4 * 4 = 20.
constexpr size_t kHeaderSize = 20;
constexpr uint8 kFixedSizeFlag = 0x01;
// Deeper nesting than this is refused, so garbage cannot exhaust the stack.
constexpr int kMaxDepth = 64;

// AddMessenger() stores the object's raw bytes and copy_value() restores them with memcpy, which
// is defined only for such types.
static_assert(std::is_trivially_copyable_v<BMessenger>);

// The byte size of a value of a known fixed-size type, or 0 when the type
// has values of any size.
size_t fixed_size_of(type_code type)
{
	switch (type) {
		case B_BOOL_TYPE:
		case B_INT8_TYPE:
			return 1;
		case B_INT16_TYPE:
			return 2;
		case B_INT32_TYPE:
		case B_FLOAT_TYPE:
			return 4;
		case B_INT64_TYPE:
		case B_DOUBLE_TYPE:
		case B_POINT_TYPE:
			return 8;
		case B_RECT_TYPE:
			return 16;
		// Depends on the build: a flattened pointer is accepted only where pointers have the same
		// size.
		case B_POINTER_TYPE:
			return sizeof(void*);
		case B_MESSENGER_TYPE:
			return sizeof(BMessenger);
		default:
			return 0;
	}
}

// Values of these types are handed out as C strings, so every way into a message must see to the
// final null byte.
bool is_text_type(type_code type)
{
	return type == B_STRING_TYPE || type == B_REF_TYPE;
}

// The size test comes first, as an empty value has no last byte to look at.
bool is_terminated(const char* data, size_t size)
{
	return size > 0 && data[size - 1] == '\0';
}

// Lowest byte first on every machine: 0x01020304 goes out as 04 03 02 01.
void put32(std::string& out, uint32 value)
{
	char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
	out.append(bytes, 4);
}

void put16(std::string& out, uint16 value)
{
	char bytes[2] = {char(value), char(value >> 8)};
	out.append(bytes, 2);
}

// Reads the flattened form; every read checks what is left first.
class Reader {
public:
	// The bytes are read as uint8, so that one of 0x80 or more is not sign-extended when Read16()
	// and Read32() join them.
	Reader(const char* data, size_t size) : fData(reinterpret_cast<const uint8*>(data)), fLeft(size) {}

	bool Read8(uint8* value)
	{
		if (fLeft < 1)
			return false;
		*value = fData[0];
		Skip(1);
		return true;
	}
	bool Read16(uint16* value)
	{
		if (fLeft < 2)
			return false;
		*value = uint16(fData[0] | fData[1] << 8);
		Skip(2);
		return true;
	}
	bool Read32(uint32* value)
	{
		if (fLeft < 4)
			return false;
		*value = uint32(fData[0]) | uint32(fData[1]) << 8 | uint32(fData[2]) << 16
			| uint32(fData[3]) << 24;
		Skip(4);
		return true;
	}
	// Gives a pointer into the input, not a copy, so it is good only while the input buffer lives.
	bool ReadBytes(size_t size, const char** bytes)
	{
		if (fLeft < size)
			return false;
		*bytes = reinterpret_cast<const char*>(fData);
		Skip(size);
		return true;
	}
	size_t Left() const { return fLeft; }

private:
	// Callers check fLeft first; it is unsigned and would wrap to a huge count.
	void Skip(size_t size)
	{
		fData += size;
		fLeft -= size;
	}
	const uint8* fData;
	size_t fLeft;
};

// Shows a code as four characters, highest byte first, with a dot for each unprintable one:
// 0x4C4F4E47 gives LONG, and 0 gives four dots.
std::string type_name(type_code type)
{
	std::string name;
	for (int shift = 24; shift >= 0; shift -= 8) {
		char c = char(type >> shift);
		name += (c >= 32 && c < 127) ? c : '.';
	}
	return name;
}

}  // namespace

// #pragma mark - life

BMessage::BMessage() : BMessage(0) {}

// fFields is set for the message's whole life and used without a null check, while fReplyTo stays
// null until a reply target is set.
BMessage::BMessage(uint32 what)
	: what(what), fFields(new std::vector<Field>), fReplyTo(nullptr), fDropped(false)
{
}

// Copies the fields and the messenger, so a queued copy does not depend on the sender's message.
// What a pointer value points to is still shared.
BMessage::BMessage(const BMessage& other)
	: what(other.what),
	  fFields(new std::vector<Field>(*other.fFields)),
	  fReplyTo(other.fReplyTo ? new BMessenger(*other.fReplyTo) : nullptr),
	  fDropped(other.fDropped)
{
}

BMessage& BMessage::operator=(const BMessage& other)
{
	// Without this test an assignment to itself would copy fReplyTo after deleting it.
	if (this == &other)
		return *this;
	what = other.what;
	*fFields = *other.fFields;
	delete fReplyTo;
	fReplyTo = other.fReplyTo ? new BMessenger(*other.fReplyTo) : nullptr;
	fDropped = other.fDropped;
	return *this;
}

BMessage::~BMessage()
{
	delete fFields;
	delete fReplyTo;
}

// #pragma mark - adding

BMessage::Field* BMessage::FindField(const char* name, type_code type, status_t* error) const
{
	if (name == nullptr) {
		*error = B_BAD_VALUE;
		return nullptr;
	}
	// The result points into the vector's storage, so adding or removing a field makes it invalid.
	for (Field& field : *fFields) {
		if (field.name == name) {
			// Names are unique within a message, so a field of the wrong type ends the search.
			if (type != B_ANY_TYPE && field.type != type) {
				*error = B_BAD_TYPE;
				return nullptr;
			}
			*error = B_OK;
			return &field;
		}
	}
	*error = B_NAME_NOT_FOUND;
	return nullptr;
}

// All checks come before the first change, so a refused value leaves the message as it was. A
// value for an existing name is appended to that field and gets the next index.
status_t BMessage::AddValue(const char* name, type_code type, const void* data, size_t size,
	bool fixedSize)
{
	// Null data is accepted only with size 0, which adds an empty value, or an empty string for
	// text types.
	if (name == nullptr || (data == nullptr && size > 0))
		return B_BAD_VALUE;
	if (type == B_ANY_TYPE)
		return B_BAD_TYPE;
	// The flattened form keeps value sizes in 32 bits and name lengths in 16, so a name of 65536
	// bytes could not be written.
	if (size > UINT32_MAX || strlen(name) > UINT16_MAX)
		return B_BAD_VALUE;
	size_t known = fixed_size_of(type);
	if (known != 0 && size != known)
		return B_BAD_VALUE;
	const char* bytes = static_cast<const char*>(data);
	// Checked on entry, because a single malformed nested value would later make the whole
	// flattened message unreadable.
	if (type == B_MESSAGE_TYPE) {
		BMessage check;
		if (check.Unflatten(bytes, ssize_t(size)) != B_OK)
			return B_BAD_VALUE;
	}

	status_t error;
	Field* field = FindField(name, B_ANY_TYPE, &error);
	if (field != nullptr) {
		if (field->type != type)
			return B_BAD_TYPE;
		if (field->fixedSize && field->values[0].size() != size)
			return B_BAD_VALUE;
	} else {
		// Known types are marked as fixed whatever the caller passed, since unflattening refuses
		// them without the flag.
		fFields->push_back(Field{name, type, known != 0 || fixedSize, {}});
		// Taken after push_back(), which may move the fields.
		field = &fFields->back();
	}
	std::vector<char> value(bytes, bytes + size);
	// Text always ends in a null byte, so a found string can be used as is.
	if (is_text_type(type) && !is_terminated(bytes, size))
		value.push_back('\0');
	field->values.push_back(std::move(value));
	return B_OK;
}

status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
	bool fixedSize, int32 /*count*/)
{
	// Tested before the cast, which would turn a negative count into a huge size.
	if (numBytes < 0)
		return B_BAD_VALUE;
	return AddValue(name, type, data, size_t(numBytes), fixedSize);
}

status_t BMessage::AddBool(const char* name, bool value)
{
	// Stored as one byte of 0 or 1, whatever the size of bool is.
	uint8 byte = value ? 1 : 0;
	return AddValue(name, B_BOOL_TYPE, &byte, 1, true);
}

status_t BMessage::AddInt8(const char* name, int8 value)
{
	return AddValue(name, B_INT8_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddInt16(const char* name, int16 value)
{
	return AddValue(name, B_INT16_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddInt32(const char* name, int32 value)
{
	return AddValue(name, B_INT32_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddInt64(const char* name, int64 value)
{
	return AddValue(name, B_INT64_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddFloat(const char* name, float value)
{
	return AddValue(name, B_FLOAT_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddDouble(const char* name, double value)
{
	return AddValue(name, B_DOUBLE_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddString(const char* name, const char* value)
{
	if (value == nullptr)
		return B_BAD_VALUE;
	return AddValue(name, B_STRING_TYPE, value, strlen(value) + 1, false);
}

status_t BMessage::AddString(const char* name, const std::string& value)
{
	// The final null byte counts, so "abc" takes 4 bytes. Text behind an inner null byte is stored
	// too, but FindString() gives a C string that ends at the first one.
	return AddValue(name, B_STRING_TYPE, value.c_str(), value.size() + 1, false);
}

status_t BMessage::AddPointer(const char* name, const void* value)
{
	// Stores the pointer itself, hence the address of the parameter. The message does not own the
	// object, which must outlive its use by the receiver.
	return AddValue(name, B_POINTER_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddRef(const char* name, const entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	// A ref travels as its path text; FindRef() sets the path again from it.
	return AddValue(name, B_REF_TYPE, ref->path().c_str(), ref->path().size() + 1, false);
}

status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	// A snapshot: later changes to `message` do not show in the stored value.
	std::string flat = message->Flatten();
	if (flat.empty())
		return B_BAD_VALUE;
	return AddValue(name, B_MESSAGE_TYPE, flat.data(), flat.size(), false);
}

status_t BMessage::AddMessenger(const char* name, const BMessenger& messenger)
{
	return AddValue(name, B_MESSENGER_TYPE, &messenger, sizeof(messenger), true);
}

// #pragma mark - finding

status_t BMessage::FindValue(const char* name, type_code type, int32 index, const void** data,
	ssize_t* size) const
{
	// On failure `data` and `size` keep their old values. On success `data` points into the
	// message, without a copy.
	status_t error;
	Field* field = FindField(name, type, &error);
	if (field == nullptr)
		return error;
	if (index < 0 || size_t(index) >= field->values.size())
		return B_BAD_INDEX;
	const std::vector<char>& value = field->values[index];
	*data = value.data();
	*size = ssize_t(value.size());
	return B_OK;
}

namespace {

// Copies a fixed-size value out only when the whole lookup succeeded.
template<typename T>
status_t copy_value(status_t error, const void* data, ssize_t size, T* out)
{
	if (error != B_OK)
		return error;
	if (out == nullptr)
		return B_BAD_VALUE;
	if (size != ssize_t(sizeof(T)))
		return B_BAD_DATA;
	// Copied bytewise, as the language does not allow reading a T through a cast pointer into a
	// char buffer.
	memcpy(out, data, sizeof(T));
	return B_OK;
}

}  // namespace

status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
	ssize_t* numBytes) const
{
	const void* found = nullptr;
	ssize_t size = 0;
	status_t error = FindValue(name, type, index, &found, &size);
	if (error != B_OK)
		return error;
	if (data == nullptr)
		return B_BAD_VALUE;
	*data = found;
	// Callers that know the size may pass null here.
	if (numBytes)
		*numBytes = size;
	return B_OK;
}

status_t BMessage::FindData(const char* name, type_code type, const void** data,
	ssize_t* numBytes) const
{
	return FindData(name, type, 0, data, numBytes);
}

status_t BMessage::FindBool(const char* name, bool* value) const
{
	return FindBool(name, 0, value);
}

status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
	const void* data = nullptr;
	ssize_t size = 0;
	// Read as a byte first: any value but 0 counts as true, while copying such a byte straight
	// into a bool could be undefined.
	uint8 byte;
	status_t error = FindValue(name, B_BOOL_TYPE, index, &data, &size);
	error = copy_value(error, data, size, &byte);
	if (error == B_OK)
		*value = byte != 0;
	return error;
}

// Makes two overloads per type, the one without an index reading value 0. `Type` must have the
// size that fixed_size_of() gives for `Code`, or copy_value() would answer B_BAD_DATA for every
// value.
#define KESTREL_FIND_FIXED(Name, Type, Code)                                                   \
	status_t BMessage::Find##Name(const char* name, Type* value) const                         \
	{                                                                                          \
		return Find##Name(name, 0, value);                                                     \
	}                                                                                          \
	status_t BMessage::Find##Name(const char* name, int32 index, Type* value) const            \
	{                                                                                          \
		const void* data = nullptr;                                                            \
		ssize_t size = 0;                                                                      \
		status_t error = FindValue(name, Code, index, &data, &size);                           \
		return copy_value(error, data, size, value);                                           \
	}

KESTREL_FIND_FIXED(Int8, int8, B_INT8_TYPE)
KESTREL_FIND_FIXED(Int16, int16, B_INT16_TYPE)
KESTREL_FIND_FIXED(Int32, int32, B_INT32_TYPE)
KESTREL_FIND_FIXED(Int64, int64, B_INT64_TYPE)
KESTREL_FIND_FIXED(Float, float, B_FLOAT_TYPE)
KESTREL_FIND_FIXED(Double, double, B_DOUBLE_TYPE)
KESTREL_FIND_FIXED(Pointer, void*, B_POINTER_TYPE)
#undef KESTREL_FIND_FIXED

status_t BMessage::FindString(const char* name, const char** value) const
{
	return FindString(name, 0, value);
}

status_t BMessage::FindString(const char* name, int32 index, const char** value) const
{
	const void* data = nullptr;
	ssize_t size = 0;
	status_t error = FindValue(name, B_STRING_TYPE, index, &data, &size);
	if (error != B_OK)
		return error;
	if (value == nullptr)
		return B_BAD_VALUE;
	*value = static_cast<const char*>(data);
	return B_OK;
}

status_t BMessage::FindString(const char* name, std::string* value) const
{
	return FindString(name, 0, value);
}

// Gives a copy that outlives the message, unlike the const char* form, whose pointer ends with the
// message or with a change to the field.
status_t BMessage::FindString(const char* name, int32 index, std::string* value) const
{
	const char* text;
	status_t error = FindString(name, index, &text);
	if (error != B_OK)
		return error;
	if (value == nullptr)
		return B_BAD_VALUE;
	*value = text;
	return B_OK;
}

status_t BMessage::FindRef(const char* name, entry_ref* ref) const
{
	return FindRef(name, 0, ref);
}

status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
	const void* data = nullptr;
	ssize_t size = 0;
	status_t error = FindValue(name, B_REF_TYPE, index, &data, &size);
	if (error != B_OK)
		return error;
	if (ref == nullptr)
		return B_BAD_VALUE;
	ref->set_path(static_cast<const char*>(data));
	return B_OK;
}

status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
	return FindMessage(name, 0, message);
}

status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
	const void* data = nullptr;
	ssize_t size = 0;
	status_t error = FindValue(name, B_MESSAGE_TYPE, index, &data, &size);
	if (error != B_OK)
		return error;
	if (message == nullptr)
		return B_BAD_VALUE;
	// Read into a separate object, so `message` may even be the message being searched, whose
	// bytes are still in use. The assignment also clears an old reply target in `message`.
	BMessage found;
	error = found.Unflatten(static_cast<const char*>(data), size);
	if (error == B_OK)
		*message = found;
	return error;
}

status_t BMessage::FindMessenger(const char* name, BMessenger* messenger) const
{
	const void* data = nullptr;
	ssize_t size = 0;
	status_t error = FindValue(name, B_MESSENGER_TYPE, 0, &data, &size);
	return copy_value(error, data, size, messenger);
}

// #pragma mark - replacing and removing

status_t BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data,
	ssize_t numBytes)
{
	if (numBytes < 0 || (data == nullptr && numBytes > 0))
		return B_BAD_VALUE;
	status_t error;
	Field* field = FindField(name, type, &error);
	if (field == nullptr)
		return error;
	if (index < 0 || size_t(index) >= field->values.size())
		return B_BAD_INDEX;
	size_t size = size_t(numBytes);
	// The new value must match the size of the one it replaces; fields of variable size take any
	// length.
	if (field->fixedSize && field->values[index].size() != size)
		return B_BAD_VALUE;
	const char* bytes = static_cast<const char*>(data);
	// Goes by the field's own type, since `type` may be B_ANY_TYPE.
	if (field->type == B_MESSAGE_TYPE) {
		BMessage check;
		if (check.Unflatten(bytes, numBytes) != B_OK)
			return B_BAD_VALUE;
	}
	std::vector<char> value(bytes, bytes + size);
	if (is_text_type(field->type) && !is_terminated(bytes, size))
		value.push_back('\0');
	// Pointers found earlier to this value become invalid; the field's other values stay in place.
	field->values[index] = std::move(value);
	return B_OK;
}

status_t BMessage::ReplaceBool(const char* name, bool value)
{
	uint8 byte = value ? 1 : 0;
	// Like the other typed Replace calls, this changes only the first value. A field that does not
	// exist is not added but gives B_NAME_NOT_FOUND.
	return ReplaceData(name, B_BOOL_TYPE, 0, &byte, 1);
}

status_t BMessage::ReplaceInt8(const char* name, int8 value)
{
	return ReplaceData(name, B_INT8_TYPE, 0, &value, sizeof(value));
}

status_t BMessage::ReplaceInt16(const char* name, int16 value)
{
	return ReplaceData(name, B_INT16_TYPE, 0, &value, sizeof(value));
}

status_t BMessage::ReplaceInt32(const char* name, int32 value)
{
	return ReplaceData(name, B_INT32_TYPE, 0, &value, sizeof(value));
}

status_t BMessage::ReplaceInt64(const char* name, int64 value)
{
	return ReplaceData(name, B_INT64_TYPE, 0, &value, sizeof(value));
}

status_t BMessage::ReplaceFloat(const char* name, float value)
{
	return ReplaceData(name, B_FLOAT_TYPE, 0, &value, sizeof(value));
}

status_t BMessage::ReplaceDouble(const char* name, double value)
{
	return ReplaceData(name, B_DOUBLE_TYPE, 0, &value, sizeof(value));
}

status_t BMessage::ReplaceString(const char* name, const char* value)
{
	if (value == nullptr)
		return B_BAD_VALUE;
	return ReplaceData(name, B_STRING_TYPE, 0, value, ssize_t(strlen(value) + 1));
}

status_t BMessage::ReplacePointer(const char* name, const void* value)
{
	return ReplaceData(name, B_POINTER_TYPE, 0, &value, sizeof(value));
}

status_t BMessage::ReplaceRef(const char* name, const entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	return ReplaceData(name, B_REF_TYPE, 0, ref->path().c_str(), ssize_t(ref->path().size() + 1));
}

status_t BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	std::string flat = message->Flatten();
	if (flat.empty())
		return B_BAD_VALUE;
	return ReplaceData(name, B_MESSAGE_TYPE, 0, flat.data(), ssize_t(flat.size()));
}

status_t BMessage::RemoveName(const char* name)
{
	status_t error;
	Field* field = FindField(name, B_ANY_TYPE, &error);
	if (field == nullptr)
		return error;
	// FindField() points into the vector, so the difference is the field's index: 2 for the third
	// field.
	fFields->erase(fFields->begin() + (field - fFields->data()));
	return B_OK;
}

status_t BMessage::RemoveData(const char* name, int32 index)
{
	status_t error;
	Field* field = FindField(name, B_ANY_TYPE, &error);
	if (field == nullptr)
		return error;
	if (index < 0 || size_t(index) >= field->values.size())
		return B_BAD_INDEX;
	// Later values move down by one: after removing index 0 of three, the old index 1 is found at
	// 0. Loops that remove several should run from the end.
	field->values.erase(field->values.begin() + index);
	// A field without values must not remain, as values[0] is read unchecked and unflattening
	// refuses a value count of 0.
	if (field->values.empty())
		fFields->erase(fFields->begin() + (field - fFields->data()));
	return B_OK;
}

status_t BMessage::MakeEmpty()
{
	// Only the fields go; the message code and the reply target stay.
	fFields->clear();
	return B_OK;
}

bool BMessage::IsEmpty() const
{
	return fFields->empty();
}

bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
	const void* data = nullptr;
	ssize_t size = 0;
	return FindValue(name, type, index, &data, &size) == B_OK;
}

status_t BMessage::GetInfo(const char* name, type_code* type, int32* count) const
{
	status_t error;
	Field* field = FindField(name, B_ANY_TYPE, &error);
	if (field == nullptr)
		return error;
	if (type)
		*type = field->type;
	if (count)
		*count = int32(field->values.size());
	return B_OK;
}

status_t BMessage::GetInfo(type_code type, int32 index, const char** nameFound,
	type_code* typeFound, int32* countFound) const
{
	if (index < 0)
		return B_BAD_INDEX;
	for (const Field& field : *fFields) {
		if (type != B_ANY_TYPE && field.type != type)
			continue;
		// `index` counts matching fields only. With fields of type int32, string and int32, asking
		// for B_INT32_TYPE at index 1 passes the first, skips the string and gives the third.
		if (index-- > 0)
			continue;
		if (nameFound)
			*nameFound = field.name.c_str();
		if (typeFound)
			*typeFound = field.type;
		if (countFound)
			*countFound = int32(field.values.size());
		return B_OK;
	}
	// With a type given, running out of matches gives B_BAD_TYPE whether there were too few such
	// fields or none, so a loop over the fields should stop at any error.
	return type == B_ANY_TYPE ? B_BAD_INDEX : B_BAD_TYPE;
}

int32 BMessage::CountNames(type_code type) const
{
	int32 count = 0;
	for (const Field& field : *fFields) {
		if (type == B_ANY_TYPE || field.type == type)
			count++;
	}
	return count;
}

// #pragma mark - flattening

std::string BMessage::Flatten() const
{
	// The reply target is not written, so a message read back from this form has none of its own.
	std::string out;
	out.append(kMagic, 4);
	put32(out, kVersion);
	put32(out, 0);  // total size, filled in below
	put32(out, what);
	put32(out, uint32(fFields->size()));
	for (const Field& field : *fFields) {
		put32(out, field.type);
		out.push_back(char(field.fixedSize ? kFixedSizeFlag : 0));
		// Fits into 16 bits, because AddValue() refuses longer names and unflattening reads a
		// 16-bit length.
		put16(out, uint16(field.name.size()));
		out.append(field.name);
		put32(out, uint32(field.values.size()));
		for (const std::vector<char>& value : field.values) {
			put32(out, uint32(value.size()));
			// Value bytes go out as they are stored, numbers in the machine's own byte order; only
			// the framing around them is made little-endian.
			out.append(value.data(), value.size());
		}
	}
	// An empty string signals failure and cannot be mistaken for a result, which has at least the
	// 20 header bytes.
	if (out.size() > UINT32_MAX)
		return std::string();
	std::string total;
	put32(total, uint32(out.size()));
	// The size field follows the magic and the version, so it starts at 4 + 4 = 8.
	out.replace(8, 4, total);
	return out;
}

// Must add up exactly what Flatten() writes, and change along with it. One int32 in a field named
// "x" takes 20 + (4 + 1 + 2 + 1 + 4) + (4 + 4) = 40 bytes.
ssize_t BMessage::FlattenedSize() const
{
	size_t size = kHeaderSize;
	for (const Field& field : *fFields) {
		size += 4 + 1 + 2 + field.name.size() + 4;
		for (const std::vector<char>& value : field.values)
			size += 4 + value.size();
	}
	return ssize_t(size);
}

status_t BMessage::Flatten(char* buffer, ssize_t size) const
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	std::string flat = Flatten();
	if (flat.empty())
		return B_BAD_VALUE;
	// A buffer that is too small is left unwritten; FlattenedSize() tells how much is needed.
	if (size < ssize_t(flat.size()))
		return B_NO_MEMORY;
	memcpy(buffer, flat.data(), flat.size());
	return B_OK;
}

status_t BMessage::Unflatten(const char* buffer, ssize_t size)
{
	// Tested before the pointer, so an empty input counts as no message even when `buffer` is
	// null.
	if (size == 0)
		return B_NOT_A_MESSAGE;
	if (buffer == nullptr || size < 0)
		return B_BAD_VALUE;
	return UnflattenNested(buffer, size_t(size), 0);
}

status_t BMessage::UnflattenNested(const char* buffer, size_t size, int depth)
{
	// The outermost message has depth 0, so up to 65 levels are read.
	if (depth > kMaxDepth)
		return B_BAD_DATA;
	if (size < kHeaderSize || memcmp(buffer, kMagic, 4) != 0)
		return B_NOT_A_MESSAGE;
	Reader header(buffer + 4, size - 4);
	uint32 version = 0, total = 0, newWhat = 0, fieldCount = 0;
	// These four reads cannot fail, since the size was checked against the full header above.
	header.Read32(&version);
	header.Read32(&total);
	header.Read32(&newWhat);
	header.Read32(&fieldCount);
	if (version != kVersion)
		return B_NOT_A_MESSAGE;
	// Bytes behind `total` are ignored: a 40-byte message in a 64-byte buffer is accepted.
	if (total < kHeaderSize || total > size)
		return B_BAD_DATA;

	Reader reader(buffer + kHeaderSize, total - kHeaderSize);
	// A field takes at least 15 bytes: do not trust a count the bytes cannot hold.
	if (fieldCount > reader.Left() / 15)
		return B_BAD_DATA;
	std::vector<Field> fields;
	// The count is bounded by now. The 15 bytes are type 4, flags 1, name length 2, value count 4
	// and the size of one value 4, so 45 bytes after the header allow at most 3 fields.
	fields.reserve(fieldCount);
	std::set<std::string> names;
	for (uint32 i = 0; i < fieldCount; i++) {
		uint32 type, valueCount;
		uint8 flags;
		uint16 nameLength;
		const char* name;
		if (!reader.Read32(&type) || !reader.Read8(&flags) || !reader.Read16(&nameLength)
			|| !reader.ReadBytes(nameLength, &name) || !reader.Read32(&valueCount))
			return B_BAD_DATA;
		// Each value needs at least its 4-byte size, which bounds valueCount before memory is
		// reserved for it. Unknown flag bits are refused rather than ignored.
		if (type == B_ANY_TYPE || (flags & ~kFixedSizeFlag) != 0 || valueCount == 0
			|| valueCount > reader.Left() / 4)
			return B_BAD_DATA;
		// Names are looked up as C strings: one with a null byte could never be found.
		if (memchr(name, '\0', nameLength) != nullptr)
			return B_BAD_DATA;
		Field field{std::string(name, nameLength), type, (flags & kFixedSizeFlag) != 0, {}};
		// Of two fields with one name FindField() would reach only the first, so duplicates are
		// refused.
		if (!names.insert(field.name).second)
			return B_BAD_DATA;
		size_t known = fixed_size_of(type);
		// The reverse is allowed: a type without a known size may be marked fixed, and its first
		// value then sets the size for the rest.
		if (known != 0 && !field.fixedSize)
			return B_BAD_DATA;
		field.values.reserve(valueCount);
		for (uint32 j = 0; j < valueCount; j++) {
			uint32 valueSize;
			const char* bytes;
			if (!reader.Read32(&valueSize) || !reader.ReadBytes(valueSize, &bytes))
				return B_BAD_DATA;
			if (known != 0 && valueSize != known)
				return B_BAD_DATA;
			if (field.fixedSize && j > 0 && valueSize != field.values[0].size())
				return B_BAD_DATA;
			// A missing null byte is an error here, while AddValue() adds one.
			if (is_text_type(type) && !is_terminated(bytes, valueSize))
				return B_BAD_DATA;
			// The nested message is parsed only to check it; the raw bytes are stored, and
			// FindMessage() parses them again.
			if (type == B_MESSAGE_TYPE) {
				BMessage nested;
				if (nested.UnflattenNested(bytes, valueSize, depth + 1) != B_OK)
					return B_BAD_DATA;
			}
			field.values.emplace_back(bytes, bytes + valueSize);
		}
		fields.push_back(std::move(field));
	}
	// Bytes left over inside `total` mean that the counts and the contents disagree.
	if (reader.Left() != 0)
		return B_BAD_DATA;

	// Everything has been checked by now, so the message changes as a whole or not at all. Its
	// reply target is kept.
	what = newWhat;
	fFields->swap(fields);
	return B_OK;
}

// #pragma mark - replies and printing

void BMessage::SetReplyTarget(const BMessenger& target)
{
	if (fReplyTo)
		*fReplyTo = target;
	else
		fReplyTo = new BMessenger(target);
}

status_t BMessage::SendReply(uint32 command)
{
	BMessage reply(command);
	return SendReply(&reply);
}

status_t BMessage::SendReply(BMessage* reply)
{
	if (reply == nullptr)
		return B_BAD_VALUE;
	// A posted message has a messenger even when no reply target was named, so a non-null pointer
	// is not enough and the messenger itself is asked.
	if (fReplyTo == nullptr || !fReplyTo->IsValid())
		return B_BAD_REPLY;
	return fReplyTo->SendMessage(reply);
}

void BMessage::PrintToStream() const
{
	diag_printf("BMessage('%s') {\n", type_name(what).c_str());
	for (const Field& field : *fFields) {
		for (size_t i = 0; i < field.values.size(); i++) {
			const std::vector<char>& value = field.values[i];
			std::string text;
			char number[64];
			switch (field.type) {
				case B_BOOL_TYPE:
					// Values of known fixed-size types have exactly the size fixed_size_of()
					// gives, so this and the memcpy calls below stay inside the value.
					text = value[0] ? "true" : "false";
					break;
				case B_INT8_TYPE:
					snprintf(number, sizeof(number), "%d", int(int8(value[0])));
					text = number;
					break;
				case B_INT16_TYPE: {
					int16 v;
					memcpy(&v, value.data(), sizeof(v));
					snprintf(number, sizeof(number), "%d", int(v));
					text = number;
					break;
				}
				case B_INT32_TYPE: {
					int32 v;
					memcpy(&v, value.data(), sizeof(v));
					snprintf(number, sizeof(number), "%" PRId32, v);
					text = number;
					break;
				}
				case B_INT64_TYPE: {
					int64 v;
					memcpy(&v, value.data(), sizeof(v));
					snprintf(number, sizeof(number), "%" PRId64, v);
					text = number;
					break;
				}
				case B_FLOAT_TYPE: {
					float v;
					memcpy(&v, value.data(), sizeof(v));
					// %g keeps six significant digits: 0.1234567 prints as 0.123457.
					snprintf(number, sizeof(number), "%g", double(v));
					text = number;
					break;
				}
				case B_DOUBLE_TYPE: {
					double v;
					memcpy(&v, value.data(), sizeof(v));
					snprintf(number, sizeof(number), "%g", v);
					text = number;
					break;
				}
				case B_STRING_TYPE:
				case B_REF_TYPE:
					// Relies on the final null byte that text values are stored with.
					text = std::string("\"") + value.data() + "\"";
					break;
				default:
					// Other types, such as pointers and nested messages, show only their size.
					snprintf(number, sizeof(number), "%zu bytes", value.size());
					text = number;
					break;
			}
			diag_printf("    %s[%zu], type = '%s', %s\n", field.name.c_str(), i,
				type_name(field.type).c_str(), text.c_str());
		}
	}
	diag_printf("}\n");
}
