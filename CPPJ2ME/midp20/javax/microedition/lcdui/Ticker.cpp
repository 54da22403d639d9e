/*
 * Stores a ticker's text and returns it unchanged, both as the plain string and as the drawable
 * one; a null text is kept as null.
 */
#include "javax/microedition/lcdui/Ticker.h"

#include "java/lang/String.h"

namespace javax::microedition::lcdui {

Ticker::~Ticker() = default;

JavaPtr<java::lang::String> Ticker::getString() {
    return string;
}

void Ticker::setString(const JavaPtr<java::lang::String>& text) {
    string = text;
}

JavaPtr<java::lang::String> Ticker::getDrawableString() {
    return string;
}

Ticker* Ticker::VELMinvokeconstructor(const JavaPtr<java::lang::String>& text) {
    Object::VELMinvokeconstructor();
    string = text;
    return this;
}

}  // namespace javax::microedition::lcdui
