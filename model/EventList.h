// The timeline's items, kept in start order as far as AddItem puts them.
// Holds pointers only: neither removing an item nor destroying the list
// frees an item.
#pragma once

#include "model/EventComposant.h"
#include "platform/support/List.h"

class EventList : public BList {
public:
	EventList();
	~EventList() override;

	// Inserts `item` before the first stored item whose start is not below
	// its own (at the end if there is none). Returns the insertion result;
	// false for a null item, which is not stored.
	virtual bool AddItem(EventComposant* item);
	// The item at `index`, or null when the index is out of range.
	virtual EventComposant* ItemAt(int32 index) const;

	// Whether a sound track (a sound_track) is muted: everything on it is
	// silent, its pictures unchanged.
	bool TrackMuted(int32 track) const
	{
		return track >= 1 && track <= kSoundTrackCount && (muted_tracks & (1u << track)) != 0;
	}
	void SetTrackMuted(int32 track, bool muted)
	{
		if (track < 1 || track > kSoundTrackCount)
			return;
		muted_tracks = muted ? muted_tracks | (1u << track) : muted_tracks & ~(1u << track);
	}
	uint32 MutedTracks() const { return muted_tracks; }
	void SetMutedTracks(uint32 bits) { muted_tracks = bits; }

private:
	uint32 muted_tracks = 0;
};
