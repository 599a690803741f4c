// The OpenGL context of the process, on the SDL window behind a window of the layer above. One
// context serves every window; it belongs to the backend and outlives the windows until
// BackendGLShutdown. Callers above the backend see no SDL types.
#pragma once

#include "Platform/Backend/Video.h"

// Makes the context current on the window, creating the context (OpenGL 3.3 core, entry
// points through libepoxy) on first use. False with a logged reason when that fails.
bool BackendGLAttach(BackendWindowKey window);
// Makes the (existing) context current on the window, so that the default framebuffer is the
// window's; does nothing when it already is. False when that fails.
bool BackendGLMakeCurrent(BackendWindowKey window);
// Shows the window's back buffer (the default framebuffer) and makes it the current target.
void BackendGLSwap(BackendWindowKey window);
// Size in pixels of the window's default framebuffer; false for an unknown window.
bool BackendGLDrawableSize(BackendWindowKey window, int* width, int* height);
// True while the window is minimised (iconic).
bool BackendWindowIsMinimized(BackendWindowKey window);
// Deletes the context. The video shutdown calls it before the windows are freed.
void BackendGLShutdown();

// Display queries: the SDL displays and their modes.
struct BackendDisplayMode {
    int width;
    int height;
    int refreshRate;
};
int BackendGetDisplayCount();
bool BackendGetDesktopMode(int display, BackendDisplayMode* mode);
int BackendGetDisplayModeCount(int display);
bool BackendGetDisplayMode(int display, int index, BackendDisplayMode* mode);
