/*
 * Makes a clip's small picture and draws the clip as one list entry. The picture comes from the
 * clip's video, else from the file read as an image, else from a sound icon, and is then shrunk.
 * An entry starts out loading; InitCheck makes its picture on the spot, or a caller hands one to
 * SetThumbnail, while SetMissing ends the loading without a picture. DrawItem paints whichever
 * state holds.
 */
#include "ui/RushListItem.h"

#include <string>

#include "media/MediaDuration.h"
#include "media/desktop/ReadFirstPicture.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/View.h"
#include "platform/mediafile/FrameScaler.h"
#include "platform/storage/Entry.h"
#include "platform/storage/Path.h"
#include "platform/translation/TranslationUtils.h"
#include "ui/BoxGeometry.h"

namespace {
// As the timeline marks a missing clip.
constexpr rgb_color kMissingText = {255, 0, 0, 255};
}  // namespace

namespace {
const rgb_color kSelectedFill = {215, 215, 255, 255};
const rgb_color kBlack = {0, 0, 0, 255};
const rgb_color kPlaceholder = {190, 190, 190, 255};
const rgb_color kLengthColour = {70, 70, 70, 255};
// After the length of a clip with sound.
const char* const kSoundMark = "\u266A sound";

// Large pictures are kept small: the entry only ever shows a small one.
BBitmap* reduced(BBitmap* picture)
{
	// Takes over `picture`: it comes back unchanged when it is small enough or cannot be scaled,
	// and is otherwise deleted in favour of a new bitmap. The caller may use only the returned
	// pointer.
	int32 w = 0, h = 0;
	thumbnail_size(picture->PixelWidth(), picture->PixelHeight(), kThumbnailLimit, &w, &h);
	if (w == picture->PixelWidth() && h == picture->PixelHeight())
		return picture;
	BBitmap* small = new BBitmap(BRect(0, 0, w - 1, h - 1), B_RGB32);
	if (scale_frame_rgb32(picture->Bits(), picture->PixelWidth(), picture->PixelHeight(),
			size_t(picture->BitsLength()), small->Bits(), w, h) != B_OK) {
		delete small;
		return picture;
	}
	delete picture;
	return small;
}

// The file itself read as a picture, when its entry can be made.
BBitmap* file_picture(const entry_ref* ref, bool* validEntry)
{
	// The second argument follows a symbolic link to its target.
	BEntry entry(ref, true);
	*validEntry = entry.InitCheck() == B_OK;
	if (!*validEntry)
		return nullptr;
	BPath path;
	if (entry.GetPath(&path) != B_OK)
		return nullptr;
	return BTranslationUtils::GetBitmapFile(path.Path());
}
}  // namespace

status_t make_clip_thumbnail(const entry_ref* ref, BBitmap** thumbnail)
{
	BBitmap* picture = nullptr;
	int32 r = ReadFirstPicture(ref, &picture);
	return clip_thumbnail_for(ref, r, picture, thumbnail);
}

// Takes over `picture`. An `r` of 0 uses it as it is; any other value tries the file itself as an
// image, and 1 then falls back to the icon. With 1 the call succeeds even if the icon cannot be
// loaded, leaving a null thumbnail. On B_ERROR `*thumbnail` is not written.
status_t clip_thumbnail_for(const entry_ref* ref, int32 r, BBitmap* picture, BBitmap** thumbnail)
{
	if (r != 0) {
		delete picture;
		bool valid = false;
		picture = file_picture(ref, &valid);
		if (!valid)
			return B_ERROR;
		// A file with tracks but no video gets the sound icon.
		if (picture == nullptr && r == 1)
			picture = BTranslationUtils::GetBitmap("AudioBitmap");
		if (picture == nullptr && r != 1)
			return B_ERROR;
	}
	*thumbnail = picture != nullptr ? reduced(picture) : nullptr;
	return B_OK;
}

// Keeps its own copy of the reference; a null one becomes an empty entry_ref.
RushListItem::RushListItem(const entry_ref* reference)
	: BListItem(), ref(new entry_ref(reference != nullptr ? *reference : entry_ref())),
	  thumbnail(nullptr), id(0), loading(true), has_length(false), length(0)
{
}

RushListItem::~RushListItem()
{
	delete ref;
	delete thumbnail;
}

status_t RushListItem::InitCheck()
{
	BBitmap* picture = nullptr;
	status_t status = make_clip_thumbnail(ref, &picture);
	// After a failure `loading` stays true, so the placeholder is drawn until SetThumbnail or
	// SetMissing is called.
	if (status == B_OK)
		SetThumbnail(picture);
	return status;
}

void RushListItem::SetThumbnail(BBitmap* picture)
{
	// The entry owns the picture from here on. Null is allowed and leaves the picture's place
	// blank.
	delete thumbnail;
	thumbnail = picture;
	loading = false;
}

void RushListItem::SetLength(int64 microseconds)
{
	length = microseconds;
	// A separate flag, so that a length of 0 is still shown.
	has_length = true;
}

void RushListItem::Update(BView* owner, const BFont* font)
{
	BListItem::Update(owner, font);
	// Set after the base class, which derives a height from the font.
	SetHeight(kBoxItemHeight);
}

void RushListItem::SetMissing()
{
	missing = true;
	loading = false;
}

void RushListItem::DrawItem(BView* owner, BRect frame, bool complete)
{
	// An unselected entry is filled only when a complete redraw is asked for.
	if (IsSelected() || complete) {
		owner->SetHighColor(IsSelected() ? kSelectedFill : owner->ViewColor());
		owner->FillRect(frame);
	}
	BRect picture = box_picture_rect(frame, 40);
	if (thumbnail != nullptr) {
		owner->DrawBitmapAsync(thumbnail, picture);
	} else if (loading) {
		owner->SetHighColor(kPlaceholder);
		owner->FillRect(picture);
	}
	owner->SetHighColor(kBlack);
	owner->StrokeRect(frame);
	float middle = (frame.top + frame.bottom) / 2;
	std::string name = ref->name() != nullptr ? ref->name() : "";
	if (missing) {
		owner->SetHighColor(kMissingText);
		name = "missing: " + name;
	}
	owner->DrawString(name.c_str(), BPoint(frame.left + kClipTextLeft, middle));
	owner->SetHighColor(kBlack);
	if (has_length) {
		// The owner's font is saved here and put back below, as the view is shared with the other
		// entries.
		BFont font;
		owner->GetFont(&font);
		BFont small(font);
		small.SetSize(10);
		owner->SetFont(&small);
		owner->SetHighColor(kLengthColour);
		owner->DrawString(clip_length_text(length).c_str(), BPoint(frame.left + kClipTextLeft, middle + 12));
		if (has_sound) {
			// Measured while the small font is set: after a length text 30 wide, the mark starts
			// 36 to the right of the text's left edge.
			const float after = owner->StringWidth(clip_length_text(length).c_str());
			owner->DrawString(kSoundMark, BPoint(frame.left + kClipTextLeft + after + 6, middle + 12));
		}
		owner->SetFont(&font);
		owner->SetHighColor(kBlack);
	}
}
