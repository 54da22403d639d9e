// java::lang::Thread: runs a Runnable on a POSIX thread of its own. Each Thread
// owns a ThreadImp record in the pool of ThreadImp (slot poolIndex); the record
// keeps the Thread alive until the thread has ended and nothing else holds it,
// and the next Thread construction reclaims it. Any thread may call these.
//
// currentThread answers the Thread of the calling thread, or, on a thread not
// started through Thread (UI, service, audio), the Thread of the last occupied
// pool slot; monitors do not rely on it (java/lang/Monitor.h).
// In cooperative mode (ThreadImp.h) a started Thread runs on the service
// thread instead, switched in and out by the scheduler.
#pragma once

#include <cstdint>

#include "JavaPtr.h"
#include "java/lang/Object.h"
#include "java/lang/Runnable.h"

namespace java::lang {

class String;

class Thread : public Object, public virtual Runnable {
  public:
    Thread() noexcept = default;
    ~Thread() override;

    VX_CLASS_ID("java.lang.Thread")
    // Thread and Object answer the object, Runnable its Runnable part, Smart
    // its Smart part.
    void* castAsTypeID(int32_t id) override;

    virtual JavaPtr<String> getName();
    // Always 1.
    virtual int32_t getPriority();
    // Does nothing.
    virtual void interrupt();
    // True from start until the run of the target has returned (or thrown).
    virtual bool isAlive();
    // Returns once isAlive is false; polls every JOIN_POLL_MS.
    virtual void join();
    // Does nothing: a Thread runs its target. A subclass that is its own
    // target (or was given a null target) overrides run.
    void run() override;
    // Does nothing.
    virtual void setPriority(int32_t priority);
    // Starts the thread once; a second start, or a start after the end, does
    // nothing. When the POSIX thread cannot be made, the failure is logged and
    // the thread counts as ended.
    virtual void start();
    // "[" + name + "," + priority + ",main]".
    JavaPtr<String> toString() override;

    // The constructor body: names the thread "Thread-" + the pool size, then
    // registers it. A null target runs the thread's own run.
    Thread* VELMinvokeconstructor(const JavaPtr<Runnable>& target);
    // Stores name, reclaims ended threads and puts a new record into a slot.
    void initialiseTarget(const JavaPtr<Runnable>& target, const JavaPtr<String>& name);

    // Blocks the calling thread for ms milliseconds on the monotonic clock;
    // 0 or less returns at once.
    static void sleep(int64_t ms);
    // Offers the processor to other threads.
    static void yield();
    // The Thread of the calling thread (see the top of this file); null while
    // no Thread is registered.
    static JavaPtr<Thread> currentThread();

    static constexpr int64_t JOIN_POLL_MS = 1;

    int32_t poolIndex = 0;
    JavaPtr<String> name;
};

}  // namespace java::lang
