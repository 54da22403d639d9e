/*
 * Turns graphics calls into text lines while keeping just enough state for callers that save,
 * change and restore it. Calls pass through record, except setColor, which formats its own hex
 * line; the state setters then update the fields that the getters return. Clip and translation are
 * single objects changed in place, with saved copies of their numbers on two stacks. Drawing calls
 * log their arguments as passed, neither moved by the translation nor cut by the clip.
 */
#include "RecordingGraphics.h"

#include <cstdio>

namespace vx::test {

void* RecordingGraphics::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return static_cast<RecordingGraphics*>(this);
    }
    if (id == IQZGraphics::getClassTypeID()) {
        return static_cast<IQZGraphics*>(this);
    }
    return Object::castAsTypeID(id);
}

// Must run before any clip or translation call, since those use the two objects made here without
// a null check.
RecordingGraphics* RecordingGraphics::VELMinvokeconstructor() {
    Object::VELMinvokeconstructor();
    translation = jnew<core::Point>();
    clip = jnew<core::Rect>();
    // A wide starting clip, 65536 each way, lets clipRect give a useful answer before any setClip.
    clip->set(0, 0, 0x10000, 0x10000);
    return this;
}

std::vector<std::string> RecordingGraphics::only(const std::vector<std::string>& names) const {
    std::vector<std::string> out;
    for (const std::string& line : calls) {
        // The whole name is compared, so "drawImage" does not also select "drawImageAligned"
        // lines. A line without arguments has no space, and find's npos then makes substr take all
        // of it.
        std::string name = line.substr(0, line.find(' '));
        for (const std::string& wanted : names) {
            // There is no break after a match: a name listed twice yields its lines twice.
            if (name == wanted) {
                out.push_back(line);
            }
        }
    }
    return out;
}

void RecordingGraphics::record(const char* name, std::initializer_list<int32_t> args) {
    // Returns before any text is built, so a benchmark doesn't pay for formatting.
    if (countOnly) {
        ++count;
        return;
    }
    std::string line = name;
    // The first separator is a space and later ones are commas: drawImage with 7, 10, 20 becomes
    // "drawImage 7, 10, 20", and an empty list leaves the bare name.
    const char* sep = " ";
    for (int32_t a : args) {
        line += sep + std::to_string(a);
        sep = ", ";
    }
    calls.push_back(line);
}

void RecordingGraphics::setGraphics(const Target&) {
    record("setGraphics", {});
}

void RecordingGraphics::pushClip() {
    // The four edges are copied rather than the pointer, because clipRect and setClip change the
    // same Rect in place and would alter a shared one.
    clipStack.push_back({clip->left, clip->top, clip->right, clip->bottom});
    record("pushClip", {});
}

bool RecordingGraphics::clipRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Logs the rectangle asked for, not what remains after narrowing; the result tells the caller
    // whether anything is left to draw in.
    record("clipRect", {x, y, w, h});
    clip->intersect(x, y, w, h);
    return !clip->isEmpty();
}

void RecordingGraphics::popClip() {
    record("popClip", {});
    // A pop without a matching push is logged but leaves the clip as it is.
    if (!clipStack.empty()) {
        const std::vector<int32_t>& c = clipStack.back();
        // The stack holds edges while set takes a size: 10, 20, 110, 70 is restored as x 10, y 20,
        // width 100, height 50. The entry is popped afterwards because c refers into the stack.
        clip->set(c[0], c[1], c[2] - c[0], c[3] - c[1]);
        clipStack.pop_back();
    }
}

void RecordingGraphics::drawImage(int32_t id, int32_t x, int32_t y) {
    record("drawImage", {id, x, y});
}

void RecordingGraphics::drawImageAligned(int32_t id, int32_t x, int32_t y, int32_t anchor) {
    record("drawImageAligned", {id, x, y, anchor});
}

void RecordingGraphics::drawImageRegion(int32_t id, int32_t x, int32_t y, int32_t srcX,
                                        int32_t srcY, int32_t w, int32_t h) {
    record("drawImageRegion", {id, x, y, srcX, srcY, w, h});
}

void RecordingGraphics::drawSprite(int32_t sprite, int32_t x, int32_t y, int32_t frame) {
    record("drawSprite", {sprite, x, y, frame});
}

void RecordingGraphics::setAlpha(int32_t a) {
    record("setAlpha", {a});
    alpha = a;
}

int32_t RecordingGraphics::setColor(int32_t argb) {
    // Counting mode still stores the colour and returns the previous one, so callers that restore
    // it behave the same in both modes.
    if (countOnly) {
        ++count;
        int32_t old = color;
        color = argb;
        return old;
    }
    char hex[16];
    // Eight digits with leading zeros, so colour 0x00102030 logs as "setColor 00102030"; they fit
    // the buffer with room for the terminator.
    std::snprintf(hex, sizeof hex, "%08X", static_cast<uint32_t>(argb));
    calls.push_back(std::string("setColor ") + hex);
    int32_t old = color;
    color = argb;
    return old;
}

void RecordingGraphics::setFont(int32_t f) {
    record("setFont", {f});
    font = f;
}

void RecordingGraphics::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    record("drawLine", {x1, y1, x2, y2});
}

void RecordingGraphics::drawRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    record("drawRect", {x, y, w, h});
}

void RecordingGraphics::fillRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    record("fillRect", {x, y, w, h});
}

void RecordingGraphics::setClip(int32_t x, int32_t y, int32_t w, int32_t h) {
    record("setClip", {x, y, w, h});
    clip->set(x, y, w, h);
}

void RecordingGraphics::pushTranslation() {
    record("pushTranslation", {});
    // Saved by value for the same reason as the clip: translate and setTranslation modify the one
    // shared Point.
    translationStack.emplace_back(translation->x, translation->y);
}

void RecordingGraphics::popTranslation() {
    record("popTranslation", {});
    if (!translationStack.empty()) {
        translation->set(translationStack.back().first, translationStack.back().second);
        translationStack.pop_back();
    }
}

void RecordingGraphics::setTranslation(int32_t x, int32_t y) {
    record("setTranslation", {x, y});
    translation->set(x, y);
}

void RecordingGraphics::translate(int32_t dx, int32_t dy) {
    record("translate", {dx, dy});
    translation->add(dx, dy);
}

void RecordingGraphics::drawString(int32_t text, int32_t x, int32_t y, int32_t anchor) {
    record("drawString", {text, x, y, anchor});
}

void RecordingGraphics::drawSubString(int32_t text, int32_t start, int32_t length, int32_t x,
                                      int32_t y, int32_t anchor) {
    record("drawSubString", {text, start, length, x, y, anchor});
}

int32_t RecordingGraphics::createImage(int32_t type, int32_t w, int32_t h) {
    record("createImage", {type, w, h});
    // No image is made, so there is no usable id to hand back. The other overload logs the same
    // name with two arguments instead of three.
    return -1;
}

int32_t RecordingGraphics::createImage(int32_t w, int32_t h) {
    record("createImage", {w, h});
    return -1;
}

JavaPtr<core::graphics::IQZGraphics> RecordingGraphics::getImageGraphics(int32_t id) {
    record("getImageGraphics", {id});
    // Callers get no graphics for drawing into an image and must cope with null.
    return nullptr;
}

}  // namespace vx::test
