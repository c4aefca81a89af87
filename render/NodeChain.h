// The chain editor's backend on real media nodes: readers, effect nodes and
// black sources made and wired through the media roster.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/media/MediaDefs.h"
#include "render/ChainBackend.h"
#include "render/RenderChecks.h"
#include "render/OutputTiming.h"

class BMediaRoster;
class DecodeTally;
class EventList;
class FileReader;
class ReaderShelf;

class NodeChain : public ChainBackend {
public:
	// `writer` is the writer node, registered already; it is handle 0.
	// `timing` is the render's frame grid: a transition's progress runs
	// over the frames of its item. `format` is the output's size and rate:
	// readers decode to that size and every node runs at that rate.
	NodeChain(BMediaRoster* roster, const media_node& writer,
		const OutputTiming& timing = OutputTiming(), const output_format& format = output_format());
	~NodeChain() override;

	chain_node Writer() const { return 0; }

	chain_node CreateReader(const EventComposant* clip) override;
	chain_node CreateFilter(const EventComposant* item) override;
	chain_node CreateTransition(const EventComposant* item) override;
	chain_node CreateBlack(chain_node like) override;
	status_t Connect(chain_node from, chain_node to, int32 input) override;
	void Disconnect(chain_node from, chain_node to, int32 input) override;
	void Release(chain_node node) override;
	void Roll(chain_node node, bigtime_t start, bigtime_t stop, bigtime_t mediaTime) override;
	bool FormatChanged(chain_node node) override;
	bool ShowsPicture(const EventComposant* clip) override { return fPictures.Shows(clip); }
	std::string ErrorText() const override { return fError; }

	// The timeline rendered: a reader whose clip ends is kept only when a
	// later clip of its file follows, and decodes ahead to that clip's
	// in-point while other clips render.
	void SetTimeline(const EventList* timeline) { fTimeline = timeline; }
	// The readers made from now on count their frames into `tally`.
	void SetDecodeTally(std::shared_ptr<DecodeTally> tally) { fDecodeTally = std::move(tally); }
	// Readers are taken from `shelf` (after SetDecodeTally: they count into
	// this render's tally) and every reader whose clip ends is kept; once
	// KeepReaders() has been called, the chain puts them back when it goes.
	void SetReaderShelf(std::shared_ptr<ReaderShelf> shelf);
	// The render ended well: its readers may serve the next one.
	void KeepReaders() { fKeepReaders = true; }
	// The first frame rolled, when the render makes frames from there on:
	// a transition running then has drawn the frames of its item before it.
	void SetFirstFrame(int64 frame) { fFirstFrame = frame; }

	// Nodes made and not yet released (the writer not counted).
	int32 CountLiveNodes() const { return static_cast<int32>(fNodes.size()) - 1; }
	// Readers kept open for a later clip of their file.
	int32 CountIdleReaders() const { return static_cast<int32>(fIdle.size()); }

private:
	struct Link {
		media_source source;
		media_destination destination;
		media_format format;  // as agreed
	};

	chain_node Add(const media_node& node);
	chain_node CreateEffect(const EventComposant* item, bool transition);
	bool OutputFormat(chain_node node, media_format* format);
	bool InputFormat(chain_node node, media_format* format);

	// Readers whose clip ended, kept open and positioned for a later clip
	// of the same file: it resumes decoding instead of opening and seeking.
	struct IdleReader {
		std::string path;
		media_node node;
		bigtime_t position;  // the clip's first frame it decodes ahead to, or kNoMediaTime
		FileReader* object;
	};
	void ReleaseIdle(size_t keep);
	// The clip of the same file that starts first once `clip` has ended,
	// of those that show a frame.
	const EventComposant* NextClipOfFile(const EventComposant* clip) const;
	std::vector<IdleReader>::iterator FindIdle(const EventComposant* clip);
	// The point of the clip its reader is rolled to at its first frame.
	bigtime_t FirstFrameTime(const EventComposant* clip) const;

	BMediaRoster* fRoster;
	OutputTiming fTiming;
	std::vector<IdleReader> fIdle;         // oldest first
	std::map<chain_node, const EventComposant*> fReaderClips;
	std::map<chain_node, FileReader*> fReaderObjects;
	std::shared_ptr<ReaderShelf> fShelf;
	bool fKeepReaders = false;
	const EventList* fTimeline = nullptr;
	output_format fFormat;
	std::map<chain_node, media_node> fNodes;
	std::map<chain_node, Link> fLinks;  // by the feeding node
	std::set<chain_node> fReaders;
	// A reader's output and the writer's input, as first found.
	std::map<media_node_id, media_output> fReaderOutputs;
	media_input fWriterInput;
	chain_node fNext;
	std::string fError;
	std::shared_ptr<DecodeTally> fDecodeTally;
	int64 fFirstFrame = 0;
	ClipPictures fPictures;
};
