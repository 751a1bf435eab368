// The text-range rows of the field's property table: the properties of pieces of a field's text (kind 1,
// a range of characters) and of the paragraphs a range touches (kind 2). The field's own table chains to
// this one as its parent; this table's parent is the control table.
#pragma once

#include "engine/objects/property_table.h"

extern const ZVPropertyTable kZVFieldTextRangePropertyTable;
// "", "disc", "circle", "square", "decimal", "lower latin", "upper latin", "lower roman", "upper roman",
// "skip".
extern const ZVExecEnumTypeInfo kZVInterfaceListStyleTypeInfo;
