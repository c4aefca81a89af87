/*
 * Checks the byte form of BMessage both ways: what Flatten writes, Unflatten reads back, and
 * damaged bytes are refused without touching the target. full_message supplies the sample that is
 * copied whole, cut short at each length and changed at random. header, field, value and sized
 * build the same layout by hand, so that a test can plant a wrong length, flag or count. Refusals
 * go through expect_refused, which also checks that the target keeps its old content. The
 * hand-made numbers are written in the machine's byte order, and the tests expect a little-endian
 * one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "platform/app/Message.h"

namespace {

// A message with every type, arrays, and a nested message that holds refs
// and a message of its own.
BMessage full_message()
{
	// Ends up two levels down, inside `inner`, and also directly in the outer message as the
	// second value of "message".
	BMessage inner2('IN2_');
	inner2.AddString("deep", "bottom");
	BMessage inner('IN1_');
	entry_ref clip("/home/user/clips/first clip.mov");
	entry_ref other("/tmp/x");
	inner.AddRef("refs", &clip);
	inner.AddRef("refs", &other);
	inner.AddMessage("inner", &inner2);

	BMessage message('FULL');
	// Adding again under the same name makes an array, which the tests read back by index.
	message.AddBool("bool", true);
	message.AddBool("bool", false);
	message.AddInt8("int8", -8);
	message.AddInt16("int16", -1616);
	message.AddInt32("int32", INT32_MIN);
	message.AddInt32("int32", INT32_MAX);
	message.AddInt64("int64", INT64_MIN + 7);
	message.AddFloat("float", 3.5f);
	message.AddDouble("double", -1e300);
	message.AddString("string", "");
	message.AddString("string", "été ☃");
	message.AddPointer("pointer", &message);
	message.AddRef("ref", &clip);
	message.AddMessage("message", &inner);
	message.AddMessage("message", &inner2);
	const char raw[] = {0, 1, 2, 3, 0, 5};
	// The last argument says that the values are not of one fixed size, which allows six bytes and
	// then none under the same name.
	message.AddData("raw", B_RAW_TYPE, raw, sizeof(raw), false);
	message.AddData("raw", B_RAW_TYPE, raw, 0, false);
	// An empty name is a name like any other and has to survive the trip.
	message.AddData("", 'USER', raw, 3);
	return message;
}

TEST(MessageFlattenTest, RoundTripKeepsEveryField)
{
	BMessage original = full_message();
	std::string flat = original.Flatten();
	ASSERT_FALSE(flat.empty());
	EXPECT_EQ(original.FlattenedSize(), ssize_t(flat.size()));

	BMessage copy;
	// Unflatten replaces the content and does not merge, so this field has to disappear.
	copy.AddInt32("to be replaced", 1);
	ASSERT_EQ(copy.Unflatten(flat.data(), ssize_t(flat.size())), B_OK);
	EXPECT_FALSE(copy.HasData("to be replaced"));
	EXPECT_EQ(copy.what, uint32('FULL'));
	// Equal bytes would not show a field that Flatten itself leaves out, so the finds below check
	// the values too.
	EXPECT_EQ(copy.Flatten(), flat) << "flattening the copy gives the same bytes";

	// Starts as the opposite of the expected value, so a find that writes nothing is noticed.
	bool b = true;
	int8 i8 = 0;
	int16 i16 = 0;
	int32 i32 = 0;
	int64 i64 = 0;
	float f = 0;
	double d = 0;
	std::string s;
	void* p = nullptr;
	entry_ref ref;
	EXPECT_EQ(copy.FindBool("bool", 1, &b), B_OK);
	EXPECT_FALSE(b);
	EXPECT_EQ(copy.FindInt8("int8", &i8), B_OK);
	EXPECT_EQ(i8, -8);
	EXPECT_EQ(copy.FindInt16("int16", &i16), B_OK);
	EXPECT_EQ(i16, -1616);
	EXPECT_EQ(copy.FindInt32("int32", 1, &i32), B_OK);
	EXPECT_EQ(i32, INT32_MAX);
	EXPECT_EQ(copy.FindInt64("int64", &i64), B_OK);
	EXPECT_EQ(i64, INT64_MIN + 7);
	EXPECT_EQ(copy.FindFloat("float", &f), B_OK);
	EXPECT_EQ(f, 3.5f);
	EXPECT_EQ(copy.FindDouble("double", &d), B_OK);
	EXPECT_EQ(d, -1e300);
	EXPECT_EQ(copy.FindString("string", 1, &s), B_OK);
	EXPECT_EQ(s, "été ☃");
	EXPECT_EQ(copy.FindString("string", 0, &s), B_OK);
	EXPECT_EQ(s, "");
	EXPECT_EQ(copy.FindPointer("pointer", &p), B_OK);
	EXPECT_EQ(p, &original) << "pointers travel as numbers";
	EXPECT_EQ(copy.FindRef("ref", &ref), B_OK);
	EXPECT_EQ(ref.path(), "/home/user/clips/first clip.mov");
	EXPECT_STREQ(ref.name(), "first clip.mov");

	BMessage inner, inner2;
	ASSERT_EQ(copy.FindMessage("message", 0, &inner), B_OK);
	EXPECT_EQ(inner.what, uint32('IN1_'));
	EXPECT_EQ(inner.FindRef("refs", 1, &ref), B_OK);
	EXPECT_EQ(ref.path(), "/tmp/x");
	ASSERT_EQ(inner.FindMessage("inner", &inner2), B_OK);
	EXPECT_EQ(inner2.FindString("deep", &s), B_OK);
	EXPECT_EQ(s, "bottom");

	const void* data;
	ssize_t size;
	EXPECT_EQ(copy.FindData("raw", B_RAW_TYPE, 0, &data, &size), B_OK);
	ASSERT_EQ(size, 6);
	EXPECT_EQ(memcmp(data, "\0\1\2\3\0\5", 6), 0);
	EXPECT_EQ(copy.FindData("raw", B_RAW_TYPE, 1, &data, &size), B_OK);
	EXPECT_EQ(size, 0);
	EXPECT_EQ(copy.FindData("", 'USER', &data, &size), B_OK);
	EXPECT_EQ(size, 3);
}

TEST(MessageFlattenTest, FlattenIntoABuffer)
{
	BMessage message = full_message();
	std::string flat = message.Flatten();
	// Ten bytes longer than needed, so the same buffer serves for the size that is one too small
	// and for the one with room to spare.
	std::string buffer(flat.size() + 10, 'x');
	EXPECT_EQ(message.Flatten(buffer.data(), ssize_t(flat.size()) - 1), B_NO_MEMORY);
	EXPECT_EQ(message.Flatten(buffer.data(), ssize_t(buffer.size())), B_OK);
	EXPECT_EQ(buffer.substr(0, flat.size()), flat);
	// Bytes after the message are not part of it.
	BMessage copy;
	// The end of the message comes from the total in its header, not from the size passed in, so
	// the ten 'x' bytes are ignored.
	EXPECT_EQ(copy.Unflatten(buffer.data(), ssize_t(buffer.size())), B_OK);
	EXPECT_EQ(copy.Flatten(), flat);
	EXPECT_EQ(copy.Unflatten(nullptr, 10), B_BAD_VALUE);
}

// Unflatten of bad bytes must fail and leave the message as it was.
void expect_refused(const char* bytes, size_t size, const char* what)
{
	// Has content of its own, so that a partly applied Unflatten would show.
	BMessage target('KEEP');
	target.AddInt32("kept", 7);
	status_t result = target.Unflatten(bytes, ssize_t(size));
	// Either code will do, as it depends on where the bytes first go wrong.
	EXPECT_TRUE(result == B_BAD_DATA || result == B_NOT_A_MESSAGE)
		<< what << ": " << result << " for " << size << " bytes";
	int32 kept = 0;
	EXPECT_EQ(target.what, uint32('KEEP')) << what;
	EXPECT_EQ(target.FindInt32("kept", &kept), B_OK) << what;
	// Still one name: no field read before the error may have been added.
	EXPECT_EQ(target.CountNames(), 1) << what;
}

TEST(MessageFlattenTest, EveryTruncationIsRefused)
{
	std::string flat = full_message().Flatten();
	// Stops short of the full length, which is a valid message.
	for (size_t length = 0; length < flat.size(); length++) {
		// A copy of exactly `length` bytes, so that ASan sees any over-read.
		std::vector<char> bytes(flat.begin(), flat.begin() + long(length));
		expect_refused(bytes.data(), length, "truncated");
		// One bad length is enough to report; the later ones would probably repeat it many times.
		if (testing::Test::HasFailure()) {
			ADD_FAILURE() << "first failing length " << length << " of " << flat.size();
			break;
		}
	}
}

TEST(MessageFlattenTest, RandomBytesAreRefused)
{
	// A fixed seed gives the same bytes on each run, so a failure can be repeated.
	std::mt19937 random(20261222);
	for (int round = 0; round < 3000; round++) {
		// From 0 to 299 bytes, so empty input and input shorter than a header come up as well.
		std::vector<char> bytes(random() % 300);
		for (char& c : bytes)
			c = char(random());
		// Half of the rounds start with a valid header so that the body is read.
		if (round % 2 == 0 && bytes.size() >= 20) {
			memcpy(bytes.data(), "KMSG\1\0\0\0", 8);
			// The true size goes into the total at offset 8, so that check passes; the what code
			// and the field count after it stay random.
			uint32 total = uint32(bytes.size());
			memcpy(bytes.data() + 8, &total, 4);
		}
		expect_refused(bytes.data(), bytes.size(), "random");
		if (testing::Test::HasFailure())
			break;
	}
}

TEST(MessageFlattenTest, CorruptedMessagesNeverCrash)
{
	// Changed bytes may by chance still make a message: then it must be one
	// that can be used and flattened again.
	std::string flat = full_message().Flatten();
	std::mt19937 random(7);
	int refused = 0;
	for (int round = 0; round < 3000; round++) {
		std::vector<char> bytes(flat.begin(), flat.end());
		// One to four changes. They may hit the same byte twice or write the value already there,
		// so some rounds can leave the message intact.
		int changes = 1 + int(random() % 4);
		for (int i = 0; i < changes; i++)
			bytes[random() % bytes.size()] = char(random());
		BMessage message;
		status_t result = message.Unflatten(bytes.data(), ssize_t(bytes.size()));
		if (result != B_OK) {
			EXPECT_TRUE(result == B_BAD_DATA || result == B_NOT_A_MESSAGE) << result;
			refused++;
			continue;
		}
		const char* name;
		type_code type;
		int32 count;
		for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
			for (int32 j = 0; j < count; j++) {
				const void* data;
				ssize_t size;
				// Whatever GetInfo lists must be found under that name, type and index, or
				// Unflatten has accepted a message that contradicts itself.
				ASSERT_EQ(message.FindData(name, type, j, &data, &size), B_OK);
				BMessage nested;
				std::string text;
				// Nested messages and strings are also read through their typed finders, which do
				// more than hand out the raw bytes.
				if (type == B_MESSAGE_TYPE) {
					EXPECT_EQ(message.FindMessage(name, j, &nested), B_OK);
				} else if (type == B_STRING_TYPE) {
					EXPECT_EQ(message.FindString(name, j, &text), B_OK);
				}
			}
		}
		BMessage again;
		std::string reflat = message.Flatten();
		EXPECT_EQ(again.Unflatten(reflat.data(), ssize_t(reflat.size())), B_OK);
	}
	// Guards the test itself: if nothing was refused, the changes did not reach anything that is
	// checked.
	EXPECT_GT(refused, 0);
}

// Hand-made flattened bytes, in the layout Flatten() writes.
std::string header(uint32 total, uint32 fields)
{
	// The explicit length keeps the zero bytes, at which a plain string literal would end. With
	// total, what code and field count, 4 bytes each, the header comes to 20 bytes. Neither number
	// is checked here, so a test can pass a false one.
	std::string bytes("KMSG\1\0\0\0", 8);
	bytes.append(reinterpret_cast<const char*>(&total), 4);
	bytes.append("WHAT", 4);
	bytes.append(reinterpret_cast<const char*>(&fields), 4);
	return bytes;
}

// Writes type (4 bytes), flags (1), name length (2), the name and the value count (4), so a field
// named "x" takes 12 bytes before its values. Flag 1 marks values of one fixed size.
std::string field(type_code type, uint8 flags, const std::string& name, uint32 count)
{
	std::string bytes(reinterpret_cast<const char*>(&type), 4);
	bytes += char(flags);
	uint16 length = uint16(name.size());
	bytes.append(reinterpret_cast<const char*>(&length), 2);
	bytes += name;
	bytes.append(reinterpret_cast<const char*>(&count), 4);
	return bytes;
}

// Each value has its own 4-byte size in front, even in a field of fixed size.
std::string value(const std::string& data)
{
	uint32 size = uint32(data.size());
	return std::string(reinterpret_cast<const char*>(&size), 4) + data;
}

// Puts the true total in the header, so that only the body or the field count is wrong. One int32
// field named "x" gives 20 + 12 + 8 = 40 bytes.
std::string sized(uint32 fields, const std::string& body)
{
	return header(uint32(20 + body.size()), fields) + body;
}

TEST(MessageFlattenTest, HostileLengthsAndNesting)
{
	// Used where the value itself is sound and something around it is wrong.
	std::string four("\1\2\3\4", 4);
	struct Case {
		const char* name;
		std::string bytes;
	};
	// Each case spoils a sound layout in one respect, so it tests one check. In "name past the
	// end", for example, the field claims 300 name bytes but is cut to 20 bytes, of which 7 come
	// before the name, leaving 13.
	const Case cases[] = {
		{"wrong magic", "KMSX" + sized(0, "").substr(4)},
		{"wrong version", "KMSG\2\0\0\0" + sized(0, "").substr(8)},
		{"total past the end", header(1000, 0)},
		{"total below a header", header(8, 0)},
		{"huge field count", sized(0x7fffffff, "")},
		{"huge value count", sized(1, field(B_RAW_TYPE, 0, "x", 0x40000000))},
		{"huge value size", sized(1, field(B_RAW_TYPE, 0, "x", 1) + "\xff\xff\xff\x7f")},
		{"name past the end", sized(1, field(B_RAW_TYPE, 0, std::string(300, 'n'), 1).substr(0, 20))},
		{"null byte in name", sized(1, field(B_RAW_TYPE, 0, std::string("a\0b", 3), 1) + value(four))},
		{"no values", sized(1, field(B_RAW_TYPE, 0, "x", 0))},
		{"int32 of two bytes", sized(1, field(B_INT32_TYPE, 1, "x", 1) + value("ab"))},
		{"known size not fixed", sized(1, field(B_INT32_TYPE, 0, "x", 1) + value(four))},
		{"unknown flags", sized(1, field(B_RAW_TYPE, 0x80, "x", 1) + value(four))},
		{"any type", sized(1, field(B_ANY_TYPE, 0, "x", 1) + value(four))},
		{"fixed sizes differ", sized(1, field('FIXD', 1, "x", 2) + value(four) + value("ab"))},
		{"string without null", sized(1, field(B_STRING_TYPE, 0, "x", 1) + value("abc"))},
		{"empty string value", sized(1, field(B_STRING_TYPE, 0, "x", 1) + value(""))},
		{"ref without null", sized(1, field(B_REF_TYPE, 0, "x", 1) + value("/a"))},
		{"nested garbage", sized(1, field(B_MESSAGE_TYPE, 0, "x", 1) + value("KMSGjunk"))},
		{"duplicate names", sized(2, field(B_RAW_TYPE, 0, "x", 1) + value(four)
			+ field(B_RAW_TYPE, 0, "x", 1) + value(four))},
		{"fewer fields than counted", sized(2, field(B_RAW_TYPE, 0, "x", 1) + value(four))},
		{"bytes left over", sized(1, field(B_RAW_TYPE, 0, "x", 1) + value(four) + "zz")},
	};
	for (const Case& c : cases)
		expect_refused(c.bytes.data(), c.bytes.size(), c.name);

	// The hand-made layout itself is right: a sound one is taken.
	std::string good = sized(1, field(B_INT32_TYPE, 1, "x", 1) + value(four));
	BMessage message;
	// If the helpers had the layout wrong, the cases above could be refused for that reason alone
	// and prove nothing.
	ASSERT_EQ(message.Unflatten(good.data(), ssize_t(good.size())), B_OK);
	int32 x = 0;
	EXPECT_EQ(message.FindInt32("x", &x), B_OK);
	// The bytes 1, 2, 3, 4 with the lowest first.
	EXPECT_EQ(x, 0x04030201);
	uint32 what;
	memcpy(&what, "WHAT", 4);
	EXPECT_EQ(message.what, what);
}

TEST(MessageFlattenTest, NestingHasALimit)
{
	// Each pass wraps the bytes so far as the only value of a new message, so a depth of 40 means
	// 41 messages. They are built by hand because AddMessage refuses to nest this deep, as shown
	// below.
	auto nest = [](int depth) {
		std::string bytes = BMessage('LEAF').Flatten();
		for (int i = 0; i < depth; i++)
			bytes = sized(1, field(B_MESSAGE_TYPE, 0, "m", 1) + value(bytes));
		return bytes;
	};
	std::string fine = nest(40);
	BMessage message;
	EXPECT_EQ(message.Unflatten(fine.data(), ssize_t(fine.size())), B_OK);
	// 40 levels pass and 80 fail; the exact limit in between is not pinned down.
	std::string deep = nest(80);
	expect_refused(deep.data(), deep.size(), "too deep");

	// Nothing deeper can be built through the API either.
	BMessage built('LEAF');
	status_t result = B_OK;
	// Stops at the first refusal. Without a limit, all 80 rounds would succeed and leave B_OK,
	// which fails the check after the loop.
	for (int i = 0; i < 80 && result == B_OK; i++) {
		BMessage outer('NEST');
		result = outer.AddMessage("m", &built);
		built = outer;
	}
	EXPECT_EQ(result, B_BAD_VALUE);
}

}  // namespace
