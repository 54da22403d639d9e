// AppDelegate: what the rest of the shell needs of the running application
// delegate, and nothing more. The delegate (xyzApp) implements it and puts
// itself in xyzAppHolder at launch; the launcher, the EGL glue and the native
// wrapper reach it only through that pointer, so none of them includes the
// delegate's header. Callers on other threads only read application() and
// post work to its main queue; eglStart and eglStop run on the UI thread.
#pragma once

namespace platform {
class Application;
}  // namespace platform

class AppDelegate {
  public:
    // The running application (any thread, from the launch on).
    virtual platform::Application& application() const = 0;

    // UI thread: the GL view becomes (eglStart) or stops being (eglStop) what
    // the screen shows.
    virtual void eglStart() = 0;
    virtual void eglStop() = 0;

  protected:
    AppDelegate() = default;
    AppDelegate(const AppDelegate&) = default;
    AppDelegate& operator=(const AppDelegate&) = default;
    // Not owned through this interface: whoever runs the application owns the delegate.
    ~AppDelegate() = default;
};
