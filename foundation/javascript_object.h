// JavaScript object references: foundation values that stand for an object living in a JavaScript
// engine, known there by a number. The value type is made on first use; a reference's release function
// (when it has one) is told the number when the last reference goes, so the engine can drop its object.
#pragma once

#include <cstdint>

#include "foundation/value.h"

typedef void (*ZVJSObjectReleaseFunction)(int32_t p_id);

// The type "com.quorvane.emscripten.JSObject", null until the first reference is made.
extern ZVTypeInfoRef kZVJSObjectTypeInfo;

// Makes the type once; true when it exists or was made.
bool ZVJSObjectEnsureType();
bool ZVJSObjectCreate(int32_t p_id, ZVJSObjectReleaseFunction p_release, ZVCustomValueRef &r_value);
int32_t ZVJSObjectGetID(ZVCustomValueRef p_value);
// Drops the type at shut-down (every reference must be gone).
void ZVJSObjectFinalizeType();
