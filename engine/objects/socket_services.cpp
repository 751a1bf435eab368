#include "engine/objects/socket_services.h"

static void DefaultCloseForObject(ZVObject *)
{
}

static constexpr ZVSocketServices kDefaults = {
    DefaultCloseForObject,
};

constinit ZVSeam<ZVSocketServices> g_zv_socket_services("sockets", kDefaults);
