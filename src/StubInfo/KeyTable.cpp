#include "StubInfo/KeyTable.h"

int32_t expectedKeypressID(int32_t index) {
    if (index >= 0 && index <= 9) {
        return 48 + index;  // the digits "0" to "9"
    }
    switch (index) {
        case 10:
            return 35;  // "#"
        case 11:
            return 42;  // "*"
        case 12:
            return -8;  // clear
        case 14:
            return -236;
        case 15:
            return -237;
        case 16:
            return -3;  // left
        case 17:
            return -4;  // right
        case 18:
            return -1;  // up
        case 19:
            return -2;  // down
        case 20:
            return -5;  // fire
        case 24:
            return -6;  // left soft key
        case 25:
            return -7;  // right soft key
        case 26:
            return -234;
        case 27:
            return -235;
        case 28:
            return -238;
        case 65536:
            return 0;
        default:
            return -1;
    }
}
