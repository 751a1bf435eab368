#include "engine/objects/template_services.h"

namespace
{

// No classes: no template is made, so there is none to delete.
void DefaultCreateAll() {}
void DefaultDeleteAll() {}

constexpr ZVTemplateServices kDefaults = {DefaultCreateAll, DefaultDeleteAll};

} // namespace

constinit ZVSeam<ZVTemplateServices> g_zv_template_services("templates", kDefaults);
