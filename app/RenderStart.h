// "Render": checks the edit and its output (asking before replacing a file
// that is not a movie), then renders a copy of the edit in a render window,
// one render at a time, while the user goes on editing.
#pragma once

class DrawApp;

void start_render(DrawApp& app);
