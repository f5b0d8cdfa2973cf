#include "platform/touch.h"

// The desktop's window has no touch controls to show.
void touchShow(TouchScene, int) {}
