#include "engine/text/field_composition.h"

#include <algorithm>

#include "engine/objects/object_handle.h"
#include "engine/text/field.h"

namespace
{
struct Composition
{
    // Held through a handle: a deleted field no longer shows a composition, and no other field inherits it.
    ZVObjectHandle field;
    ZVFieldComposition range;
};

// Never destroyed: handles must not be released after the object cells are gone at exit.
Composition &State()
{
    static Composition *s_state = new Composition();
    return *s_state;
}
} // namespace

void ZVFieldSetComposition(ZVField *p_field, const ZVFieldComposition &p_composition)
{
    Composition &t_state = State();
    if (p_composition.end <= p_composition.start || p_composition.start < 0)
    {
        ZVFieldClearComposition(p_field);
        return;
    }
    t_state.field = p_field;
    t_state.range = p_composition;
    int32_t t_length = p_composition.end - p_composition.start;
    t_state.range.clause_start = std::clamp(p_composition.clause_start, 0, t_length);
    t_state.range.clause_end = std::clamp(p_composition.clause_end, t_state.range.clause_start, t_length);
}

void ZVFieldClearComposition(ZVField *p_field)
{
    Composition &t_state = State();
    if (t_state.field.Get() == p_field)
    {
        t_state.field = nullptr;
        t_state.range = ZVFieldComposition();
    }
}

bool ZVFieldGetComposition(ZVField *p_field, ZVFieldComposition &r_composition)
{
    Composition &t_state = State();
    if (p_field == nullptr || t_state.field.Get() != p_field)
        return false;
    r_composition = t_state.range;
    return true;
}
