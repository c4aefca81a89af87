// Private to the interface layer: the flattened message of the last drag
// that a view started, so that a drop can be made without a pointer device.
#pragma once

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
};
