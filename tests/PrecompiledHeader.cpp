// Compiles the precompiled header the test executables share (see
// tests/CMakeLists.txt); it has no code of its own.
