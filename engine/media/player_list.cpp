// The engine-wide player list: every player from its construction to its destruction, newest first. The
// links are plain pointers kept by the constructors and the destructor, so a player that a script deleted
// (detached, waiting in a deletion pool) stays linked until it is destroyed; walks see only live players.
#include "engine/media/player.h"

#include <vector>

#include "engine/media/platform_player.h"
#include "engine/objects/engine_services.h"

namespace
{
ZVPlayer *s_first = nullptr;

// Handles on the live players in list order, taken before anything is called: what a call does to the
// list (a player deleted, another made) cannot derail the walk.
std::vector<ZVObjectHandle> Snapshot()
{
    std::vector<ZVObjectHandle> t_players;
    for (ZVPlayer *t_player = s_first; t_player != nullptr; t_player = t_player->GetNextPlayerLink())
        if (t_player->GetHandleCell() != nullptr)
            t_players.emplace_back(t_player);
    return t_players;
}

// Calls p_each with every live player in list order; p_each answers false to stop.
template <typename F> void ForEachPlayer(F &&p_each)
{
    for (const ZVObjectHandle &t_handle : Snapshot())
        if (t_handle.IsValid() && !p_each(static_cast<ZVPlayer *>(t_handle.Get())))
            return;
}

bool IsOfStack(ZVPlayer *p_player, ZVObject *p_stack)
{
    ZVObjectHandle t_stack = p_player->GetStack();
    return t_stack.Get() == p_stack;
}
} // namespace

ZVPlayer *ZVPlayerGetFirst()
{
    for (ZVPlayer *t_player = s_first; t_player != nullptr; t_player = t_player->GetNextPlayerLink())
        if (t_player->GetHandleCell() != nullptr)
            return t_player;
    return nullptr;
}

void ZVPlayerListPrepend(ZVPlayer *p_player)
{
    p_player->GetPreviousPlayerLink() = nullptr;
    p_player->GetNextPlayerLink() = s_first;
    if (s_first != nullptr)
        s_first->GetPreviousPlayerLink() = p_player;
    s_first = p_player;
}

void ZVPlayerListRemove(ZVPlayer *p_player)
{
    ZVPlayer *&t_previous = p_player->GetPreviousPlayerLink();
    ZVPlayer *&t_next = p_player->GetNextPlayerLink();
    if (t_previous != nullptr)
        t_previous->GetNextPlayerLink() = t_next;
    else if (s_first == p_player)
        s_first = t_next;
    if (t_next != nullptr)
        t_next->GetPreviousPlayerLink() = t_previous;
    t_previous = t_next = nullptr;
}

ZVPlayer *ZVPlayerFindByName(ZVNameRef p_name)
{
    ZVPlayer *t_found = nullptr;
    ForEachPlayer([&](ZVPlayer *p_player) {
        if (p_player->HasName(p_name))
            t_found = p_player;
        return t_found == nullptr;
    });
    return t_found;
}

ZVPlayer *ZVPlayerFindByAltId(uint16_t p_id)
{
    ZVPlayer *t_found = nullptr;
    ForEachPlayer([&](ZVPlayer *p_player) {
        if (p_player->GetAltId() == p_id)
            t_found = p_player;
        return t_found == nullptr;
    });
    return t_found;
}

ZVPlayer *ZVPlayerFindByPlatformPlayer(ZVPlatformPlayer *p_platform)
{
    if (p_platform == nullptr)
        return nullptr;
    ZVPlayer *t_found = nullptr;
    ForEachPlayer([&](ZVPlayer *p_player) {
        if (p_player->GetPlatformPlayer() == p_platform)
            t_found = p_player;
        return t_found == nullptr;
    });
    return t_found;
}

void ZVPlayerCloseMoviesOfStack(ZVObject *p_stack)
{
    ForEachPlayer([&](ZVPlayer *p_player) {
        if (IsOfStack(p_player, p_stack))
            p_player->CloseMovie();
        return true;
    });
}

void ZVPlayerCloseAllOfStack(ZVObject *p_stack)
{
    ForEachPlayer([&](ZVPlayer *p_player) {
        if (IsOfStack(p_player, p_stack) && p_player->IsOpen())
            p_player->Close();
        return true;
    });
}

void ZVPlayerSyncNativeVisibility(ZVObject *p_stack, ZVContext *p_context)
{
    ForEachPlayer([&](ZVPlayer *p_player) {
        if (p_stack == nullptr || IsOfStack(p_player, p_stack))
            p_player->SyncOffscreen(p_context);
        return true;
    });
}

void ZVPlayerSyncNativeVisibility()
{
    ZVPlayerSyncNativeVisibility(nullptr, nullptr);
}

// There are no native views on this host: nothing to attach or detach.
void ZVPlayerAttachNativeViews(ZVObject *) {}
void ZVPlayerDetachNativeViews(ZVObject *) {}

void ZVPlayerBroadcastLoudness(uint32_t)
{
    ForEachPlayer([&](ZVPlayer *p_player) {
        p_player->LoudnessChanged();
        return true;
    });
}

void ZVPlayerNotifyMarker(ZVPlatformPlayer *p_platform, uint64_t p_time)
{
    if (ZVPlayer *t_player = ZVPlayerFindByPlatformPlayer(p_platform))
        t_player->NotifyMarker(p_time);
}

void ZVPlayerNotifyTimeChanged(ZVPlatformPlayer *p_platform)
{
    if (ZVPlayer *t_player = ZVPlayerFindByPlatformPlayer(p_platform))
        t_player->NotifyTimeChanged();
}

void ZVPlayerNotifyFinished(ZVPlatformPlayer *p_platform)
{
    if (ZVPlayer *t_player = ZVPlayerFindByPlatformPlayer(p_platform))
        t_player->NotifyFinished();
}

void ZVPlayerNotifyFrame(ZVPlatformPlayer *p_platform)
{
    if (ZVPlayer *t_player = ZVPlayerFindByPlatformPlayer(p_platform))
        t_player->NotifyFrame();
}

void ZVPlayerNotifyRateChanged(ZVPlatformPlayer *p_platform)
{
    if (ZVPlayer *t_player = ZVPlayerFindByPlatformPlayer(p_platform))
        t_player->NotifyRateChanged();
}
