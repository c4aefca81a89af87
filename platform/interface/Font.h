// A font: family, style, size and rendering flags, with text measurement.
#pragma once

#include <string>

#include "platform/support/SupportDefs.h"

enum : uint32 {
	B_DISABLE_ANTIALIASING = 0x00000001,
	B_FORCE_ANTIALIASING = 0x00000002,
};

// Each face has a bit of its own, so a uint16 can hold several at once, such as bold with italic:
// 0x0021.
enum : uint16 {
	B_ITALIC_FACE = 0x0001,
	B_UNDERSCORE_FACE = 0x0002,
	B_NEGATIVE_FACE = 0x0004,
	B_OUTLINED_FACE = 0x0008,
	B_STRIKEOUT_FACE = 0x0010,
	B_BOLD_FACE = 0x0020,
	B_REGULAR_FACE = 0x0040,
};

enum : uint8 {
	B_CHAR_SPACING = 0,
	B_STRING_SPACING = 1,
	B_BITMAP_SPACING = 2,
	B_FIXED_SPACING = 3,
};

enum : uint8 { B_UNICODE_UTF8 = 0 };

// Which fields SetFont takes from the font.
enum : uint32 {
	B_FONT_FAMILY_AND_STYLE = 0x0001,
	B_FONT_SIZE = 0x0002,
	B_FONT_SHEAR = 0x0004,
	B_FONT_ROTATION = 0x0008,
	B_FONT_SPACING = 0x0010,
	B_FONT_ENCODING = 0x0020,
	B_FONT_FACE = 0x0040,
	B_FONT_FLAGS = 0x0080,
	// The eight bits above combined; a new field needs a new bit here as well.
	B_FONT_ALL = 0x00ff,
};

// Filled by BFont::GetHeight from Qt's metrics for the font's current settings.
struct font_height {
	float ascent;
	float descent;
	float leading;
};

class BFont {
public:
	BFont();
	// Not explicit, so a pointer such as be_plain_font converts to a BFont where one is expected.
	BFont(const BFont* font);

	status_t SetFamilyAndStyle(const char* family, const char* style);
	void GetFamilyAndStyle(std::string* family, std::string* style) const;
	void SetSize(float size) { fSize = size; }
	float Size() const { return fSize; }
	void SetFlags(uint32 flags) { fFlags = flags; }
	uint32 Flags() const { return fFlags; }
	// Leaves the style name alone, so face and style can differ until SetFamilyAndStyle next sets
	// a style.
	void SetFace(uint16 face) { fFace = face; }
	uint16 Face() const { return fFace; }
	void SetSpacing(uint8 spacing) { fSpacing = spacing; }
	uint8 Spacing() const { return fSpacing; }
	void SetEncoding(uint8 encoding) { fEncoding = encoding; }
	uint8 Encoding() const { return fEncoding; }

	// Width of the text in pixels when drawn in this font.
	float StringWidth(const char* text) const;
	float StringWidth(const char* text, int32 length) const;
	void GetHeight(font_height* height) const;

	// Compares all the fields, the size exactly; two fonts that differ only in flags or encoding
	// are unequal.
	bool operator==(const BFont& other) const;
	bool operator!=(const BFont& other) const { return !(*this == other); }

private:
	std::string fFamily;
	std::string fStyle;
	float fSize;
	uint32 fFlags;
	uint16 fFace;
	uint8 fSpacing;
	uint8 fEncoding;
};

// The shared fonts are const: to vary one, copy it and change the copy.
extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;
