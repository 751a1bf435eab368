// What a control asks the native theme to draw: the widget's type, its state and attributes, the sub-part
// of a composite, and data (a rectangle) some parts need. A control draws itself when the theme declines.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"

enum ZVThemeWidgetType : uint32_t
{
    kZVThemeWidgetCheckBox = 2,
    kZVThemeWidgetPushButton = 3,
    kZVThemeWidgetRadioButton = 5,
    // An option menu or combo box: its face with the arrow at its right end.
    kZVThemeWidgetComboBox = 6,
    kZVThemeWidgetTextField = 11,
    kZVThemeWidgetTabPane = 14,
    kZVThemeWidgetTabButton = 15,
    // The two halves of a spinner (a scroll bar too short for a track).
    kZVThemeWidgetSpinUp = 20,
    kZVThemeWidgetSpinDown = 21,
    kZVThemeWidgetSpinRight = 22,
    kZVThemeWidgetSpinLeft = 23,
    kZVThemeWidgetScrollbar = 24,
    kZVThemeWidgetArrowUp = 27,
    kZVThemeWidgetArrowDown = 28,
    kZVThemeWidgetArrowLeft = 29,
    kZVThemeWidgetArrowRight = 30,
    kZVThemeWidgetThumbVertical = 31,
    kZVThemeWidgetThumbHorizontal = 32,
    kZVThemeWidgetProgressBar = 45,
    kZVThemeWidgetProgressBarVertical = 46,
    kZVThemeWidgetProgressChunk = 47,
    kZVThemeWidgetProgressChunkVertical = 48,
    kZVThemeWidgetSliderTrackVertical = 50,
    kZVThemeWidgetSliderTrack = 51,
    kZVThemeWidgetSliderThumb = 52,
    kZVThemeWidgetSliderThumbVertical = 53,
    kZVThemeWidgetTooltip = 54,
    kZVThemeWidgetGroupBox = 56,
    // Menus: a menu window's background and frame, an item (its highlight when armed), a separator, the
    // arrow of an item that opens a submenu, the menu bar and a menu's title in it.
    kZVThemeWidgetMenu = 70,
    kZVThemeWidgetMenuItem = 71,
    kZVThemeWidgetMenuSeparator = 72,
    kZVThemeWidgetMenuArrow = 73,
    kZVThemeWidgetMenuBar = 74,
    kZVThemeWidgetMenuBarItem = 75,
};

// State bits.
constexpr uint32_t kZVThemeStateDisabled = 0x01;
constexpr uint32_t kZVThemeStatePressed = 0x02;
constexpr uint32_t kZVThemeStateHilited = 0x04;
constexpr uint32_t kZVThemeStateDefault = 0x08;
constexpr uint32_t kZVThemeStateMouseOver = 0x10;
constexpr uint32_t kZVThemeStateFocused = 0x20;
// Attribute bits.
constexpr uint32_t kZVThemeAttributeVertical = 0x4000;

struct ZVThemeWidget
{
    uint32_t type = 0;
    uint32_t state = 0;
    uint32_t attributes = 0;
    uint32_t part = 0;
};
