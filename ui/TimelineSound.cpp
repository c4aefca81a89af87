/*
 * Keeps a sound plan in step with the document and starts the output at the right sample of it.
 * Play and Burst both call Plan first, because SampleAt relies on the origin and rate that it
 * sets.
 */
#include "ui/TimelineSound.h"

#include "model/EditDocument.h"
#include "render/PlaybackSound.h"
#include "render/RenderWalk.h"
#include "render/SoundPlan.h"

TimelineSound::TimelineSound(const EditDocument& document)
	: fDocument(document), fOpener(file_sound_opener()) {}

TimelineSound::~TimelineSound()
{
	// The output is shared and may outlive this object, so it is silenced here.
	Stop();
}

void TimelineSound::SetOutput(std::shared_ptr<PlaybackSound> sound, sound_opener opener)
{
	Stop();
	fSound = std::move(sound);
	fOpener = std::move(opener);
	// Forces a new plan, since the old one was made for the previous output's rate and channels.
	fPlanVersion = -1;
}

const sound_plan& TimelineSound::Plan()
{
	// Without an output there is no format to plan for, so the last plan is returned as it is.
	if (fSound == nullptr || fPlanVersion == fDocument.Version())
		return fPlan;
	// The plan's walk only reads the items.
	const EventList* items = fDocument.Items();
	const frame_rate rate = fDocument.Output().rate;
	fOrigin = RenderWalk(items, rate).Timing().Origin();
	fPlan = plan_timeline_sound(items, rate, fSound->Format().frame_rate,
		fSound->Format().channel_count);
	fPlanVersion = fDocument.Version();
	return fPlan;
}

int64 TimelineSound::SampleAt(bigtime_t time) const
{
	return sound_sample_at(time - fOrigin, fPlan.rate);
}

bool TimelineSound::Play(bigtime_t from, bool seamless)
{
	if (fSound == nullptr)
		return false;
	const sound_plan& plan = Plan();
	// The -1 stands where Burst passes a length: playback has no set end.
	fSound->Play(plan, SampleAt(from), -1, fOpener, seamless);
	return true;
}

void TimelineSound::Burst(bigtime_t at)
{
	if (fSound == nullptr)
		return;
	const sound_plan& plan = Plan();
	fSound->Play(plan, SampleAt(at), sound_sample_at(kScrubBurstTime, plan.rate), fOpener);
}

void TimelineSound::Stop()
{
	if (fSound != nullptr)
		fSound->Stop();
}

bigtime_t TimelineSound::Elapsed() const
{
	return fSound != nullptr ? fSound->Elapsed() : 0;
}
