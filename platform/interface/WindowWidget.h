// Private to the interface layer: the top-level widget of a window.
#pragma once

#include <QWidget>

class BWindow;

class WindowWidget : public QWidget {
public:
	WindowWidget(BWindow* window, Qt::WindowFlags flags);
	BWindow* window;
	bool closable = true;
	bool fixedWidth = false;
	bool fixedHeight = false;
	bool dispatching = false;

protected:
	void closeEvent(QCloseEvent* event) override;
	void changeEvent(QEvent* event) override;
	void resizeEvent(QResizeEvent* event) override;
	void moveEvent(QMoveEvent* event) override;
};
