// An entry of the clip bin: a movie file (or a sound file or a picture),
// shown with its thumbnail, its name and, once measured, its length.
#pragma once

#include "platform/interface/ListItem.h"
#include "platform/storage/EntryRef.h"

class BBitmap;

// The thumbnail the bin shows for a file: the first picture of its video,
// the file itself as a picture, or the sound icon for a file with tracks
// but no video. B_OK and a new bitmap (at most kThumbnailLimit pixels on a
// side), or an error when the bin does not take the file.
status_t make_clip_thumbnail(const entry_ref* ref, BBitmap** thumbnail);
// The same from what reading the file's first picture gave: `firstPicture`
// is ReadFirstPicture's result and `picture` (taken) its picture.
status_t clip_thumbnail_for(const entry_ref* ref, int32 firstPicture, BBitmap* picture,
	BBitmap** thumbnail);
constexpr int32 kThumbnailLimit = 160;

class RushListItem : public BListItem {
public:
	explicit RushListItem(const entry_ref* ref);
	~RushListItem() override;

	// Makes the thumbnail now: 0 when the file is accepted.
	status_t InitCheck();
	void Update(BView* owner, const BFont* font) override;
	void DrawItem(BView* owner, BRect frame, bool complete = false) override;

	// Takes the thumbnail read elsewhere; the entry stops showing its placeholder.
	void SetThumbnail(BBitmap* picture);
	// The measured length, shown under the name.
	void SetLength(int64 microseconds);
	bool IsLoading() const { return loading; }
	// A clip of the project whose file is gone: listed, marked, not read.
	void SetMissing();
	bool IsMissing() const { return missing; }
	bool HasLength() const { return has_length; }
	// Whether the file has sound: marked after its length.
	void SetSound(bool sound) { has_sound = sound; }
	bool HasSound() const { return has_sound; }
	int64 Length() const { return length; }

	entry_ref* ref;
	BBitmap* thumbnail;
	int32 id;  // names the entry to the loader

private:
	bool loading;
	bool missing = false;
	bool has_length;
	int64 length;
	bool has_sound = false;
};
