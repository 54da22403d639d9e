// The accelerometer's road into the runtime's tilt sensor. The sensor
// runtime does not exist yet: setTilt takes the sample (g, device axes) and
// drops it. UI thread.
#pragma once

void setTilt(float x, float y, float z);
