// The global property table: the rows of every property that belongs to no object, whichever subsystem serves it. The
// core's property references reach it through the script tables seam (engine/script/script_tables.h); the ids and the
// row target are the core's (engine/script/global_properties.h).
#pragma once

#include <cstdint>

#include "engine/objects/property_table.h"
#include "engine/script/global_properties.h"
#include "engine/script/property_type.h"

// One flat run of rows sorted by id, no parent, chunk kind 0 throughout. The rows of the other subsystems join it as
// their bodies are written.
extern const ZVPropertyTable kZVGlobalPropertyTable;
// Searched after the global table; empty.
extern const ZVPropertyTable kZVExtraGlobalPropertyTable;

// The row that serves a global property in the form asked for, from the global table and then the extra one; null when
// neither has one.
const ZVPropertyInfo *ZVGlobalPropertyTableFind(uint32_t p_property, bool p_effective, bool p_array);

// "Engine.NumberFormat": the numberFormat pattern ("0.######") to and from the three numbers.
extern const ZVExecCustomTypeInfo kZVEngineNumberFormatTypeInfo;
// "Engine.SecurityCategories": the eleven categories of the security word, bit 0 to bit 10.
extern const ZVExecSetTypeInfo kZVEngineSecurityCategoriesTypeInfo;

// The recursion limit that a request of p_requested bytes gives: never below three times the stack already in use nor
// below 64 KiB, never above the stack in use less 64 KiB (which wins when the two meet).
uint32_t ZVEngineClampRecursionLimit(uint32_t p_requested);
