/*
 * Installs a start function that does nothing as the abort-check seam's default.
 */
#include "engine/script/abort_check_services.h"

static void DefaultStart(double) {}

static constexpr ZVAbortCheckServices kDefaults = {DefaultStart};
constinit ZVSeam<ZVAbortCheckServices> g_zv_abort_check_services("abort check", kDefaults);
