/*
 * Supplies the defaults of the socket seam: closing does nothing, no descriptor is added, and the
 * deadline lies 1e9 seconds past p_now.
 */
#include "engine/objects/socket_services.h"

static void DefaultCloseForObject(ZVObject *)
{
}

static double DefaultFillPoll(std::vector<pollfd> &, double p_now)
{
    return p_now + 1e9;
}

static bool DefaultHandlePoll(const pollfd *, uint32_t)
{
    return false;
}

static constexpr ZVSocketServices kDefaults = {
    DefaultCloseForObject,
    DefaultFillPoll,
    DefaultHandlePoll,
};

constinit ZVSeam<ZVSocketServices> g_zv_socket_services("sockets", kDefaults);
