// The four built-in radio-button images that buttons draw under the Macintosh look without a native
// theme: made when one is first asked for (decoding them was a tenth of a script's start-up) and deleted
// with the object templates at exit.
#pragma once

#include <cstdint>

class ZVImage;

enum ZVButtonRadioImage : uint32_t
{
    kZVButtonRadioImageOff = 0,
    kZVButtonRadioImageOffPressed = 1,
    kZVButtonRadioImageOn = 2,
    kZVButtonRadioImageOnPressed = 3,
    kZVButtonRadioImageCount = 4,
};

// Each an invisible, always-buffered, open image holding its GIF data (id 1). False when one could not be
// made; those made stay. Making them again keeps those there.
bool ZVButtonCreateRadioImages();
// Closes, empties and deletes them.
void ZVButtonFreeRadioImages();
// Makes them first when they are not there (after freeing, again); null for a number past the four, or
// when that one could not be made.
ZVImage *ZVButtonGetRadioImage(ZVButtonRadioImage p_which);
