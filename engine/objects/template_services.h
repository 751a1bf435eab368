// The object templates seam: the engine's start-up and shut-down make and delete the templates of every
// object kind, which only the classes layer knows (engine/stacks/object_templates.h). Without the classes
// there are no templates, and a reference to one is refused as an absent engine object.
#pragma once

#include "engine/objects/seam.h"

struct ZVTemplateServices
{
    // Makes every template that is not there yet; one that cannot be made stays null.
    void (*create_all)();
    // Deletes the templates (before the deleted-object pools are finalised).
    void (*delete_all)();
};

extern ZVSeam<ZVTemplateServices> g_zv_template_services;
