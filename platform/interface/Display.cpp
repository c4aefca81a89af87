/*
 * Decides whether a window system can be used by connecting to its local socket and closing the
 * connection again. The Qt platform named in the environment selects which display is tried;
 * without one, Wayland is tried before X.
 */
#include "platform/interface/Display.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {
bool connects(const std::string& path, bool abstract)
{
	int fd = socket(AF_UNIX, SOCK_STREAM, 0);
	if (fd < 0)
		return false;
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	size_t offset = abstract ? 1 : 0;
	// Leaves one byte spare for the NUL that ends a path or starts an abstract name.
	if (path.size() + offset >= sizeof(address.sun_path)) {
		close(fd);
		return false;
	}
	std::memcpy(address.sun_path + offset, path.data(), path.size());
	// An abstract name is measured exactly, while a path counts its closing NUL. For
	// "/tmp/.X11-unix/X0", 17 characters, both come to 18 bytes of sun_path.
	socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size()
		+ (abstract ? 0 : 1));
	bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
	close(fd);
	return ok;
}

// An X display named ":N" or "unix:N" is a local socket; a display on
// another host is taken as reachable (the window system says otherwise).
bool x_display_reachable(const char* display)
{
	if (display == nullptr || *display == '\0')
		return false;
	std::string name = display;
	size_t colon = name.rfind(':');
	if (colon == std::string::npos)
		return false;
	std::string host = name.substr(0, colon);
	if (!host.empty() && host != "unix")
		return true;
	std::string number = name.substr(colon + 1);
	// Drops the screen number: ":0.1" leaves "0", so the socket is X0.
	number = number.substr(0, number.find('.'));
	if (number.empty())
		return false;
	std::string path = "/tmp/.X11-unix/X" + number;
	return connects(path, false) || connects(path, true);
}

bool wayland_reachable(const char* display)
{
	if (display == nullptr || *display == '\0')
		return false;
	std::string path = display;
	// A relative name such as "wayland-0" is looked up in the runtime directory; an absolute one
	// is used as it is.
	if (path[0] != '/') {
		const char* runtime = getenv("XDG_RUNTIME_DIR");
		if (runtime == nullptr)
			return false;
		path = std::string(runtime) + "/" + path;
	}
	return connects(path, false);
}
}  // namespace

bool display_available(std::string* reason)
{
	const char* platform = getenv("QT_QPA_PLATFORM");
	const char* x = getenv("DISPLAY");
	const char* wayland = getenv("WAYLAND_DISPLAY");
	std::string chosen = platform != nullptr ? platform : "";
	// Options may follow the platform's name after a colon, as in "vnc:size=800x600"; only the
	// name is compared.
	chosen = chosen.substr(0, chosen.find(':'));
	bool ok;
	if (chosen == "xcb")
		ok = x_display_reachable(x);
	else if (chosen == "wayland")
		ok = wayland_reachable(wayland);
	else if (!chosen.empty())
		ok = true;  // a platform that needs no display server (offscreen, vnc, ...)
	else
		ok = wayland_reachable(wayland) || x_display_reachable(x);
	if (!ok && reason != nullptr) {
		// Past this test at least one of the two is non-empty, so `wayland` is not null when it is
		// used in the message.
		if ((x == nullptr || *x == '\0') && (wayland == nullptr || *wayland == '\0'))
			*reason = "DISPLAY is not set";
		else
			*reason = std::string("cannot reach display ") + (x != nullptr && *x ? x : wayland);
	}
	return ok;
}
