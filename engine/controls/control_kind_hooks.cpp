// Stand-ins for the control classes this build does not hold: no control is made, so the stack-file
// readers keep such records as bytes and the creation commands refuse the kind.
#include "engine/controls/control_kinds.h"

