// One step of the edit's history: a change to the timeline's items that can
// be taken back and made again. Do and Undo alternate, starting with Do; each
// leaves the list exactly as it was before the other.
#pragma once

#include <string>
#include <vector>

struct EventComposant;
class EventList;

class EditCommand {
public:
	explicit EditCommand(std::string name) : name(std::move(name)) {}
	virtual ~EditCommand() = default;
	EditCommand(const EditCommand&) = delete;
	EditCommand& operator=(const EditCommand&) = delete;

	// What the menu shows after "Undo " and "Redo ": "Move", "Delete", ...
	const std::string& Name() const { return name; }

	virtual void Do(EventList* list) = 0;
	virtual void Undo(EventList* list) = 0;

	// Takes over `next`, already done, when it goes on with this change (one
	// slider drag is one step). True when `next` is merged and can be dropped.
	virtual bool Absorb(const EditCommand& next) { (void)next; return false; }
	// True when Do and Undo leave the list as it is (a gesture that came
	// back to where it started): the history keeps no such step.
	virtual bool ChangesNothing() const { return false; }

	// The items this command frees when it is destroyed in its present state
	// (those it took out of the list, or those it would put in).
	virtual void HeldItems(std::vector<EventComposant*>* items) const { (void)items; }

private:
	std::string name;
};
