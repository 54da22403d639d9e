// The C entry points through which the EGL binding drives the GL view. They
// run on the thread that calls the binding (the game loop) and reach the view
// through glViewHolder; without a view they do nothing. View swaps go to the
// UI thread without waiting, so the GL thread never waits for it.
//   EGLstart       GL drawing starts: the context becomes current here
//   EGLWaitNative  the same, before native drawing over the GL frame
//   EGLWaitGL      the frame is finished: present it
//   EGLstop        GL drawing stops: the framebuffer goes, the context is
//                  let go so the UI thread can destroy it later
#pragma once

void EGLstart();
void EGLstop();
void EGLWaitGL();
void EGLWaitNative();

// The 2D presentation, at each canvas flush (any thread): in a 2D build while
// the image view is on screen, copies the frame buffer into a new image and
// has the UI thread show it. Each image owns its pixels, so a frame never
// changes after it was handed over.
void frameBufferUpdate();

// Points the runtime's EGL binding at the four functions above and, in a 2D
// build, lcdui's flush at frameBufferUpdate; the launch calls it before the game thread
// exists.
void installEGLGlue();
// Undoes installEGLGlue at the end of a run.
void uninstallEGLGlue();
