// Resolving a text that names an object ("button 1 of card 2", a long id) in the scope of a running
// context. The script layer's chunk parser answers it; a test whose objects no chunk expression can reach
// puts its own resolver in.
#pragma once

#include <cstdint>

#include "engine/objects/seam.h"
#include "foundation/value.h"

class ZVExecContext;
class ZVObject;

struct ZVObjectTextServices
{
    // Parses p_text as an object reference (errors suppressed) and resolves it without raising errors.
    bool (*resolve)(ZVExecContext &x_context, ZVStringRef p_text, ZVObject *&r_object, uint32_t &r_part);
};

extern ZVSeam<ZVObjectTextServices> g_zv_object_text_services;
