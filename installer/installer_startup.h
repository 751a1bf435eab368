// The installer start-up: finds the capsule in the program, checks it whole (checksum and end) before
// using any of it, reads it (the project stack becomes the dispatcher's home stack and the default stack),
// runs its start-up script, sends "startUp" and opens the project stack. Runs once on the start-up fiber,
// before any event is dispatched. Without a user interface an error that ends the start-up script or
// "startUp" uncaught is written to standard error with its lines and fails the start-up.
#pragma once

#include <cstdint>

class ZVObject;
class ZVSystemFileHandle;

// What the section callback keeps between sections.
struct ZVInstallerStartupContext
{
    ZVObject *project_stack = nullptr;
    bool end_seen = false;
};

// The data of the running program's first section whose name begins with the first min(strlen(p_name), 8)
// bytes of p_name; null when none. The program file is mapped read-only once and stays mapped.
const uint8_t *ZVInstallerFindSection(const char *p_name);
// The same with the number of bytes the section holds (a size word inside it must not claim more).
const uint8_t *ZVInstallerFindSectionWithSize(const char *p_name, uint64_t &r_size);

// The installer's section callback (context: ZVInstallerStartupContext). Every failure leaves its message
// in the result variable.
bool ZVInstallerCapsuleSection(void *p_context, const uint8_t *p_digest, uint32_t p_kind, uint32_t p_length,
                               ZVSystemFileHandle *p_stream);

// Called by the engine's initialisation as its last step; 0 on success, 2 on failure (the result variable
// then holds the message, or is empty).
int32_t ZVInstallerStartup();
