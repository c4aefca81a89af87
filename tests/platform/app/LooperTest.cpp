/*
 * Runs real loopers, with a thread of their own or driven by a dispatcher, and checks delivery
 * order, queue limits, locking, handler routing, replies and quitting. A State on the test's stack
 * is shared with the loopers: whatever receives a message passes it to State::Add, which stores a
 * Record and then releases a semaphore. A test waits on that semaphore before it reads the
 * records, and looks at `deleted` to learn that a looper is gone. Loopers are made with new and
 * end through Quit or an accepted quit request, so no test deletes one, and the State has to
 * outlive them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/app/Looper.h"
#include "platform/app/Message.h"
#include "platform/app/Messenger.h"

namespace {

// In microseconds, so ten seconds.
constexpr bigtime_t kLongWait = 10000000;  // only reached when something hangs

struct Record {
	uint32 what;
	int32 n;
	thread_id thread;
	bool locked;   // the looper was locked by the dispatching thread
	bool current;  // CurrentMessage() was the message handled
	// The object whose MessageReceived ran, either the looper itself or a handler added to it. It
	// is kept for comparing only, as it may be deleted by the time the record is read.
	BHandler* handler;
	// The result of SendReply for an 'ASK_' message; B_OK for others, where nothing was sent.
	status_t reply;
};

// What a looper saw. It outlives the looper, which deletes itself.
struct State {
	// Guards records, which a dispatching thread appends to while the test thread may be copying
	// it.
	std::mutex lock;
	std::vector<Record> records;
	// Released once per message, after its record is stored.
	sem_id received = create_sem(0, "received");
	sem_id entered = create_sem(0, "entered");  // a 'GATE' message started
	sem_id gate = create_sem(0, "gate");        // lets a 'GATE' message finish
	sem_id deleted = create_sem(0, "deleted");
	// Atomic because the test changes it while the loop thread may be asking QuitRequested.
	std::atomic<bool> allowQuit{true};
	// In microseconds. It is a plain variable, so set it before the looper runs.
	bigtime_t work = 0;  // time each message takes

	// Every looper on this State has to be gone by now, since ~RecordingLooper still releases
	// `deleted`.
	~State()
	{
		for (sem_id sem : {received, entered, gate, deleted})
			delete_sem(sem);
	}
	// Returns a copy made under the lock, so the caller can walk it while more messages come in.
	std::vector<Record> Records()
	{
		std::lock_guard<std::mutex> guard(lock);
		return records;
	}
	// Runs on the dispatching thread, inside MessageReceived. The record is stored before
	// `entered` or `received` is released, so a test woken by either finds it there.
	void Add(BLooper* looper, BHandler* handler, BMessage* message)
	{
		int32 n = -1;
		message->FindInt32("n", &n);
		status_t reply = B_OK;
		// Answers with n + 1, so 41 comes back as 42. The reply goes out before the record is
		// stored because the record holds the result of sending it.
		if (message->what == 'ASK_') {
			BMessage answer('ANSR');
			answer.AddInt32("n", n + 1);
			reply = message->SendReply(&answer);
		}
		{
			// The block ends the guard before the gate and the snooze below; otherwise Records()
			// would hang for as long as a message is held.
			std::lock_guard<std::mutex> guard(lock);
			records.push_back(Record{message->what, n, find_thread(nullptr), looper->IsLocked(),
				looper->CurrentMessage() == message, handler, reply});
		}
		// Holds the loop inside this message: `entered` tells the test that it has begun, and one
		// release of `gate` lets one such message finish.
		if (message->what == 'GATE') {
			release_sem(entered);
			acquire_sem(gate);
		}
		if (work > 0)
			snooze(work);
		// Comes last, so a message still held at the gate or still working is not counted as
		// received.
		release_sem(received);
	}
	// Takes `count` releases together, so it waits for that many messages not yet waited for, not
	// for a total since the start. False when they do not all arrive within kLongWait.
	bool WaitFor(int32 count)
	{
		return acquire_sem_etc(received, count, B_RELATIVE_TIMEOUT, kLongWait) == B_OK;
	}
};

class RecordingLooper : public BLooper {
public:
	explicit RecordingLooper(State* state, int32 capacity = 200)
		: BLooper("recording looper", B_NORMAL_PRIORITY, capacity), fState(state) {}
	// The base destructor runs after this one, so a test woken here may be ahead of the rest of
	// the looper's cleanup.
	~RecordingLooper() override { release_sem(fState->deleted); }
	// The looper is passed twice, as the one dispatching and as the handler that received the
	// message.
	void MessageReceived(BMessage* message) override { fState->Add(this, this, message); }
	bool QuitRequested() override { return fState->allowQuit; }

private:
	State* fState;
};

class RecordingHandler : public BHandler {
public:
	explicit RecordingHandler(State* state) : BHandler("recording handler"), fState(state) {}
	// Looper() is asked at delivery, since a handler is added to a looper only after it is made.
	void MessageReceived(BMessage* message) override { fState->Add(Looper(), this, message); }

private:
	State* fState;
};

// The message can live on the stack because PostMessage copies it, which
// DeliversInOrderOnItsOwnThread checks.
status_t post_numbered(BLooper* looper, uint32 what, int32 n)
{
	BMessage message(what);
	message.AddInt32("n", n);
	return looper->PostMessage(&message);
}

// Quit takes over the lock, so there is no Unlock, and the looper must be treated as deleted
// afterwards. The exception is a dispatcher looper quit from another thread, which lives until its
// next DispatchPending. A failed ASSERT leaves only this helper, not the test that called it.
void quit(BLooper* looper)
{
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
}

TEST(LooperTest, DeliversInOrderOnItsOwnThread)
{
	State state;
	RecordingLooper* looper = new RecordingLooper(&state);
	thread_id thread = looper->Run();
	ASSERT_GT(thread, 0);
	EXPECT_EQ(looper->Thread(), thread);
	EXPECT_NE(thread, find_thread(nullptr));
	EXPECT_TRUE(looper->IsRunning());

	// More than the default capacity of 200, so the loop has to take messages while the test is
	// still posting.
	constexpr int kCount = 300;
	for (int i = 0; i < kCount; i++) {
		BMessage message('NUMB');
		message.AddInt32("n", i);
		ASSERT_EQ(looper->PostMessage(&message), B_OK);
		// The looper has its own copy: changing ours must not show.
		message.ReplaceInt32("n", -1);
	}
	ASSERT_TRUE(state.WaitFor(kCount));
	std::vector<Record> records = state.Records();
	ASSERT_EQ(records.size(), size_t(kCount));
	for (int i = 0; i < kCount; i++) {
		EXPECT_EQ(records[i].n, i);
		EXPECT_EQ(records[i].thread, thread);
		EXPECT_TRUE(records[i].locked);
		EXPECT_TRUE(records[i].current);
	}
	// The lock serves twice: no dispatch can run while CurrentMessage() is read, and Quit wants it
	// held.
	ASSERT_TRUE(looper->Lock());
	EXPECT_EQ(looper->CurrentMessage(), nullptr) << "only set during a dispatch";
	looper->Quit();
}

// Only the order within one sender is checked; how the four senders interleave is left open. With
// 800 messages and a queue of 16, senders can run into a full queue.
TEST(LooperTest, SendersKeepTheirOwnOrder)
{
	State state;
	RecordingLooper* looper = new RecordingLooper(&state, 16);
	looper->Run();
	constexpr int kSenders = 4;
	constexpr int kEach = 200;
	std::vector<std::thread> senders;
	std::atomic<int> failures{0};
	for (int s = 0; s < kSenders; s++) {
		// `s` is copied because the loop variable moves on; the rest may be references, as the
		// threads are joined before those variables go away.
		senders.emplace_back([&, s] {
			BMessenger messenger(looper);
			for (int i = 0; i < kEach; i++) {
				BMessage message('SEND');
				// Packs sender and index into one number: message 57 of sender 2 is 2057, and /
				// 1000 and % 1000 take it apart again. This holds while kEach is at most 1000.
				message.AddInt32("n", s * 1000 + i);
				// A full queue gives B_WOULD_BLOCK after a while: try again.
				status_t result;
				// A refused message must not have been queued, or the retry would deliver it twice
				// and break the order check below.
				while ((result = messenger.SendMessage(&message)) == B_WOULD_BLOCK)
					;
				if (result != B_OK)
					failures++;
			}
		});
	}
	for (std::thread& t : senders)
		t.join();
	EXPECT_EQ(failures.load(), 0);
	ASSERT_TRUE(state.WaitFor(kSenders * kEach));
	std::vector<int> next(kSenders, 0);
	for (const Record& r : state.Records()) {
		int sender = r.n / 1000;
		ASSERT_LT(sender, kSenders);
		EXPECT_EQ(r.n % 1000, next[sender]) << "sender " << sender;
		// Continues from the number received rather than counting up, so a single lost message
		// gives one failure: if 5 is missing, 6 fails and 7 is expected next.
		next[sender] = r.n % 1000 + 1;
	}
	quit(looper);
}

TEST(LooperTest, BoundedQueue)
{
	State state;
	RecordingLooper* looper = new RecordingLooper(&state, 2);
	BMessenger messenger(looper);
	looper->Run();
	ASSERT_EQ(post_numbered(looper, 'GATE', 0), B_OK);
	// Until the loop has taken the 'GATE' message, it fills one of the two places in the queue and
	// the count below would be off by one.
	ASSERT_EQ(acquire_sem_etc(state.entered, 1, B_RELATIVE_TIMEOUT, kLongWait), B_OK);
	// The loop is held inside the first message; the queue takes two more.
	EXPECT_EQ(post_numbered(looper, 'NUMB', 1), B_OK);
	EXPECT_EQ(post_numbered(looper, 'NUMB', 2), B_OK);
	bigtime_t start = system_time();
	EXPECT_EQ(post_numbered(looper, 'NUMB', -1), B_WOULD_BLOCK);
	EXPECT_GE(system_time() - start, 100000) << "a full queue is waited on a while";
	BMessage refused('NUMB');
	refused.AddInt32("n", -1);
	// With a timeout of 0 a full queue is reported at once as B_WOULD_BLOCK; a timeout that runs
	// out gives B_TIMED_OUT instead.
	EXPECT_EQ(messenger.SendMessage(&refused, nullptr, 0), B_WOULD_BLOCK);
	start = system_time();
	EXPECT_EQ(messenger.SendMessage(&refused, nullptr, 30000), B_TIMED_OUT);
	EXPECT_GE(system_time() - start, 30000);

	// A poster that waits gets in as soon as the loop takes the next message.
	std::atomic<status_t> waited{B_ERROR};
	std::thread poster([&] { waited = post_numbered(looper, 'NUMB', 3); });
	// Gives the poster time to start waiting on the full queue. 20 ms stays well under the 100 ms
	// that a post was just seen to wait, so it does not give up before the gate opens.
	snooze(20000);
	release_sem(state.gate);
	poster.join();
	EXPECT_EQ(waited.load(), B_OK);

	// The four are 'GATE' and numbers 1 to 3. The three refused messages carried -1 and would show
	// up in the records here.
	ASSERT_TRUE(state.WaitFor(4));
	std::vector<Record> records = state.Records();
	ASSERT_EQ(records.size(), 4u);
	for (int i = 0; i < 4; i++)
		EXPECT_EQ(records[i].n, i);
	quit(looper);
}

TEST(LooperTest, QuitFromAnotherThreadFinishesTheQueueAndDeletes)
{
	State state;
	// Five messages of 5 ms each take about 25 ms, so some should still be queued when Quit is
	// called.
	state.work = 5000;
	RecordingLooper* looper = new RecordingLooper(&state);
	BMessenger messenger(looper);
	thread_id thread = looper->Run();
	for (int i = 0; i < 5; i++)
		ASSERT_EQ(post_numbered(looper, 'NUMB', i), B_OK);
	ASSERT_TRUE(looper->Lock());
	ASSERT_TRUE(looper->Lock());  // held twice: Quit must still let the loop finish
	looper->Quit();
	// Quit returned: the loop thread is over and the looper is gone.
	EXPECT_EQ(acquire_sem_etc(state.deleted, 1, B_RELATIVE_TIMEOUT, 0), B_OK);
	EXPECT_EQ(wait_for_thread(thread, nullptr), B_BAD_THREAD_ID);
	EXPECT_EQ(state.Records().size(), 5u) << "messages queued before the quit are handled";
	EXPECT_FALSE(messenger.IsValid());
	EXPECT_EQ(messenger.SendMessage('NUMB'), B_BAD_PORT_ID);
}

TEST(LooperTest, QuitRequestedDecides)
{
	State state;
	state.allowQuit = false;
	RecordingLooper* looper = new RecordingLooper(&state);
	BMessenger messenger(looper);
	looper->Run();
	EXPECT_EQ(messenger.SendMessage(B_QUIT_REQUESTED), B_OK);
	// Queued behind the quit request, so once this one is recorded the request has been decided.
	// The request itself leaves no record, which is why waiting for one message is enough.
	EXPECT_EQ(messenger.SendMessage('NUMB'), B_OK);
	ASSERT_TRUE(state.WaitFor(1));
	EXPECT_EQ(state.Records()[0].what, uint32('NUMB')) << "a refused quit goes on";
	// With a timeout of 0, B_WOULD_BLOCK means that the destructor has not run.
	EXPECT_EQ(acquire_sem_etc(state.deleted, 1, B_RELATIVE_TIMEOUT, 0), B_WOULD_BLOCK);

	state.allowQuit = true;
	EXPECT_EQ(messenger.SendMessage(B_QUIT_REQUESTED), B_OK);
	ASSERT_EQ(acquire_sem_etc(state.deleted, 1, B_RELATIVE_TIMEOUT, kLongWait), B_OK);
	// The looper may still be finishing its thread; the messenger fails already.
	EXPECT_FALSE(messenger.IsValid());
	EXPECT_EQ(messenger.SendMessage('NUMB'), B_BAD_PORT_ID);
	// Not null, so that the check below proves Target() cleared it; the address is never followed.
	BLooper* target = reinterpret_cast<BLooper*>(1);
	EXPECT_EQ(messenger.Target(&target), nullptr);
	EXPECT_EQ(target, nullptr);
	EXPECT_FALSE(messenger.LockTarget());
}

TEST(LooperTest, ALockHeldElsewhereHoldsTheDispatch)
{
	State state;
	RecordingLooper* looper = new RecordingLooper(&state);
	looper->Run();
	ASSERT_TRUE(looper->Lock());
	ASSERT_TRUE(looper->Lock());
	EXPECT_TRUE(looper->IsLocked());
	EXPECT_EQ(post_numbered(looper, 'NUMB', 1), B_OK);
	// A dispatch that must not happen cannot be waited for, so the loop just gets 50 ms in which
	// it could go wrong.
	snooze(50000);
	EXPECT_TRUE(state.Records().empty());
	looper->Unlock();
	snooze(20000);
	EXPECT_TRUE(state.Records().empty()) << "still locked once";
	looper->Unlock();
	EXPECT_FALSE(looper->IsLocked());
	ASSERT_TRUE(state.WaitFor(1));
	std::thread other([&] {
		// Any thread may take the lock.
		EXPECT_EQ(looper->LockWithTimeout(kLongWait), B_OK);
		looper->Unlock();
	});
	// Joined before quit, which deletes the looper that the thread is using.
	other.join();
	quit(looper);
}

TEST(LooperTest, HandlersAndTheirMessengers)
{
	State state;
	RecordingLooper* looper = new RecordingLooper(&state);
	RecordingHandler* handler = new RecordingHandler(&state);
	// Never added to a looper, so it can live on the stack.
	RecordingHandler stray(&state);
	status_t result = B_ERROR;
	BMessenger none(&stray, nullptr, &result);
	EXPECT_EQ(result, B_BAD_HANDLER) << "a handler in no looper";
	EXPECT_FALSE(none.IsValid());
	EXPECT_EQ(none.SendMessage('NUMB'), B_BAD_PORT_ID);
	BMessenger nothing(nullptr, nullptr, &result);
	EXPECT_EQ(result, B_BAD_VALUE);

	looper->AddHandler(handler);
	EXPECT_EQ(handler->Looper(), looper);
	EXPECT_EQ(looper->CountHandlers(), 1);
	EXPECT_EQ(looper->HandlerAt(0), handler);
	EXPECT_EQ(looper->HandlerAt(1), nullptr);
	BMessenger toHandler(handler, nullptr, &result);
	EXPECT_EQ(result, B_OK);
	BMessenger toLooper(looper);
	// Made before a preferred handler is set, yet 'PREF' reaches that handler: the choice is not
	// fixed when the messenger is made.
	BMessenger toPreferred(nullptr, looper);
	RecordingLooper* other = new RecordingLooper(&state);
	BMessenger mismatched(handler, other, &result);
	EXPECT_EQ(result, B_MISMATCHED_VALUES);
	EXPECT_FALSE(mismatched.IsValid());
	looper->Run();

	EXPECT_EQ(toHandler.SendMessage('HNDL'), B_OK);
	EXPECT_EQ(toLooper.SendMessage('LOOP'), B_OK);
	BMessage direct('DRCT');
	EXPECT_EQ(looper->PostMessage(&direct, handler), B_OK);
	// Refused because the handler belongs to no looper, so four messages arrive below and not
	// five.
	EXPECT_EQ(looper->PostMessage(&direct, &stray), B_MISMATCHED_VALUES);
	ASSERT_TRUE(looper->Lock());
	looper->SetPreferredHandler(handler);
	looper->Unlock();
	EXPECT_EQ(toPreferred.SendMessage('PREF'), B_OK) << "no handler named: the preferred one";
	ASSERT_TRUE(state.WaitFor(4));
	std::vector<Record> records = state.Records();
	ASSERT_EQ(records.size(), 4u);
	EXPECT_EQ(records[0].handler, handler);
	EXPECT_EQ(records[1].handler, looper);
	EXPECT_EQ(records[2].handler, handler);
	EXPECT_EQ(records[3].handler, handler);
	EXPECT_EQ(records[3].what, uint32('PREF'));

	ASSERT_TRUE(looper->Lock());
	EXPECT_TRUE(looper->RemoveHandler(handler));
	EXPECT_FALSE(looper->RemoveHandler(handler));
	// Removing the preferred handler also clears the preference.
	EXPECT_EQ(looper->PreferredHandler(), nullptr);
	looper->Unlock();
	EXPECT_EQ(handler->Looper(), nullptr);
	// The looper is still found but the handler is not, hence B_BAD_HANDLER and not the
	// B_BAD_PORT_ID of a looper that is gone.
	EXPECT_EQ(toHandler.SendMessage('GONE'), B_BAD_HANDLER);
	EXPECT_TRUE(toHandler.IsValid()) << "the looper itself is still there";

	// A handler that is deleted leaves its looper on its own.
	looper->AddHandler(handler);
	delete handler;
	EXPECT_EQ(looper->CountHandlers(), 0);
	quit(looper);
	quit(other);
}

TEST(LooperTest, MessagesForARemovedHandlerAreDropped)
{
	State state;
	RecordingLooper* looper = new RecordingLooper(&state);
	RecordingHandler* handler = new RecordingHandler(&state);
	looper->AddHandler(handler);
	// Queued before the loop runs, so that none can be taken early.
	BMessage forHandler('HNDL');
	for (int i = 0; i < 3; i++)
		ASSERT_EQ(looper->PostMessage(&forHandler, handler), B_OK);
	ASSERT_EQ(post_numbered(looper, 'NUMB', 1), B_OK);
	delete handler;  // leaves the looper, and its queued messages with it
	looper->Run();
	ASSERT_TRUE(state.WaitFor(1));
	// Quitting before the records are read lets the loop finish its queue, so a message wrongly
	// kept for the handler would be counted too.
	quit(looper);
	std::vector<Record> records = state.Records();
	ASSERT_EQ(records.size(), 1u);
	EXPECT_EQ(records[0].what, uint32('NUMB'));
}

TEST(LooperTest, MessengerToAGoneLooperStaysInvalid)
{
	State state;
	RecordingLooper* first = new RecordingLooper(&state);
	BMessenger old(first);
	EXPECT_TRUE(old.IsValid());
	EXPECT_TRUE(BLooper::IsValid(first));
	int32 token = first->Token();
	EXPECT_EQ(BLooper::LooperForToken(token), first);
	quit(first);  // never run: deleted at once
	EXPECT_EQ(acquire_sem_etc(state.deleted, 1, B_RELATIVE_TIMEOUT, 0), B_OK);
	EXPECT_EQ(BLooper::LooperForToken(token), nullptr);

	// A new looper, perhaps at the same address, is not the old target.
	RecordingLooper* second = new RecordingLooper(&state);
	second->Run();
	// Loopers are told apart by token, because an address can be used again after a delete.
	EXPECT_NE(second->Token(), token);
	EXPECT_FALSE(old.IsValid());
	EXPECT_EQ(old.SendMessage('NUMB'), B_BAD_PORT_ID);
	EXPECT_FALSE(old == BMessenger(second));
	EXPECT_TRUE(BMessenger(second) == BMessenger(second));
	quit(second);
	EXPECT_TRUE(state.Records().empty());
}

TEST(LooperTest, Replies)
{
	State askedState, askingState;
	RecordingLooper* asked = new RecordingLooper(&askedState);
	RecordingLooper* asking = new RecordingLooper(&askingState);
	asked->Run();
	asking->Run();
	BMessage ask('ASK_');
	ask.AddInt32("n", 41);
	// The second argument names the looper that gets the answer.
	EXPECT_EQ(BMessenger(asked).SendMessage(&ask, asking), B_OK);
	ASSERT_TRUE(askingState.WaitFor(1));
	std::vector<Record> answers = askingState.Records();
	ASSERT_EQ(answers.size(), 1u);
	EXPECT_EQ(answers[0].what, uint32('ANSR'));
	EXPECT_EQ(answers[0].n, 42);

	// Without a reply target there is no one to answer.
	EXPECT_EQ(asked->PostMessage(&ask), B_OK);
	// Two, because the release for the first 'ASK_' has not been taken yet.
	ASSERT_TRUE(askedState.WaitFor(2));
	std::vector<Record> asks = askedState.Records();
	EXPECT_EQ(asks[0].reply, B_OK);
	EXPECT_EQ(asks[1].reply, B_BAD_REPLY);
	quit(asked);
	quit(asking);
}

// Windows run on the GUI thread: the looper only tells its dispatcher.
TEST(LooperTest, DispatcherModeRunsOnTheCallingThread)
{
	State state;
	std::atomic<int> calls{0};
	RecordingLooper* looper = new RecordingLooper(&state);
	int32 token = looper->Token();
	// The callback only counts. It is called on behalf of threads that post, so the counter is
	// atomic.
	looper->SetDispatcher([&] { calls++; });
	EXPECT_EQ(post_numbered(looper, 'NUMB', 0), B_OK);
	EXPECT_EQ(calls.load(), 0) << "not running yet";
	thread_id me = find_thread(nullptr);
	// Starts no thread: it returns at once with the caller's own id, and messages wait for
	// DispatchPending.
	EXPECT_EQ(looper->Run(), me);
	EXPECT_EQ(calls.load(), 1) << "Run tells of what is waiting";

	std::thread poster([&] {
		for (int i = 1; i < 5; i++)
			post_numbered(looper, 'NUMB', i);
	});
	poster.join();
	// One call from Run and one for each of the four posts.
	EXPECT_EQ(calls.load(), 5);
	EXPECT_TRUE(state.Records().empty()) << "nothing runs before DispatchPending";
	looper->DispatchPending();
	std::vector<Record> records = state.Records();
	ASSERT_EQ(records.size(), 5u);
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(records[i].n, i);
		EXPECT_EQ(records[i].thread, me);
		EXPECT_TRUE(records[i].locked);
	}

	// Quit from another thread: the dispatcher is told, DispatchPending deletes.
	std::thread quitter([&] { quit(looper); });
	quitter.join();
	EXPECT_EQ(calls.load(), 6);
	EXPECT_EQ(acquire_sem_etc(state.deleted, 1, B_RELATIVE_TIMEOUT, 0), B_WOULD_BLOCK);
	// Finding the looper by its token shows that it is still registered after Quit; both pointers
	// are dead once DispatchPending returns.
	BLooper* found = BLooper::LooperForToken(token);
	ASSERT_EQ(found, looper);
	found->DispatchPending();
	EXPECT_EQ(acquire_sem_etc(state.deleted, 1, B_RELATIVE_TIMEOUT, 0), B_OK);
	EXPECT_EQ(BLooper::LooperForToken(token), nullptr);
}

TEST(LooperTest, DispatcherModeQuitsOnItsOwnThread)
{
	State state;
	RecordingLooper* looper = new RecordingLooper(&state);
	looper->SetDispatcher([] {});
	looper->Run();
	EXPECT_EQ(looper->PostMessage(B_QUIT_REQUESTED), B_OK);
	EXPECT_EQ(post_numbered(looper, 'NUMB', 1), B_OK);
	looper->DispatchPending();  // quits inside; the message after it is dropped
	EXPECT_EQ(acquire_sem_etc(state.deleted, 1, B_RELATIVE_TIMEOUT, 0), B_OK);
	EXPECT_TRUE(state.Records().empty());

	RecordingLooper* idle = new RecordingLooper(&state);
	idle->SetDispatcher([] {});
	idle->Run();
	quit(idle);  // on its own thread, outside a dispatch: deleted at once
	EXPECT_EQ(acquire_sem_etc(state.deleted, 1, B_RELATIVE_TIMEOUT, 0), B_OK);
}

}  // namespace
