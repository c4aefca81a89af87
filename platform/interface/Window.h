// A window on the screen holding a tree of views. Its message loop runs on
// the GUI thread; Lock() is the looper's recursive lock.
#pragma once

#include <string>
#include <vector>

#include "platform/app/Looper.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/Rect.h"

class BMenuBar;
class BButton;
class BView;
class QWidget;
struct WindowPrivate;

class BWindow : public BLooper {
public:
	BWindow(BRect frame, const char* title, window_type type, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);
	BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);
	~BWindow() override;

	// Hooks.
	virtual void WindowActivated(bool active);
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void MenusBeginning();
	void MessageReceived(BMessage* message) override;
	void DispatchMessage(BMessage* message, BHandler* handler) override;
	bool QuitRequested() override;

	// Showing the window the first time starts its loop.
	virtual void Show();
	virtual void Hide();
	bool IsHidden() const;
	bool IsActive() const;
	void Activate(bool active = true);
	void Quit() override;
	thread_id Run() override;

	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* name) const;
	BView* FindView(BPoint point) const;
	BView* CurrentFocus() const;
	BView* LastMouseMovedView() const;
	BMenuBar* KeyMenuBar() const;
	void SetKeyMenuBar(BMenuBar* bar);
	void SetDefaultButton(BButton* button);
	BButton* DefaultButton() const;
	void AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target = nullptr);
	void RemoveShortcut(uint32 key, uint32 modifiers);
	// A key that works alone, without the command key (Space, Escape),
	// wherever the focus is in the window, except in a text field that takes
	// the key itself. `target` may be a handler of another looper.
	void AddPlainKeyShortcut(uint32 key, BMessage* message, BHandler* target = nullptr);

	// The content area in screen coordinates, and at (0, 0).
	BRect Frame() const;
	BRect Bounds() const;
	void MoveTo(BPoint where);
	void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
	void MoveBy(float dx, float dy);
	void ResizeTo(float width, float height);
	void ResizeBy(float dx, float dy);
	void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
	void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const;
	void SetZoomLimits(float maxWidth, float maxHeight);
	void Zoom();

	const char* Title() const { return fTitle.c_str(); }
	void SetTitle(const char* title);
	window_look Look() const { return fLook; }
	window_feel Feel() const { return fFeel; }
	uint32 Flags() const { return fFlags; }
	void SetFlags(uint32 flags);

	void ConvertToScreen(BPoint* point) const;
	void ConvertFromScreen(BPoint* point) const;

	// Does pending drawing now (on the GUI thread).
	void UpdateIfNeeded();
	void DisableUpdates() {}
	void EnableUpdates() {}

	BView* TopView() const { return fTopView; }
	WindowPrivate* Private() const { return fPrivate; }

	// Every window that exists, in creation order (GUI thread only).
	static int32 CountWindows();
	static BWindow* WindowAt(int32 index);

protected:
	// For windows built around a widget that the platform layer made itself
	// (file panels); the window takes ownership of the widget.
	BWindow(QWidget* widget, const char* title);

private:
	friend struct WindowPrivate;
	void Init(BRect frame);
	void ApplySizeFlags();

	WindowPrivate* fPrivate;
	BView* fTopView;
	std::string fTitle;
	window_look fLook;
	window_feel fFeel;
	uint32 fFlags;
	bool fQuitting;
};
