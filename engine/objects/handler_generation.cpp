/*
 * Defines the single shared count that the header's inline bump increments.
 */
#include "engine/objects/handler_generation.h"

uint64_t g_zv_handler_generation = 1;
