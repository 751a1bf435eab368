// The sockets an object opened. Without the socket service an object has none, so nothing closes.
#pragma once

#include "engine/objects/seam.h"

class ZVObject;

struct ZVSocketServices
{
    // Closes every socket the object opened (it is being deleted).
    void (*close_for_object)(ZVObject *p_object);
};

extern ZVSeam<ZVSocketServices> g_zv_socket_services;
