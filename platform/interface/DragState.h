// Private to the interface layer: the flattened message of the last drag
// that a view started, so that a drop can be made without a pointer device.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

struct DragState {
	static void Started(const std::string& flat)
	{
		std::lock_guard<std::mutex> lock(Mutex());
		Storage() = flat;
		Active() = true;
	}
	static bool Last(std::string* flat)
	{
		std::lock_guard<std::mutex> lock(Mutex());
		if (!Active())
			return false;
		*flat = Storage();
		return true;
	}
	// Set once a press is synthesised: no button is held for the window
	// system's drag loop to follow, so drags are only recorded.
	static void SetScripted() { Scripted() = true; }
	static bool IsScripted() { return Scripted(); }
	static void Clear()
	{
		std::lock_guard<std::mutex> lock(Mutex());
		Active() = false;
		Storage().clear();
	}

private:
	static std::mutex& Mutex() { static std::mutex m; return m; }
	static std::string& Storage() { static std::string s; return s; }
	static bool& Active() { static bool a = false; return a; }
	static std::atomic<bool>& Scripted() { static std::atomic<bool> s{false}; return s; }
};
