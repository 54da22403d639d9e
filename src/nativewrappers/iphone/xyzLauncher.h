// The runtime's start-up and its entry points for the shell. xyzLauncher (UI
// thread) sets the display up, runs the static set-up and starts the service
// thread startapp_thread, which makes the MIDlet, starts it and then polls
// until the MIDlet reports itself destroyed. It never paints.
//
// Threads: the touch and life-cycle entries run on the UI thread; the service
// thread runs startapp_thread. The MIDlet proxy is a counted reference read
// and written under a small lock; the flags are atomic.
//
// Life cycle: a resume before the first start has ended is dropped (that
// start is the start); a pause before it is kept and applied once it ended,
// unless a resume came after it. Termination waits for the first start to
// end (or fail), destroys the MIDlet, makes sure the service loop ends even
// when no game loop reported the MIDlet destroyed, and joins the service
// thread; the whole wait is bounded, after which the process leaves at once
// with _exit (the saves are written atomically, so a cut keeps the last one).
#pragma once

#include <pthread.h>

#include <cstdint>

#include "JavaPtr.h"

class ProxyMIDlet;

// The bound on the whole of xyzDestroy's wait.
constexpr int64_t EXIT_BOUND_MS = 10000;

extern pthread_t startapp_thread_id;

void xyzLauncher();
void* startapp_thread(void*);

// A touch in portrait view points, forwarded to the current canvas's pointer
// callbacks on the UI thread; dropped when no canvas is current.
void xyzMouseDown(int x, int y);
void xyzMouseDragged(int x, int y);
void xyzMouseUp(int x, int y);
// Releases a touch that went down and has not come up (its end will never
// arrive: forwarding stops, or the platform cancelled or lost it): delivers
// xyzMouseUp at its last position. Nothing when no touch is held.
void xyzReleaseHeldTouch();
// A press and release of the phone's right soft key (back, leave or pause) on
// the current canvas, delivered as touches are. UI thread.
void xyzRightSoftKey();
// The phone's key with this MIDP key code goes down on the current canvas,
// and stays down until xyzKeyReleased (a second press of a held key is
// none). Delivered as touches are. UI thread.
void xyzKeyPressed(int32_t keyCode);
// A held key comes up; nothing for a key that is not held. UI thread.
void xyzKeyReleased(int32_t keyCode);
// Lets go of every held key (the window lost the keyboard, or input stops),
// so that none is left held on the canvas. UI thread.
void xyzReleaseHeldKeys();

void xyzPauseApp();
void xyzResumeApp();
// Returns once the service thread has ended (or the process left, see above).
void xyzDestroy();

// The MIDlet proxy; null until the service thread made it.
JavaPtr<ProxyMIDlet> getMyMidlet();
// Whether the service thread's first startApp has ended (returned or threw).
bool isFirstStartOver();
// Overrides EXIT_BOUND_MS for the next xyzDestroy (tests of the cut).
void setExitBoundMillis(int64_t ms);
