// The sockets an object opened, and the descriptors the engine's wait sleeps on for them. Without the
// socket service an object has none, so nothing closes and the wait sleeps on the wake event alone.
#pragma once

#include <poll.h>

#include <cstdint>
#include <vector>

#include "engine/objects/seam.h"

class ZVObject;

struct ZVSocketServices
{
    // Closes every socket the object opened (it is being deleted).
    void (*close_for_object)(ZVObject *p_object);
    // Runs the time-out sweep, appends one entry per socket that waits for readiness and answers the
    // earliest deadline of the sockets (seconds on the engine's clock; a large value when there is none).
    double (*fill_poll)(std::vector<pollfd> &x_set, double p_now);
    // Performs what the poll reported for the entries that fill_poll appended; true when any socket moved.
    bool (*handle_poll)(const pollfd *p_set, uint32_t p_count);
};

extern ZVSeam<ZVSocketServices> g_zv_socket_services;
