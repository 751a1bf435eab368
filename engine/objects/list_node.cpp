// The count of ring changes (list_node.h).
#include "engine/objects/list_node.h"

// Starts above 0, which a summary that was never taken holds.
uint64_t g_zv_ring_changes = 1;
