/*
 * Defines the shell's shared state with its values before a launch: zero sizes, null pointers,
 * both flags 0.
 */
#include "nativewrappers/iphone/ShellGlobals.h"

int outputWidth = 0;
int outputHeight = 0;
uint32_t* frameBufferPixels = nullptr;
platform::Window* windowHolder = nullptr;
std::atomic<EAGLView*> glViewHolder{nullptr};
MyImageView* imageViewHolder = nullptr;
std::atomic<AppDelegate*> xyzAppHolder{nullptr};
std::atomic<uint8_t> in2dmode{0};
std::atomic<uint8_t> sendInputsPlease{0};
