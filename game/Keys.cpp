#include "Dworpatron_Global.h"

void TDworpatron::KeyDown(uint16_t) {}

void TDworpatron::KeyPress(uint8_t) {}
