/*
 * Formats each message into a fixed buffer and hands it, under one lock, to the installed sink or
 * standard error.
 */
#include "platform/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace platform {

namespace {

std::mutex& logMutex() {
    static std::mutex* mutex = new std::mutex();  // never destroyed: threads may log at exit
    return *mutex;
}

Log::Sink& currentSink() {
    // Never destroyed either, so logging at exit still finds a sink. Callers hold logMutex.
    static Log::Sink* sink = new Log::Sink();
    return *sink;
}

const char* programName = "vaultrix";

}  // namespace

void Log::write(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeV(format, args);
    va_end(args);
}

void Log::writeV(const char* format, va_list args) {
    char buffer[1024];
    // Formatted before locking, so threads wait only for each other's output.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    std::lock_guard<std::mutex> lock(logMutex());
    if (currentSink()) {
        currentSink()(buffer);
    } else {
        std::fprintf(stderr, "%s: %s\n", programName, buffer);
    }
}

void Log::setProgram(const char* name) {
    std::lock_guard<std::mutex> lock(logMutex());
    programName = name;
}

void Log::setSink(Sink sink) {
    std::lock_guard<std::mutex> lock(logMutex());
    currentSink() = std::move(sink);
}

}  // namespace platform
