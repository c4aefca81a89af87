/*
 * Treats BMessage as a store of named, typed arrays and checks adding, finding by index,
 * replacing, removing and copying, along with the status that each misuse returns. The first two
 * tests run off one table of field kinds: a row's add encodes a small number as a value of its
 * type, and its find decodes the number again and tells whether the output still holds its
 * sentinel. A new row in the table is therefore picked up by both tests. The later tests build
 * their own messages, and their steps depend on order, since edits accumulate in one message.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/app/Message.h"
#include "platform/app/Messenger.h"

namespace {

// One row per field type: how to add a value (numbered by `n`), how to find
// one, and whether a found value is the one added with `n`. Find writes into
// a sentinel so that a failed call can be seen to have left it alone.
struct Kind {
	// Serves as the trace label and, in ErrorsLeaveTheOutputUntouched, as the field name, so two
	// rows must not share a name.
	const char* name;
	// Must differ between rows too: the cross-type loop skips a row by comparing this code.
	type_code type;
	std::function<status_t(BMessage&, const char*, int)> add;
	// Finds into an output that starts as the sentinel; returns the status,
	// sets *untouched when the output still is the sentinel and *n to the
	// number of the value found.
	std::function<status_t(const BMessage&, const char*, int32, bool*, int*)> find;
};

// Only the addresses matter; the ints are not read. The pointer row stores the address of element
// n and keeps element 9 as its sentinel, so n has to stay within 0 to 8.
int gPointees[10];
// Number 2 gives "/clips/clip2.mov". The ref row decodes by trying 0 to 9, so larger numbers would
// come back as -100.
entry_ref ref_for(int n) { return entry_ref(("/clips/clip" + std::to_string(n) + ".mov").c_str()); }

const std::vector<Kind>& kinds()
{
	// Built on the first call and shared by later ones. The lambdas capture nothing, so no state
	// passes from one test to another through the rows.
	static const std::vector<Kind> kKinds = {
		{"bool", B_BOOL_TYPE, [](BMessage& m, const char* f, int n) { return m.AddBool(f, n % 2); },
			[](const BMessage& m, const char* f, int32 i, bool* untouched, int* n) {
				// Two sentinels, so that either written value shows.
				bool a = true, b = false;
				// A stored true leaves a and b both true, a stored false leaves both false. Only
				// when neither call writes do they stay true and false, which is the combination
				// read as untouched.
				status_t e1 = m.FindBool(f, i, &a);
				status_t e2 = m.FindBool(f, i, &b);
				*untouched = a && !b;
				*n = a ? 1 : 0;
				// The two calls ask the same question, so differing statuses become B_ERROR, which
				// none of the expectations accept.
				return e1 == e2 ? e1 : B_ERROR;
			}},
		{"int8", B_INT8_TYPE, [](BMessage& m, const char* f, int n) { return m.AddInt8(f, int8(-n)); },
			[](const BMessage& m, const char* f, int32 i, bool* untouched, int* n) {
				// Stored values are 0 or negative, so 99 cannot be mistaken for one.
				int8 v = 99;
				status_t e = m.FindInt8(f, i, &v);
				*untouched = v == 99;
				*n = -v;
				return e;
			}},
		{"int16", B_INT16_TYPE, [](BMessage& m, const char* f, int n) { return m.AddInt16(f, int16(-300 * n)); },
			[](const BMessage& m, const char* f, int32 i, bool* untouched, int* n) {
				// The factor -300 makes values that do not fit in one byte: 2 is stored as -600
				// and divides back to 2.
				int16 v = 9999;
				status_t e = m.FindInt16(f, i, &v);
				*untouched = v == 9999;
				*n = v / -300;
				return e;
			}},
		{"int32", B_INT32_TYPE, [](BMessage& m, const char* f, int n) { return m.AddInt32(f, -70000 * n); },
			[](const BMessage& m, const char* f, int32 i, bool* untouched, int* n) {
				// The factor -70000 needs more than 16 bits, so a value cut short on the way would
				// not divide back to its number.
				int32 v = 999;
				status_t e = m.FindInt32(f, i, &v);
				*untouched = v == 999;
				*n = v / -70000;
				return e;
			}},
		{"int64", B_INT64_TYPE,
			[](BMessage& m, const char* f, int n) { return m.AddInt64(f, int64(n) << 40); },
			[](const BMessage& m, const char* f, int32 i, bool* untouched, int* n) {
				// The number sits above bit 40, so a value cut to 32 bits would decode as 0. The
				// sentinel decodes as 0 as well, which is why failure is judged by the status and
				// the untouched flag.
				int64 v = 999;
				status_t e = m.FindInt64(f, i, &v);
				*untouched = v == 999;
				*n = int(v >> 40);
				return e;
			}},
		{"float", B_FLOAT_TYPE, [](BMessage& m, const char* f, int n) { return m.AddFloat(f, n + 0.5f); },
			[](const BMessage& m, const char* f, int32 i, bool* untouched, int* n) {
				// Halves are exact in binary, so comparing with == is sound: 2.5 gives int 2, and
				// 2 + 0.5 matches. The sentinel -1.25 fails that match and decodes as -100.
				float v = -1.25f;
				status_t e = m.FindFloat(f, i, &v);
				*untouched = v == -1.25f;
				*n = v == int(v) + 0.5f ? int(v) : -100;
				return e;
			}},
		{"double", B_DOUBLE_TYPE, [](BMessage& m, const char* f, int n) { return m.AddDouble(f, n + 0.25); },
			[](const BMessage& m, const char* f, int32 i, bool* untouched, int* n) {
				// Uses a quarter where the float row uses a half; this is exact too, so 2.25
				// decodes as 2.
				double v = -1.25;
				status_t e = m.FindDouble(f, i, &v);
				*untouched = v == -1.25;
				*n = v == int(v) + 0.25 ? int(v) : -100;
				return e;
			}},
		{"string", B_STRING_TYPE,
			[](BMessage& m, const char* f, int n) { return m.AddString(f, "value " + std::to_string(n)); },
			[](const BMessage& m, const char* f, int32 i, bool* untouched, int* n) {
				const char* sentinel = "sentinel";
				// The C string output is checked by address, not by content, so even a pointer to
				// an equal text would count as written. The std::string below can only be checked
				// by content.
				const char* v = sentinel;
				std::string s = "sentinel";
				status_t e1 = m.FindString(f, i, &v);
				// Both overloads run on the same value, and the number is accepted only if their
				// texts agree.
				status_t e2 = m.FindString(f, i, &s);
				*untouched = v == sentinel && s == "sentinel";
				*n = strncmp(v, "value ", 6) == 0 && s == v ? atoi(v + 6) : -100;
				return e1 == e2 ? e1 : B_ERROR;
			}},
		{"pointer", B_POINTER_TYPE,
			[](BMessage& m, const char* f, int n) { return m.AddPointer(f, &gPointees[n]); },
			[](const BMessage& m, const char* f, int32 i, bool* untouched, int* n) {
				void* v = &gPointees[9];
				status_t e = m.FindPointer(f, i, &v);
				*untouched = v == &gPointees[9];
				*n = int(static_cast<int*>(v) - gPointees);
				return e;
			}},
		{"ref", B_REF_TYPE,
			[](BMessage& m, const char* f, int n) {
				entry_ref ref = ref_for(n);
				return m.AddRef(f, &ref);
			},
			[](const BMessage& m, const char* f, int32 i, bool* untouched, int* n) {
				entry_ref v("/sentinel");
				status_t e = m.FindRef(f, i, &v);
				*untouched = v.path() == "/sentinel";
				*n = -100;
				// A ref cannot be turned back into its number, so it is compared with the ten
				// candidates; a ref that matches none leaves -100.
				for (int k = 0; k < 10; k++) {
					if (v == ref_for(k) && strcmp(v.name(), ref_for(k).name()) == 0)
						*n = k;
				}
				return e;
			}},
		{"message", B_MESSAGE_TYPE,
			[](BMessage& m, const char* f, int n) {
				BMessage inner('INNR');
				inner.AddInt32("n", n);
				return m.AddMessage(f, &inner);
			},
			[](const BMessage& m, const char* f, int32 i, bool* untouched, int* n) {
				// The sentinel message has its own code and a single field. A failed find that
				// cleared it, changed its code or merged fields into it would break one of the
				// three conditions below.
				BMessage v('SENT');
				v.AddBool("sentinel", true);
				status_t e = m.FindMessage(f, i, &v);
				*untouched = v.what == 'SENT' && v.HasData("sentinel") && v.CountNames() == 1;
				int32 number = -100;
				// The number is read only once the code shows that the inner message arrived, so a
				// sentinel or an empty result decodes as -100.
				if (v.what == 'INNR')
					v.FindInt32("n", &number);
				*n = number;
				return e;
			}},
		{"raw", B_RAW_TYPE,
			[](BMessage& m, const char* f, int n) {
				// The length is n + 1 and the letter is 'a' + n, so 2 becomes "ccc".
				std::string bytes(size_t(n + 1), char('a' + n));  // sizes differ per value
				// The last argument says that the values need not share one size, which this row
				// relies on because its values have different lengths.
				return m.AddData(f, B_RAW_TYPE, bytes.data(), ssize_t(bytes.size()), false);
			},
			[](const BMessage& m, const char* f, int32 i, bool* untouched, int* n) {
				const void* sentinel = &gPointees[0];
				const void* v = sentinel;
				ssize_t size = -5;
				status_t e = m.FindData(f, B_RAW_TYPE, i, &v, &size);
				*untouched = v == sentinel && size == -5;
				*n = -100;
				// Rebuilds the expected bytes from the size alone: size 3 must hold three times
				// 'a' + 2, "ccc", and decodes as 2. A right size with wrong bytes stays at -100.
				if (e == B_OK && size > 0
					&& std::string(static_cast<const char*>(v), size_t(size))
						== std::string(size_t(size), char('a' + size - 1)))
					*n = int(size - 1);
				return e;
			}},
	};
	return kKinds;
}

TEST(MessageTest, EveryTypeAddsArraysAndFindsByIndex)
{
	for (const Kind& kind : kinds()) {
		SCOPED_TRACE(kind.name);
		BMessage message('TEST');
		// An ASSERT is used because the lookups below mean nothing if an add failed.
		for (int n = 0; n < 3; n++)
			ASSERT_EQ(kind.add(message, "field", n), B_OK);
		type_code type = 0;
		int32 count = 0;
		ASSERT_EQ(message.GetInfo("field", &type, &count), B_OK);
		EXPECT_EQ(type, kind.type);
		EXPECT_EQ(count, 3);
		for (int32 i = 0; i < 3; i++) {
			bool untouched;
			int n = -1;
			EXPECT_EQ(kind.find(message, "field", i, &untouched, &n), B_OK) << i;
			// bool only holds two values
			EXPECT_EQ(n, kind.type == B_BOOL_TYPE ? i % 2 : i) << i;
		}
		// Index 2 is the last of the three values and index 3 the first one past the end.
		EXPECT_TRUE(message.HasData("field", kind.type, 2));
		EXPECT_FALSE(message.HasData("field", kind.type, 3));
	}
}

// Puts two values of every kind into one message, each kind under its own name, and then aims
// finds and adds of the wrong kind at each field.
TEST(MessageTest, ErrorsLeaveTheOutputUntouched)
{
	BMessage message;
	for (const Kind& kind : kinds()) {
		ASSERT_EQ(kind.add(message, kind.name, 1), B_OK);
		ASSERT_EQ(kind.add(message, kind.name, 2), B_OK);
	}
	for (const Kind& kind : kinds()) {
		SCOPED_TRACE(kind.name);
		bool untouched = false;
		int n;
		EXPECT_EQ(kind.find(message, "missing", 0, &untouched, &n), B_NAME_NOT_FOUND);
		EXPECT_TRUE(untouched) << "missing field";
		// Covers a negative index, the first index past the two values and one far beyond.
		for (int32 index : {int32(-1), int32(2), int32(1000)}) {
			untouched = false;
			EXPECT_EQ(kind.find(message, kind.name, index, &untouched, &n), B_BAD_INDEX) << index;
			EXPECT_TRUE(untouched) << "index " << index;
		}
		// With twelve kinds this tries eleven wrong types on each field. Index 0 exists in all of
		// them, so the type is the one thing that can be refused.
		for (const Kind& other : kinds()) {
			if (other.type == kind.type)
				continue;
			untouched = false;
			EXPECT_EQ(other.find(message, kind.name, 0, &untouched, &n), B_BAD_TYPE) << other.name;
			EXPECT_TRUE(untouched) << other.name;
			// Adding to a name that holds another type is refused too.
			EXPECT_EQ(other.add(message, kind.name, 3), B_BAD_TYPE) << other.name;
		}
		int32 count = 0;
		// The type output is optional here and is passed as null; just the count is wanted.
		message.GetInfo(kind.name, nullptr, &count);
		EXPECT_EQ(count, 2) << "refused adds change nothing";
	}
	// One name per kind: the refused adds and the lookups of "missing" must not have created
	// fields.
	EXPECT_EQ(message.CountNames(), int32(kinds().size()));
}

TEST(MessageTest, BadArguments)
{
	BMessage message;
	int32 value = 3;
	EXPECT_EQ(message.AddInt32(nullptr, 1), B_BAD_VALUE);
	EXPECT_EQ(message.AddString("s", static_cast<const char*>(nullptr)), B_BAD_VALUE);
	EXPECT_EQ(message.AddRef("r", nullptr), B_BAD_VALUE);
	EXPECT_EQ(message.AddMessage("m", nullptr), B_BAD_VALUE);
	EXPECT_EQ(message.AddData("d", B_RAW_TYPE, nullptr, 4), B_BAD_VALUE);
	EXPECT_EQ(message.AddData("d", B_RAW_TYPE, &value, -1), B_BAD_VALUE);
	// B_ANY_TYPE works as a wildcard in the GetInfo queries further down, but a value cannot be
	// stored under it.
	EXPECT_EQ(message.AddData("d", B_ANY_TYPE, &value, 4), B_BAD_TYPE);
	EXPECT_EQ(message.AddData("d", B_INT32_TYPE, &value, 2), B_BAD_VALUE) << "int32 is 4 bytes";
	EXPECT_EQ(message.AddData("m", B_MESSAGE_TYPE, "junk", 4), B_BAD_VALUE) << "not a message";
	// Fixed-size raw data keeps the size of its first value.
	EXPECT_EQ(message.AddData("fixed", 'FIXD', &value, 4, true), B_OK);
	// The first value set the size to 4, so 2 bytes are refused, and the 4-byte add that follows
	// must still work after the refusal.
	EXPECT_EQ(message.AddData("fixed", 'FIXD', &value, 2, true), B_BAD_VALUE);
	EXPECT_EQ(message.AddData("fixed", 'FIXD', &value, 4, true), B_OK);
	// Index 1 exists only if both 4-byte values were stored.
	EXPECT_TRUE(message.HasData("fixed", 'FIXD', 1));
	EXPECT_EQ(message.FindInt32(nullptr, &value), B_BAD_VALUE);
	EXPECT_EQ(value, 3);
}

TEST(MessageTest, ReplaceRemoveAndInfo)
{
	BMessage message('RPLC');
	message.AddInt32("n", 1);
	message.AddInt32("n", 2);
	message.AddString("s", "one");
	entry_ref a("/a/b.mov"), b("/c/d.avi");
	message.AddRef("r", &a);
	BMessage inner('IN1');
	message.AddMessage("m", &inner);

	// Without an index the replace applies to index 0, which the two finds below tell apart from
	// index 1.
	EXPECT_EQ(message.ReplaceInt32("n", 10), B_OK);
	int32 n = 0;
	message.FindInt32("n", 0, &n);
	EXPECT_EQ(n, 10);
	message.FindInt32("n", 1, &n);
	EXPECT_EQ(n, 2) << "only index 0 is replaced";
	int32 twenty = 20;
	EXPECT_EQ(message.ReplaceData("n", B_INT32_TYPE, 1, &twenty, 4), B_OK);
	message.FindInt32("n", 1, &n);
	EXPECT_EQ(n, 20);

	// The new text is longer than "one", so the field has to cope with a value that changes its
	// size.
	EXPECT_EQ(message.ReplaceString("s", "a much longer string than before"), B_OK);
	EXPECT_EQ(message.ReplaceRef("r", &b), B_OK);
	BMessage inner2('IN2');
	EXPECT_EQ(message.ReplaceMessage("m", &inner2), B_OK);
	std::string s;
	entry_ref ref;
	BMessage found;
	message.FindString("s", &s);
	message.FindRef("r", &ref);
	message.FindMessage("m", &found);
	EXPECT_EQ(s, "a much longer string than before");
	EXPECT_EQ(ref, b);
	EXPECT_EQ(found.what, uint32('IN2'));

	struct Case {
		const char* name;
		status_t expected;
		status_t got;
	};
	// The calls run in list order while this array is being filled, before the loop compares
	// anything. They must all fail, because the checks after the loop expect "n" to still hold 10
	// and 20.
	const Case cases[] = {
		{"missing", B_NAME_NOT_FOUND, message.ReplaceInt32("nothing", 1)},
		{"wrong type", B_BAD_TYPE, message.ReplaceInt64("n", 1)},
		{"bad index", B_BAD_INDEX, message.ReplaceData("n", B_INT32_TYPE, 2, &twenty, 4)},
		{"wrong size", B_BAD_VALUE, message.ReplaceData("n", B_INT32_TYPE, 0, &twenty, 2)},
		{"remove missing", B_NAME_NOT_FOUND, message.RemoveName("nothing")},
		{"remove bad index", B_BAD_INDEX, message.RemoveData("n", 5)},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.got, c.expected) << c.name;
	// The variable still holds 20 from the last find, so reading 10 shows that this find wrote it.
	message.FindInt32("n", 0, &n);
	EXPECT_EQ(n, 10) << "failed replaces change nothing";

	// Removing index 0 moves the later value down, so 20 is now found at index 0.
	EXPECT_EQ(message.RemoveData("n", 0), B_OK);
	message.FindInt32("n", 0, &n);
	EXPECT_EQ(n, 20);
	EXPECT_EQ(message.RemoveData("n", 0), B_OK);
	EXPECT_FALSE(message.HasData("n")) << "the last value takes the field with it";
	EXPECT_EQ(message.RemoveName("s"), B_OK);
	// Four names were added. "n" went with its last value and "s" by name, which leaves "r" and
	// "m".
	EXPECT_EQ(message.CountNames(), 2);

	const char* name = nullptr;
	type_code type = 0;
	int32 count = 0;
	// Fields are counted in the order they were added, so "r" comes before "m".
	EXPECT_EQ(message.GetInfo(B_ANY_TYPE, 0, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "r");
	EXPECT_EQ(type, type_code(B_REF_TYPE));
	// The index counts only fields of the type asked for: "m" is second overall but number 0 among
	// the messages.
	EXPECT_EQ(message.GetInfo(B_MESSAGE_TYPE, 0, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "m");
	EXPECT_EQ(message.GetInfo(B_ANY_TYPE, 2, &name, &type), B_BAD_INDEX);
	// Emptying removes the fields but keeps the message code.
	EXPECT_EQ(message.MakeEmpty(), B_OK);
	EXPECT_TRUE(message.IsEmpty());
	EXPECT_EQ(message.what, uint32('RPLC'));
}

// A found C string points into the message instead of being a copy. Adding other fields must not
// move the stored text, or callers that hold such a pointer would read freed memory.
TEST(MessageTest, FoundStringsStayValidWhileOtherFieldsGrow)
{
	BMessage message;
	message.AddString("name", "short");
	const char* found = nullptr;
	ASSERT_EQ(message.FindString("name", &found), B_OK);
	for (int i = 0; i < 100; i++)
		message.AddInt32(("field" + std::to_string(i)).c_str(), i);
	EXPECT_STREQ(found, "short");
}

TEST(MessageTest, CopiesAreDeep)
{
	BMessage original('ORIG');
	original.AddString("s", "before");
	BMessage copy(original);
	BMessage assigned;
	// Assigning to a message that already exists exercises the assignment operator; an initializer
	// would use the copy constructor again.
	assigned = original;
	// The original is changed after both copies were made: the replaced text would show shared
	// values, the added field a shared list of fields.
	original.ReplaceString("s", "after");
	original.AddInt32("extra", 1);
	for (const BMessage* m : {&copy, &assigned}) {
		std::string s;
		EXPECT_EQ(m->FindString("s", &s), B_OK);
		EXPECT_EQ(s, "before");
		EXPECT_FALSE(m->HasData("extra"));
		EXPECT_EQ(m->what, uint32('ORIG'));
	}
}

TEST(MessageTest, MessengerFields)
{
	BMessage message;
	// A default messenger has no target. It can still be stored, and it comes back equal and still
	// invalid.
	BMessenger empty;
	EXPECT_EQ(message.AddMessenger("to", empty), B_OK);
	BMessenger found;
	EXPECT_EQ(message.FindMessenger("to", &found), B_OK);
	EXPECT_TRUE(found == empty);
	EXPECT_FALSE(found.IsValid());
	EXPECT_EQ(message.FindMessenger("none", &found), B_NAME_NOT_FOUND);
}

}  // namespace
