// Ticker: the scrolling text line of a screen; holds its text only.
#pragma once

#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::lang {
class String;
}

namespace javax::microedition::lcdui {

class Ticker : public java::lang::Object {
  public:
    Ticker() noexcept = default;
    ~Ticker() override;

    VX_CLASS(Ticker, Object, "javax.microedition.lcdui.Ticker")

    virtual JavaPtr<java::lang::String> getString();
    virtual void setString(const JavaPtr<java::lang::String>& text);
    // The text the ticker line shows.
    JavaPtr<java::lang::String> getDrawableString();

    Ticker* VELMinvokeconstructor(const JavaPtr<java::lang::String>& text);

    JavaPtr<java::lang::String> string;
};

}  // namespace javax::microedition::lcdui
