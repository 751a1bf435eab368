// Setting which button of a group is hilited on a card: by its number among the group's buttons, its id or
// its name. Every button child takes the hilite it should have on that card: on for the one named, off for
// the others (0, an unknown id or an unknown name unhilites them all).
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVExecContext;
class ZVObject;

void ZVGroupSetHilitedButton(ZVExecContext &x_context, void *p_target, int32_t p_number);
void ZVGroupSetHilitedButtonId(ZVExecContext &x_context, void *p_target, int32_t p_id);
void ZVGroupSetHilitedButtonName(ZVExecContext &x_context, void *p_target, ZVStringRef p_name);

// Radio behaviour: when the owner is a group with radioBehavior and the button a hilited radio button on the
// card, every other radio button of the group loses its hilite on that card (check boxes are not touched).
void ZVGroupApplyRadioBehavior(ZVObject *p_owner, uint32_t p_card_id, ZVObject *p_button);
