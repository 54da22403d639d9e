/*
 * Gives a window its fixed full-screen frame and hands showing and closing to the application.
 */
#include "platform/Window.h"

#include "platform/Application.h"

namespace platform {

Window::Window(Application& application, int level)
    : View(application.mainQueue(),
           Rect{0, 0, float(QuarterTurn::VIEW_WIDTH), float(QuarterTurn::VIEW_HEIGHT)}),
      application_(application),
      level_(level) {}

void Window::makeKeyAndVisible() {
    // shared_from_this yields a View pointer, hence the cast; it needs a window owned by a
    // shared_ptr.
    application_.showWindow(std::static_pointer_cast<Window>(shared_from_this()));
}

void Window::close() {
    application_.closeWindow(*this);
}

}  // namespace platform
