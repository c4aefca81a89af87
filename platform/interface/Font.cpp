/*
 * Describes fonts as plain values and measures text by converting them to Qt fonts on each call.
 * Measuring first makes sure that the GUI application exists, because Qt's font metrics depend on
 * it; the other methods need no Qt.
 */
#include "platform/interface/Font.h"

#include <QFontMetricsF>
#include <QGuiApplication>

#include <cstring>

#include "platform/interface/QtGlue.h"

namespace {
BFont make_font(const char* family, const char* style, float size)
{
	BFont font;
	font.SetFamilyAndStyle(family, style);
	font.SetSize(size);
	return font;
}
const BFont sPlain = make_font("DejaVu Sans", "Book", 12);
const BFont sBold = make_font("DejaVu Sans", "Bold", 12);
const BFont sFixed = make_font("DejaVu Sans Mono", "Book", 12);
}  // namespace

const BFont* be_plain_font = &sPlain;
const BFont* be_bold_font = &sBold;
const BFont* be_fixed_font = &sFixed;

BFont::BFont()
	: fFamily("DejaVu Sans"), fStyle("Book"), fSize(12), fFlags(0), fFace(B_REGULAR_FACE),
	  fSpacing(B_CHAR_SPACING), fEncoding(B_UNICODE_UTF8)
{
}

// A null font gives the default, DejaVu Sans Book 12.
BFont::BFont(const BFont* font) : BFont()
{
	if (font != nullptr)
		*this = *font;
}

// A null argument leaves that part as it was. A new style also replaces the face: "Bold Oblique"
// gives B_BOLD_FACE and "Oblique" gives B_REGULAR_FACE, so a SetFace meant to last has to come
// afterwards.
status_t BFont::SetFamilyAndStyle(const char* family, const char* style)
{
	if (family != nullptr)
		fFamily = family;
	if (style != nullptr) {
		fStyle = style;
		fFace = fStyle.find("Bold") != std::string::npos ? B_BOLD_FACE : B_REGULAR_FACE;
	}
	return B_OK;
}

void BFont::GetFamilyAndStyle(std::string* family, std::string* style) const
{
	if (family)
		*family = fFamily;
	if (style)
		*style = fStyle;
}

float BFont::StringWidth(const char* text) const
{
	return text ? StringWidth(text, int32(std::strlen(text))) : 0;
}

float BFont::StringWidth(const char* text, int32 length) const
{
	if (text == nullptr || length <= 0)
		return 0;
	ensure_gui_application();
	QFontMetricsF metrics(to_qfont(*this));
	// The length counts UTF-8 bytes, not characters: "é" needs 2.
	return float(metrics.horizontalAdvance(QString::fromUtf8(text, length)));
}

void BFont::GetHeight(font_height* height) const
{
	ensure_gui_application();
	QFontMetricsF metrics(to_qfont(*this));
	height->ascent = float(metrics.ascent());
	height->descent = float(metrics.descent());
	height->leading = float(metrics.leading());
}

bool BFont::operator==(const BFont& o) const
{
	return fFamily == o.fFamily && fStyle == o.fStyle && fSize == o.fSize && fFlags == o.fFlags
		&& fFace == o.fFace && fSpacing == o.fSpacing && fEncoding == o.fEncoding;
}
