// The chunk kinds shared by the script language and the object model: the ids of the chunk rows of the
// token tables. The object kinds double as the objects' type numbers; a type of kZVChunkTypeGroup or above
// is a control.
#pragma once

#include <cstdint>

enum ZVChunkType : uint32_t
{
    // The type number of the bases (the dispatcher, the control base, styled text).
    kZVChunkTypeNone = 0,

    // Ordinals.
    kZVChunkTypeRecent = 9,
    kZVChunkTypeThis = 10,
    kZVChunkTypeFirst = 11,
    kZVChunkTypeSecond = 12,
    kZVChunkTypeThird = 13,
    kZVChunkTypeFourth = 14,
    kZVChunkTypeFifth = 15,
    kZVChunkTypeSixth = 16,
    kZVChunkTypeSeventh = 17,
    kZVChunkTypeEighth = 18,
    kZVChunkTypeNinth = 19,
    kZVChunkTypeTenth = 20,
    kZVChunkTypeLast = 21,
    kZVChunkTypeNext = 22,
    kZVChunkTypePrevious = 23,
    kZVChunkTypeMiddle = 24,
    kZVChunkTypeAny = 25,

    // Other containers.
    kZVChunkTypeUrl = 30,
    kZVChunkTypeUrlHeader = 31,
    kZVChunkTypeAlias = 32,
    kZVChunkTypeDocument = 33,

    // Objects.
    kZVChunkTypeStack = 41,
    kZVChunkTypeAudioClip = 43,
    kZVChunkTypeVideoClip = 44,
    kZVChunkTypeBackground = 45,
    kZVChunkTypeCard = 46,
    kZVChunkTypeMarkedCard = 47,
    kZVChunkTypeGroup = 48,
    kZVChunkTypeControl = 49,
    kZVChunkTypeButton = 50,
    kZVChunkTypeMenu = 51,
    kZVChunkTypeScrollbar = 52,
    kZVChunkTypePlayer = 53,
    kZVChunkTypeImage = 54,
    kZVChunkTypeGraphic = 55,
    kZVChunkTypeEPS = 56,
    kZVChunkTypeMagnifier = 57,
    kZVChunkTypeColorPalette = 58,
    kZVChunkTypeWidget = 59,
    kZVChunkTypeField = 60,

    // Text chunks.
    kZVChunkTypeLine = 61,
    kZVChunkTypeParagraph = 62,
    kZVChunkTypeSentence = 63,
    kZVChunkTypeItem = 64,
    kZVChunkTypeWord = 65,
    kZVChunkTypeTrueWord = 66,
    kZVChunkTypeToken = 67,
    kZVChunkTypeCharacter = 68,
    kZVChunkTypeCodepoint = 69,
    kZVChunkTypeCodeunit = 70,
    kZVChunkTypeByte = 71,
    kZVChunkTypeElement = 72,
};

// Types from the group upwards are controls.
inline bool ZVChunkTypeIsControl(uint32_t p_type)
{
    return p_type >= kZVChunkTypeGroup && p_type <= kZVChunkTypeField;
}
