/*
 * Gives callers a setTilt that links but has no effect.
 */
#include "nativewrappers/iphone/TiltFeed.h"

void setTilt(float, float, float) {}
