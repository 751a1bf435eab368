// The neutral bodies of the forward calls of factories.h whose owners have not landed. Each is weak, so
// that its owner's definition replaces it.
#include "engine/script/script_hooks.h"

#include "engine/script/factories.h"

