/*
 * Caches rendered square tiles of scenery layers and sprites, so that a frame draws only the tiles
 * it lacks. Between ZVTileCacheBeginFrame and ZVTileCacheEndFrame the caller declares its layers
 * from front to back; the coverage of each grid cell decides which tiles are needed, and their ids
 * go on the display list. ZVTileCacheEndFrame renders the new tiles through the layers' callbacks,
 * and ZVTileCacheComposite replays the list backwards, from back to front. Between frames, the
 * update calls drop outdated tiles. A failure clears the valid flag, which stops further work
 * until a flush or an activation sets it again.
 */
#include "graphics/tile_cache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "graphics/context.h"
#include "graphics/software_compositor.h"

namespace
{

constexpr uint8_t kFlagValid = 1;
// Set by a flush and cleared by the end of the next frame. While it is set, the ids that callers
// still hold from earlier frames are ignored.
constexpr uint8_t kFlagFlushed = 2;
// Tile ids are 16-bit and 0 means none, so ids run from 1 to 65535.
constexpr uint32_t kMaxTiles = 65536;
constexpr uint16_t kClosed = 65535;

// The list a tile is linked in. A tile is on one list at most, because all of them share its older
// and newer links.
enum : uint8_t
{
    kListNone,
    kListLru,
    kListDeferred,
    kListFree,
};

// One cached tile, either of scenery or of a sprite. A record is reused through the free list, and
// its id is its index in the tiles vector.
struct Tile
{
    // Scenery: the frontmost and backmost layer of the range.
    uint16_t first, last;
    // Neighbours in the current list, as tile ids; 0 ends the list at that side.
    uint16_t older, newer;
    uint8_t column, row;
    // 255 opaque, 127 translucent, or a solid tile's alpha; 0 is never displayed.
    uint8_t state;
    // Nonzero when every pixel has one colour. Such a tile owns no compositor memory and counts
    // nothing towards the budget.
    uint8_t solid;
    // The compositor's handle, or a solid tile's colour.
    uint32_t handle;
    uint8_t list;
    // Listed in its grid cell (a renumbered tile whose layers were not declared again may have range 0).
    bool in_cell;
    // A sprite's tile: first is the sprite id, column and row its place in the sprite's tile map.
    bool sprite;
};

// A cell while a frame is declared: {0, 0} open with nothing pending, {0, kClosed} closed, else the range
// pending and those layers' numbers in the last frame.
struct Coverage
{
    uint16_t first, last, previous_first, previous_last;
};

struct List
{
    // The head is the tile pushed last and the tail the one pushed first; both are 0 for an empty
    // list.
    uint16_t head, tail;
};

struct LayerEntry
{
    ZVTileCacheLayerCallback callback;
    void *context;
};

// A sprite: its tiles lie in tile coordinates of its own, column floor((x + origin x) / tile size) for
// x relative to the sprite rectangle's corner. The map covers columns and rows from start to end
// (exclusive), all within 0-254; a null callback marks a free slot.
struct Sprite
{
    ZVTileCacheLayerCallback callback;
    void *context;
    int32_t origin_x, origin_y;
    int32_t column_start, row_start, column_end, row_end;
    std::vector<uint16_t> map;
};

constexpr uint32_t kMaxSprites = 65536;

} // namespace

// All state of one cache. The tiles vector owns the records; the grid, the sprite maps, the lists
// and the display list refer to them by id, so growing the vector does not break them.
struct ZVTileCache
{
    uint8_t flags = kFlagValid;
    uint32_t tile_size = 0;
    // Bytes of the tiles that the compositor holds, including those whose release is deferred.
    uint32_t byte_count = 0;
    uint32_t cache_limit = 0;
    ZVTileCacheCompositorType compositor_type = kZVTileCacheCompositorNone;
    ZVTileCacheCompositor compositor{};
    ZVGIntegerRectangle viewport{0, 0, 0, 0};
    int32_t columns = 0, rows = 0;
    // Per cell, the scenery tiles cached for it.
    std::vector<std::vector<uint16_t>> grid;
    // Index 0 is the null id.
    std::vector<Tile> tiles;
    // The lowest index not used since the last flush; indices below it are in use or on a list.
    uint32_t next_free = 1;
    List lru{}, deferred{}, free_list{};
    // The newest tile left from earlier frames, or 0 when there is none. From it to the tail of
    // the LRU list, tiles may be evicted.
    uint32_t frame_mark = 0;
    // Tile ids in front to back order, with sprite groups packed in between as 16-bit words.
    std::vector<uint16_t> display;
    // Indexed by a layer's number in the last frame, gives its number in this one, or 0 if it has
    // not been declared again.
    std::vector<uint16_t> renumber;
    std::vector<LayerEntry> layers;
    uint32_t layer_count = 0;
    // Sizes the renumber table of the next frame.
    uint32_t last_layer_count = 0;
    std::vector<uint16_t> new_scenery;
    // A sprite id is its slot + 1.
    std::vector<Sprite> sprites;
    std::vector<uint16_t> new_sprite;
    std::vector<Coverage> coverage;
    bool in_frame = false;
    ZVTileCacheStatistics statistics{};
};

namespace
{

uint32_t TileBytes(const ZVTileCache *p_cache)
{
    // A tile of 32 by 32 pixels takes 32 * 32 * 4 = 4096 bytes.
    return p_cache->tile_size * p_cache->tile_size * 4;
}

bool IsValid(const ZVTileCache *p_cache)
{
    return (p_cache->flags & kFlagValid) != 0;
}

void MakeInvalid(ZVTileCache *x_cache)
{
    x_cache->flags &= uint8_t(~kFlagValid);
}

List &ListOf(ZVTileCache *x_cache, uint8_t p_list)
{
    return p_list == kListLru ? x_cache->lru : p_list == kListDeferred ? x_cache->deferred : x_cache->free_list;
}

void Unlink(ZVTileCache *x_cache, uint16_t p_id)
{
    Tile &t_tile = x_cache->tiles[p_id];
    // A tile on no list is left alone, so callers need not know whether it is linked.
    if (t_tile.list == kListNone)
        return;
    List &t_list = ListOf(x_cache, t_tile.list);
    if (t_tile.newer != 0)
        x_cache->tiles[t_tile.newer].older = t_tile.older;
    else
        t_list.head = t_tile.older;
    if (t_tile.older != 0)
        x_cache->tiles[t_tile.older].newer = t_tile.newer;
    else
        t_list.tail = t_tile.newer;
    t_tile.older = t_tile.newer = 0;
    t_tile.list = kListNone;
}

void PushHead(ZVTileCache *x_cache, uint8_t p_list, uint16_t p_id)
{
    List &t_list = ListOf(x_cache, p_list);
    Tile &t_tile = x_cache->tiles[p_id];
    // The tile must be off every list already: its old neighbours would otherwise keep pointing at
    // it.
    t_tile.older = t_list.head;
    t_tile.newer = 0;
    t_tile.list = p_list;
    if (t_list.head != 0)
        x_cache->tiles[t_list.head].newer = p_id;
    t_list.head = p_id;
    if (t_list.tail == 0)
        t_list.tail = p_id;
}

// The frame mark separates the tiles used in this frame (newer) from the rest; a tile that leaves its
// place takes the mark to its older neighbour.
void MoveMarkOff(ZVTileCache *x_cache, uint16_t p_id)
{
    // Must run before Unlink, which clears the older link. With the list 9, 7, 5 from head to tail
    // and the mark on 7, touching 7 moves the mark to 5 and then puts 7 in front of 9.
    if (x_cache->frame_mark == p_id)
        x_cache->frame_mark = x_cache->tiles[p_id].older;
}

void Touch(ZVTileCache *x_cache, uint16_t p_id)
{
    MoveMarkOff(x_cache, p_id);
    Unlink(x_cache, p_id);
    PushHead(x_cache, kListLru, p_id);
}

size_t CellIndex(const ZVTileCache *p_cache, uint32_t p_column, uint32_t p_row)
{
    return size_t(p_row) * size_t(p_cache->columns) + p_column;
}

// The entry of a sprite's map for its tile coordinates, or null outside the map.
uint16_t *SpriteMapEntry(Sprite &x_sprite, int32_t p_column, int32_t p_row)
{
    if (p_column < x_sprite.column_start || p_column >= x_sprite.column_end || p_row < x_sprite.row_start ||
        p_row >= x_sprite.row_end)
        return nullptr;
    // Rows lie one after another. For columns 126 to 130 (exclusive) and rows from 127, the entry
    // of column 128, row 128 is 1 * 4 + 2 = 6.
    int32_t t_width = x_sprite.column_end - x_sprite.column_start;
    return &x_sprite.map[size_t(p_row - x_sprite.row_start) * size_t(t_width) + size_t(p_column - x_sprite.column_start)];
}

void TakeOutOfCell(ZVTileCache *x_cache, uint16_t p_id)
{
    Tile &t_tile = x_cache->tiles[p_id];
    if (t_tile.sprite)
    {
        // A sprite's tile leaves its map.
        t_tile.sprite = false;
        if (t_tile.first == 0 || t_tile.first > x_cache->sprites.size())
            return;
        uint16_t *t_entry = SpriteMapEntry(x_cache->sprites[t_tile.first - 1], t_tile.column, t_tile.row);
        // The entry is cleared only if it names this tile, since a new sprite tile is not in the
        // map until it has been rendered.
        if (t_entry != nullptr && *t_entry == p_id)
            *t_entry = 0;
        return;
    }
    if (!t_tile.in_cell)
        return;
    t_tile.in_cell = false;
    if (t_tile.column >= x_cache->columns || t_tile.row >= x_cache->rows)
        return;
    // The id is erased from the cell's own vector. A caller that walks that vector must go
    // backwards or take the last id until it is empty.
    std::vector<uint16_t> &t_ids = x_cache->grid[CellIndex(x_cache, t_tile.column, t_tile.row)];
    auto t_found = std::find(t_ids.begin(), t_ids.end(), p_id);
    if (t_found != t_ids.end())
        t_ids.erase(t_found);
}

void ReleaseHandle(ZVTileCache *x_cache, Tile &x_tile)
{
    // A solid tile's handle is a colour, so nothing is given back for it. The bytes are computed
    // from the current tile size, so handles have to be released before that size changes.
    if (x_tile.handle != 0 && !x_tile.solid)
    {
        x_cache->byte_count -= TileBytes(x_cache);
        if (x_cache->compositor.tile_release != nullptr)
            x_cache->compositor.tile_release(x_cache->compositor.context, x_tile.handle);
    }
    x_tile.handle = 0;
}

void ReleaseNow(ZVTileCache *x_cache, uint16_t p_id)
{
    TakeOutOfCell(x_cache, p_id);
    ReleaseHandle(x_cache, x_cache->tiles[p_id]);
    MoveMarkOff(x_cache, p_id);
    Unlink(x_cache, p_id);
    PushHead(x_cache, kListFree, p_id);
}

// The tile leaves its cell now, but its compositor memory stays until the next begin of frame, so that
// the last frame's display list can still be composited.
void DeferRelease(ZVTileCache *x_cache, uint16_t p_id)
{
    // The handle and the cell coordinates stay in the record, which is what compositing the old
    // list needs. The bytes stay counted until ReleaseDeferred.
    TakeOutOfCell(x_cache, p_id);
    MoveMarkOff(x_cache, p_id);
    Unlink(x_cache, p_id);
    PushHead(x_cache, kListDeferred, p_id);
}

// A new record on the LRU head: the one freed longest ago, else the next unused index.
uint16_t AllocateTile(ZVTileCache *x_cache)
{
    // Freed records enter at the head and are taken from the tail. The resize below can move all
    // records, so a Tile reference taken before this call must not be used after it.
    uint16_t t_id = x_cache->free_list.tail;
    if (t_id != 0)
        Unlink(x_cache, t_id);
    else
    {
        if (x_cache->next_free >= kMaxTiles)
        {
            MakeInvalid(x_cache);
            return 0;
        }
        try
        {
            if (x_cache->tiles.size() <= x_cache->next_free)
                x_cache->tiles.resize(std::max<size_t>(4, x_cache->tiles.size() * 2));
        }
        catch (const std::bad_alloc &)
        {
            MakeInvalid(x_cache);
            return 0;
        }
        t_id = uint16_t(x_cache->next_free++);
    }
    // The whole record is reset before it is linked, so nothing of its last use remains.
    x_cache->tiles[t_id] = Tile{};
    PushHead(x_cache, kListLru, t_id);
    return t_id;
}

// Evicts the least recently used tiles of earlier frames until one more tile fits the budget.
bool MakeRoom(ZVTileCache *x_cache)
{
    // The sum is made in 64 bits so that it cannot wrap. With a limit of 10000, 8192 bytes held
    // and tiles of 4096, the sum 12288 is too much and one tile goes; evicting a solid tile frees
    // no bytes, so the loop then goes on.
    while (uint64_t(x_cache->byte_count) + TileBytes(x_cache) > x_cache->cache_limit)
    {
        // Without a mark, every tile on the LRU list belongs to this frame and may be on the
        // display list, so none can be evicted.
        if (x_cache->frame_mark == 0)
        {
            MakeInvalid(x_cache);
            return false;
        }
        ReleaseNow(x_cache, x_cache->lru.tail);
    }
    return true;
}

int32_t FloorDiv(int64_t p_value, int64_t p_by)
{
    // C++ division rounds towards zero, so a negative quotient with a remainder is lowered by one:
    // -5 / 4 gives -1, then -2.
    int64_t q = p_value / p_by;
    if ((p_value % p_by != 0) && ((p_value < 0) != (p_by < 0)))
        q -= 1;
    return int32_t(q);
}

int32_t CeilDiv(int64_t p_value, int64_t p_by)
{
    // Rounds up by negating twice: for 5 and 4, FloorDiv(-5, 4) is -2, so the result is 2.
    return -FloorDiv(-p_value, p_by);
}

struct CellRange
{
    int32_t left, top, right, bottom;
};

// The cells a rectangle touches (p_complete false) or covers completely, ends exclusive.
CellRange CellsOf(const ZVTileCache *p_cache, const ZVGIntegerRectangle &p_rect, bool p_complete)
{
    // With tiles of 32 and the viewport at 0, a rectangle from x 10 to 70 touches columns 0 to 3
    // (exclusive) and covers only column 1 completely, as 10 / 32 rounds up to 1 and 70 / 32
    // rounds down to 2. The covered range can end before it starts; loops over it then do nothing.
    int64_t t = p_cache->tile_size;
    int64_t x0 = int64_t(p_rect.x) - p_cache->viewport.x, y0 = int64_t(p_rect.y) - p_cache->viewport.y;
    int64_t x1 = x0 + p_rect.width, y1 = y0 + p_rect.height;
    CellRange r;
    if (!p_complete)
        r = {std::max(0, FloorDiv(x0, t)), std::max(0, FloorDiv(y0, t)), std::min(p_cache->columns, CeilDiv(x1, t)),
             std::min(p_cache->rows, CeilDiv(y1, t))};
    else
        r = {std::max(0, CeilDiv(x0, t)), std::max(0, CeilDiv(y0, t)), std::min(p_cache->columns, FloorDiv(x1, t)),
             std::min(p_cache->rows, FloorDiv(y1, t))};
    // An empty rectangle inside a cell would otherwise still touch that cell.
    if (p_rect.width == 0 || p_rect.height == 0)
        r.right = r.left, r.bottom = r.top;
    return r;
}

// Drops the scenery tiles of the touched cells whose range holds every layer from p_from to p_to.
void DropScenery(ZVTileCache *x_cache, uint32_t p_from, uint32_t p_to, const ZVGIntegerRectangle &p_rect)
{
    if (!IsValid(x_cache) || x_cache->grid.empty())
        return;
    CellRange r = CellsOf(x_cache, p_rect, false);
    for (int32_t row = r.top; row < r.bottom; row++)
        for (int32_t column = r.left; column < r.right; column++)
        {
            std::vector<uint16_t> &t_ids = x_cache->grid[CellIndex(x_cache, uint32_t(column), uint32_t(row))];
            // Walked backwards because DeferRelease erases the id from this same vector.
            for (size_t i = t_ids.size(); i > 0; i--)
            {
                const Tile &t_tile = x_cache->tiles[t_ids[i - 1]];
                // A tile of layers 2 to 5 is dropped for 3 to 3 and for 4 to 5, but kept for 5 to
                // 6, since it does not hold both.
                if (t_tile.first <= p_from && p_to <= t_tile.last)
                    DeferRelease(x_cache, t_ids[i - 1]);
            }
        }
}

void ReleaseDeferred(ZVTileCache *x_cache)
{
    // These tiles left their cell, their map and the frame mark when they were deferred, so only
    // the handle and the list are left to deal with.
    while (x_cache->deferred.tail != 0)
    {
        uint16_t t_id = x_cache->deferred.tail;
        ReleaseHandle(x_cache, x_cache->tiles[t_id]);
        Unlink(x_cache, t_id);
        PushHead(x_cache, kListFree, t_id);
    }
}

// An opaque full cover, or the end of a cell's pending layers: the tile for the cell's range.
void Resolve(ZVTileCache *x_cache, size_t p_cell, uint8_t p_state)
{
    Coverage &t_cell = x_cache->coverage[p_cell];
    uint16_t t_id = 0;
    // Both ends must have existed in the last frame for a match. The comparison uses the previous
    // numbers because cached tiles are renumbered only after rendering: a range now numbered 2 to
    // 4 that was 3 to 5 finds the tile stored as 3 to 5.
    if (t_cell.previous_first != 0 && t_cell.previous_last != 0)
        for (uint16_t t_candidate : x_cache->grid[p_cell])
        {
            const Tile &t_tile = x_cache->tiles[t_candidate];
            if (t_tile.first == t_cell.previous_first && t_tile.last == t_cell.previous_last)
            {
                t_id = t_candidate;
                Touch(x_cache, t_id);
                break;
            }
        }
    if (t_id == 0)
    {
        t_id = AllocateTile(x_cache);
        if (t_id == 0)
            return;
        Tile &t_tile = x_cache->tiles[t_id];
        // A new tile carries this frame's numbers at once. It joins its grid cell only in
        // RenderNewScenery, after the older tiles have been renumbered.
        t_tile.first = t_cell.first;
        t_tile.last = t_cell.last;
        // Reverses CellIndex: with 5 columns, cell 13 is column 3, row 2.
        t_tile.column = uint8_t(p_cell % size_t(x_cache->columns));
        t_tile.row = uint8_t(p_cell / size_t(x_cache->columns));
        // Provisional: Upload replaces it with what the rendered pixels show.
        t_tile.state = p_state;
        try
        {
            x_cache->new_scenery.push_back(t_id);
        }
        catch (const std::bad_alloc &)
        {
            MakeInvalid(x_cache);
            return;
        }
    }
    // A cached tile found to be wholly transparent is not listed.
    if (x_cache->tiles[t_id].state != 0)
        x_cache->display.push_back(t_id);
    // The tile's own state decides, not p_state: an opaque cached tile closes the cell, while any
    // other leaves it open, so that layers further back start a new range for a second tile.
    t_cell = x_cache->tiles[t_id].state == 255 ? Coverage{0, kClosed, 0, 0} : Coverage{0, 0, 0, 0};
}

// Makes the tile's pixels from the bitmap at its square: a solid tile keeps only its colour, any other is
// handed to the compositor.
void Upload(ZVTileCache *x_cache, Tile &x_tile, const uint32_t *p_pixels, uint32_t p_stride,
            std::vector<uint32_t> &x_scratch)
{
    const uint32_t t = x_cache->tile_size;
    // All pixels are equal exactly when the AND and the OR of them all agree. Two pixels 0x0C and
    // 0x0A give 0x08 and 0x0E, so they differ.
    uint32_t t_and = 0xFFFFFFFF, t_or = 0;
    for (uint32_t y = 0; y < t; y++)
    {
        const uint32_t *t_row = reinterpret_cast<const uint32_t *>(reinterpret_cast<const uint8_t *>(p_pixels) +
                                                                   size_t(y) * p_stride);
        // The scratch copy has no gaps between rows, as the stride passed to the compositor says.
        std::memcpy(&x_scratch[size_t(y) * t], t_row, t * 4);
        for (uint32_t x = 0; x < t; x++)
            t_and &= t_row[x], t_or |= t_row[x];
    }
    x_cache->statistics.tiles_rendered += 1;
    if (t_and == t_or)
    {
        x_tile.solid = 1;
        x_tile.handle = t_and;
        // The alpha is the top byte, so a wholly transparent tile gets state 0.
        x_tile.state = uint8_t(t_and >> 24);
        return;
    }
    x_tile.solid = 0;
    // The AND keeps a top byte of 0xFF only if every pixel has full alpha.
    x_tile.state = (t_and & 0xFF000000) == 0xFF000000 ? 255 : 127;
    // Room is made before the tile is created, so the bytes counted stay within the limit.
    if (x_cache->compositor.tile_create == nullptr || !MakeRoom(x_cache))
    {
        MakeInvalid(x_cache);
        return;
    }
    uint32_t t_handle = 0;
    if (!x_cache->compositor.tile_create(x_cache->compositor.context, t, x_scratch.data(), t * 4, t_handle))
    {
        MakeInvalid(x_cache);
        return;
    }
    x_tile.handle = t_handle;
    // Counted only once the handle is stored, to match what ReleaseHandle subtracts.
    x_cache->byte_count += TileBytes(x_cache);
}

// Renders the new tiles of each sprite, one callback per sprite over all its new tiles, into a transparent
// bitmap in the sprite's own coordinates, and enters them in its map.
void RenderNewSprites(ZVTileCache *x_cache)
{
    const uint32_t t = x_cache->tile_size;
    std::vector<uint32_t> t_scratch;
    std::vector<uint16_t> &t_new = x_cache->new_sprite;
    // ZVTileCacheRenderSprite appends the tiles of one sprite together, so each run of equal
    // sprite ids is rendered with one callback.
    for (size_t t_start = 0; t_start < t_new.size() && IsValid(x_cache);)
    {
        uint16_t t_sprite_id = x_cache->tiles[t_new[t_start]].first;
        size_t t_end = t_start;
        while (t_end < t_new.size() && x_cache->tiles[t_new[t_end]].first == t_sprite_id)
            t_end++;
        Sprite &t_sprite = x_cache->sprites[t_sprite_id - 1];
        ZVGRegionRef t_region = nullptr;
        if (!ZVGRegionCreate(t_region))
        {
            MakeInvalid(x_cache);
            return;
        }
        // The tiles' squares are placed relative to the sprite rectangle's corner: with tiles of
        // 32 and an origin of 4096, column 130 starts at 4160 - 4096 = 64.
        for (size_t i = t_start; i < t_end; i++)
        {
            const Tile &t_tile = x_cache->tiles[t_new[i]];
            if (!ZVGRegionAddRect(t_region, ZVGIntegerRectangle{int32_t(t_tile.column * t) - t_sprite.origin_x,
                                                                int32_t(t_tile.row * t) - t_sprite.origin_y, t, t}))
                MakeInvalid(x_cache);
        }
        ZVGIntegerRectangle B = ZVGRegionGetBounds(t_region);
        uint32_t *t_bitmap = nullptr;
        ZVGContextRef t_context = nullptr;
        if (IsValid(x_cache))
        {
            // The bitmap spans the bounds of all the new tiles; calloc makes it transparent to
            // begin with.
            t_bitmap = static_cast<uint32_t *>(std::calloc(size_t(B.width) * B.height, 4));
            try
            {
                t_scratch.resize(size_t(t) * t);
            }
            catch (const std::bad_alloc &)
            {
                MakeInvalid(x_cache);
            }
        }
        if (t_bitmap == nullptr || !IsValid(x_cache) ||
            !ZVGContextCreateWithPixels(B.width, B.height, B.width * 4, t_bitmap, true, t_context))
            MakeInvalid(x_cache);
        else
        {
            // Moves the bounds' corner to the bitmap's first pixel. The clip keeps the callback
            // from painting squares in between that are not new.
            ZVGContextTranslate(t_context, -float(B.x), -float(B.y));
            ZVGContextClipToRegion(t_context, t_region);
            x_cache->statistics.layers_drawn += 1;
            if (t_sprite.callback == nullptr || !t_sprite.callback(t_sprite.context, t_context, &B))
                MakeInvalid(x_cache);
        }
        for (size_t i = t_start; i < t_end && IsValid(x_cache); i++)
        {
            uint16_t t_id = t_new[i];
            Tile &t_tile = x_cache->tiles[t_id];
            size_t t_x = size_t(int32_t(t_tile.column * t) - t_sprite.origin_x - B.x);
            size_t t_y = size_t(int32_t(t_tile.row * t) - t_sprite.origin_y - B.y);
            Upload(x_cache, t_tile, t_bitmap + t_y * B.width + t_x, B.width * 4, t_scratch);
            // From here on the tile can be found by later frames.
            if (uint16_t *t_entry = SpriteMapEntry(t_sprite, t_tile.column, t_tile.row))
                *t_entry = t_id;
        }
        // The context draws into the bitmap, so it is released before the pixels are freed.
        if (t_context != nullptr)
            ZVGContextRelease(t_context);
        std::free(t_bitmap);
        ZVGRegionDestroy(t_region);
        t_start = t_end;
    }
}

// Fits a sprite's map to a range of its tile coordinates (and the tiles it holds already), moving the
// whole into the 0-254 window that 8-bit coordinates allow: tiles pushed out of it are dropped, the
// others move with the shift, and the origin follows so that they still show the same pixels. The range
// is shifted likewise. False when memory runs out.
bool FitSpriteMap(ZVTileCache *x_cache, Sprite &x_sprite, int32_t &x_left, int32_t &x_top, int32_t &x_right,
                  int32_t &x_bottom)
{
    // Tiles already held widen the range, so that cached parts outside the visible range are kept
    // while they fit.
    for (int32_t row = x_sprite.row_start; row < x_sprite.row_end; row++)
        for (int32_t column = x_sprite.column_start; column < x_sprite.column_end; column++)
            if (*SpriteMapEntry(x_sprite, column, row) != 0)
            {
                x_left = std::min(x_left, column), x_right = std::max(x_right, column + 1);
                x_top = std::min(x_top, row), x_bottom = std::max(x_bottom, row + 1);
            }
    int32_t t_shift_x = 0, t_shift_y = 0;
    // Moves a range into 0 to 255 (exclusive) and reports the shift. A range of -3 to 10 moves by
    // 3 to 0 to 13, and 250 to 260 moves by -5 to 245 to 255; what is still too long is cut.
    auto t_fit = [](int32_t &x_start, int32_t &x_end, int32_t &r_shift) {
        if (x_start < 0)
        {
            r_shift = -x_start;
            x_start = 0;
            x_end = std::min(x_end + r_shift, 255);
        }
        else if (x_end > 255)
        {
            r_shift = 255 - x_end;
            x_end = 255;
            x_start = std::max(x_start + r_shift, 0);
        }
    };
    t_fit(x_left, x_right, t_shift_x);
    t_fit(x_top, x_bottom, t_shift_y);
    // The map already has this shape and nothing moves, so entries and origin stay.
    if (x_left == x_sprite.column_start && x_right == x_sprite.column_end && x_top == x_sprite.row_start &&
        x_bottom == x_sprite.row_end && t_shift_x == 0 && t_shift_y == 0)
        return true;
    std::vector<uint16_t> t_map;
    try
    {
        // The new map is allocated before anything changes, so a failure leaves the sprite's map
        // and origin as they were.
        t_map.assign(size_t(x_right - x_left) * size_t(x_bottom - x_top), 0);
    }
    catch (const std::bad_alloc &)
    {
        MakeInvalid(x_cache);
        return false;
    }
    std::vector<uint16_t> t_kept;
    for (int32_t row = x_sprite.row_start; row < x_sprite.row_end; row++)
        for (int32_t column = x_sprite.column_start; column < x_sprite.column_end; column++)
        {
            uint16_t t_id = *SpriteMapEntry(x_sprite, column, row);
            if (t_id == 0)
                continue;
            int32_t t_column = column + t_shift_x, t_row = row + t_shift_y;
            // DeferRelease looks the tile up by its old coordinates in the old map, so it has to
            // run before the maps are swapped.
            if (t_column < x_left || t_column >= x_right || t_row < x_top || t_row >= x_bottom)
                DeferRelease(x_cache, t_id);
            else
            {
                t_map[size_t(t_row - x_top) * size_t(x_right - x_left) + size_t(t_column - x_left)] = t_id;
                x_cache->tiles[t_id].column = uint8_t(t_column);
                x_cache->tiles[t_id].row = uint8_t(t_row);
            }
        }
    x_sprite.map.swap(t_map);
    x_sprite.column_start = x_left, x_sprite.column_end = x_right;
    x_sprite.row_start = x_top, x_sprite.row_end = x_bottom;
    // A tile shows at column * tile size - origin, so both move together. With tiles of 32 and a
    // shift of 3, column 125 becomes 128 and the origin 4096 becomes 4192: 4000 - 4096 and 4096 -
    // 4192 are both -96.
    x_sprite.origin_x += int32_t(x_cache->tile_size) * t_shift_x;
    x_sprite.origin_y += int32_t(x_cache->tile_size) * t_shift_y;
    return true;
}

// The sprite of an id given between frames, or null (unknown, or nothing to do while flushed or invalid).
Sprite *SpriteOf(ZVTileCache *p_cache, uint32_t p_id)
{
    if (!IsValid(p_cache) || ZVTileCacheIsFlushed(p_cache) || p_id == 0 || p_id > p_cache->sprites.size() ||
        p_cache->sprites[p_id - 1].callback == nullptr)
        return nullptr;
    // Points into the sprites vector, so it holds only until that vector grows or is cleared.
    return &p_cache->sprites[p_id - 1];
}

ZVGIntegerRectangle IntersectRects(const ZVGIntegerRectangle &a, const ZVGIntegerRectangle &b)
{
    // Works in 64 bits as x + width can exceed 32. An empty result has zero width and height,
    // which is what callers test; its corner has no further meaning.
    int64_t t_left = std::max(a.x, b.x), t_top = std::max(a.y, b.y);
    int64_t t_right = std::min(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
    int64_t t_bottom = std::min(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
    if (t_right <= t_left || t_bottom <= t_top)
        return {int32_t(t_left), int32_t(t_top), 0, 0};
    return {int32_t(t_left), int32_t(t_top), uint32_t(t_right - t_left), uint32_t(t_bottom - t_top)};
}

// Renders every new scenery tile: each layer's callback runs once, over all the new tiles together, and
// each tile receives its layers from back to front over transparent pixels.
void RenderNewScenery(ZVTileCache *x_cache)
{
    std::vector<uint16_t> &t_new = x_cache->new_scenery;
    if (t_new.empty())
        return;
    const uint32_t t = x_cache->tile_size;
    // Two orders of the same tiles: by falling first layer, for uploading, and by rising last
    // layer, read from its end, for starting tiles. Layers are then walked once from the backmost
    // to the front.
    std::vector<uint16_t> t_by_first(t_new), t_by_last(t_new);
    std::stable_sort(t_by_first.begin(), t_by_first.end(),
                     [&](uint16_t a, uint16_t b) { return x_cache->tiles[a].first > x_cache->tiles[b].first; });
    std::stable_sort(t_by_last.begin(), t_by_last.end(),
                     [&](uint16_t a, uint16_t b) { return x_cache->tiles[a].last < x_cache->tiles[b].last; });

    ZVGRegionRef t_region = nullptr;
    if (!ZVGRegionCreate(t_region))
    {
        MakeInvalid(x_cache);
        return;
    }
    int32_t t_min_column = INT32_MAX, t_min_row = INT32_MAX, t_max_column = 0, t_max_row = 0;
    for (uint16_t t_id : t_new)
    {
        const Tile &t_tile = x_cache->tiles[t_id];
        ZVGIntegerRectangle t_square = {x_cache->viewport.x + int32_t(t_tile.column * t),
                                        x_cache->viewport.y + int32_t(t_tile.row * t), t, t};
        if (!ZVGRegionAddRect(t_region, t_square))
            MakeInvalid(x_cache);
        t_min_column = std::min<int32_t>(t_min_column, t_tile.column), t_max_column = std::max<int32_t>(t_max_column, t_tile.column);
        t_min_row = std::min<int32_t>(t_min_row, t_tile.row), t_max_row = std::max<int32_t>(t_max_row, t_tile.row);
    }
    ZVGIntegerRectangle B = ZVGRegionGetBounds(t_region);
    // The state table covers just the bounding box of the new tiles' cells, with t_span entries in
    // a row.
    const uint32_t t_span = uint32_t(t_max_column - t_min_column + 1);
    // One value for each cell: 0 not started, 2 cleared and receiving layers, 1 uploaded. A cell
    // can have several new tiles when a translucent tile lies in front of another.
    std::vector<uint8_t> t_cell_state;
    std::vector<uint32_t> t_scratch;
    uint32_t *t_bitmap = nullptr;
    ZVGContextRef t_context = nullptr;
    try
    {
        t_cell_state.assign(size_t(t_span) * size_t(t_max_row - t_min_row + 1), 0);
        t_scratch.resize(size_t(t) * t);
    }
    catch (const std::bad_alloc &)
    {
        MakeInvalid(x_cache);
    }
    if (IsValid(x_cache))
        t_bitmap = static_cast<uint32_t *>(std::malloc(size_t(B.width) * B.height * 4));
    if (t_bitmap == nullptr ||
        !ZVGContextCreateWithPixels(B.width, B.height, B.width * 4, t_bitmap, true, t_context))
        MakeInvalid(x_cache);
    else
    {
        ZVGContextTranslate(t_context, -float(B.x), -float(B.y));
        ZVGContextClipToRegion(t_context, t_region);
    }

    // Gives the tile's first pixel in the shared bitmap.
    auto t_square_of = [&](const Tile &p_tile) {
        size_t t_x = size_t(x_cache->viewport.x + int32_t(p_tile.column * t) - B.x);
        size_t t_y = size_t(x_cache->viewport.y + int32_t(p_tile.row * t) - B.y);
        return t_bitmap + t_y * B.width + t_x;
    };
    auto t_state_of = [&](const Tile &p_tile) -> uint8_t & {
        return t_cell_state[size_t(p_tile.row - t_min_row) * t_span + size_t(p_tile.column - t_min_column)];
    };

    size_t t_pending = t_by_last.size(), t_next_upload = 0, t_uploaded = 0;
    uint32_t L = t_pending > 0 ? x_cache->tiles[t_by_last.back()].last : 0;
    // For tiles 1 to 2 and 3 to 5 in one cell, the square is cleared, layers 5, 4 and 3 are drawn
    // and the second tile is uploaded; then the square is cleared again for layers 2 and 1, so the
    // front tile holds nothing of the layers behind it.
    while (IsValid(x_cache) && t_pending > 0)
    {
        while (t_pending > 0 && x_cache->tiles[t_by_last[t_pending - 1]].last == L)
        {
            Tile &t_tile = x_cache->tiles[t_by_last[--t_pending]];
            // The clear is needed even the first time: malloc leaves the pixels undefined, and
            // callbacks of layers further back may have painted this square for the sake of other
            // tiles.
            if (t_state_of(t_tile) != 2)
            {
                uint32_t *t_square = t_square_of(t_tile);
                for (uint32_t y = 0; y < t; y++)
                    std::fill_n(t_square + size_t(y) * B.width, t, 0u);
            }
            t_state_of(t_tile) = 2;
        }
        // The layer at which the next tiles start, or 0 when none are waiting, so the loop below
        // then runs down to layer 1.
        uint32_t t_next_last = t_pending > 0 ? x_cache->tiles[t_by_last[t_pending - 1]].last : 0;
        for (uint32_t k = L; k > t_next_last && IsValid(x_cache); k--)
        {
            // Once all tiles are uploaded, the remaining layers need not be drawn.
            if (t_uploaded < t_new.size() && k < x_cache->layers.size() && x_cache->layers[k].callback != nullptr)
            {
                x_cache->statistics.layers_drawn += 1;
                // Saved and restored around each callback, so that changes to the translation or
                // clip do not reach the next layer.
                ZVGContextSave(t_context);
                bool t_ok = x_cache->layers[k].callback(x_cache->layers[k].context, t_context, &B);
                ZVGContextRestore(t_context);
                if (!t_ok)
                {
                    MakeInvalid(x_cache);
                    break;
                }
            }
            // Layer k is the frontmost of these tiles and has just been drawn, so their pixels are
            // complete.
            while (IsValid(x_cache) && t_next_upload < t_by_first.size() &&
                   x_cache->tiles[t_by_first[t_next_upload]].first == k)
            {
                Tile &t_tile = x_cache->tiles[t_by_first[t_next_upload++]];
                Upload(x_cache, t_tile, t_square_of(t_tile), B.width * 4, t_scratch);
                t_state_of(t_tile) = 1;
                t_uploaded += 1;
            }
        }
        L = t_next_last;
    }
    if (t_context != nullptr)
        ZVGContextRelease(t_context);
    std::free(t_bitmap);
    ZVGRegionDestroy(t_region);
    if (!IsValid(x_cache))
        return;

    // The cells' old tiles take this frame's numbers; the new ones join their cells.
    for (std::vector<uint16_t> &t_ids : x_cache->grid)
        for (uint16_t t_id : t_ids)
        {
            Tile &t_tile = x_cache->tiles[t_id];
            // An end whose layer was not declared again becomes 0, and Resolve never matches a 0.
            // With the table {0, 1, 3, 0}, a tile of 2 to 2 becomes 3 to 3.
            t_tile.first = t_tile.first < x_cache->renumber.size() ? x_cache->renumber[t_tile.first] : 0;
            t_tile.last = t_tile.last < x_cache->renumber.size() ? x_cache->renumber[t_tile.last] : 0;
        }
    try
    {
        // Must follow the loop above: the new tiles already carry this frame's numbers and would
        // be translated a second time.
        for (uint16_t t_id : t_new)
        {
            Tile &t_tile = x_cache->tiles[t_id];
            x_cache->grid[CellIndex(x_cache, t_tile.column, t_tile.row)].push_back(t_id);
            t_tile.in_cell = true;
        }
    }
    catch (const std::bad_alloc &)
    {
        MakeInvalid(x_cache);
    }
}

// A sprite group on the display list: 0, its tiles, then this header, read backwards from its closing 0.
constexpr size_t kGroupHeader = 14;

// Walks the list from its end, so tiles are composited from back to front. Outside a group a 0
// opens one, as it closes the group's header; inside a group the next 0 ends it and restores the
// viewport's origin and the default layer.
bool RunDisplayList(ZVTileCache *x_cache)
{
    const ZVTileCacheCompositor &c = x_cache->compositor;
    const uint32_t t = x_cache->tile_size;
    const std::vector<uint16_t> &d = x_cache->display;
    int32_t t_origin_x = x_cache->viewport.x, t_origin_y = x_cache->viewport.y;
    bool t_in_group = false;
    for (size_t i = d.size(); i > 0; i--)
    {
        uint16_t t_id = d[i - 1];
        if (t_id == 0)
        {
            if (t_in_group)
            {
                t_origin_x = x_cache->viewport.x, t_origin_y = x_cache->viewport.y;
                t_in_group = false;
                if (c.layer_end != nullptr && !c.layer_end(c.context))
                    return false;
                continue;
            }
            // A header needs all its words in front of this position; without them the indices
            // below would wrap.
            if (i < kGroupHeader)
                return false;
            // Joins two words, the high half lying before the low one: 0xFFFF and 0xFFC0 give -64.
            // The distances 1, 3, 5, 7, 9 and 11 match the order in which ZVTileCacheRenderSprite
            // writes the header.
            auto t_word = [&](size_t p_back) {
                return int32_t(uint32_t(d[i - 1 - p_back - 1]) << 16 | d[i - 1 - p_back]);
            };
            int32_t t_dx = t_word(1), t_dy = t_word(3);
            ZVGIntegerRectangle t_clip = {t_word(5), t_word(7), uint32_t(t_word(9)), uint32_t(t_word(11))};
            uint32_t t_blend = d[i - kGroupHeader];
            // Leaves i on the header's first word; the loop's own step then reaches the sprite's
            // last tile.
            i -= kGroupHeader - 1;
            t_origin_x = x_cache->viewport.x + t_dx, t_origin_y = x_cache->viewport.y + t_dy;
            t_in_group = true;
            ZVGIntegerRectangle t_saturated = {std::clamp(t_clip.x, -32768, 32767), std::clamp(t_clip.y, -32768, 32767),
                                               std::min<uint32_t>(t_clip.width, 65535),
                                               std::min<uint32_t>(t_clip.height, 65535)};
            // The blend word holds the opacity in its high byte and the ink in its low byte: 255 *
            // 256 + 3 = 65283 splits into 255 and 3.
            if (c.layer_begin != nullptr && !c.layer_begin(c.context, t_saturated, t_blend >> 8, t_blend & 0xFF))
                return false;
            continue;
        }
        const Tile &t_tile = x_cache->tiles[t_id];
        int32_t x = t_origin_x + int32_t(t_tile.column * t), y = t_origin_y + int32_t(t_tile.row * t);
        if (!t_tile.solid)
        {
            if (c.composite_tile == nullptr || !c.composite_tile(c.context, x, y, t_tile.handle))
                return false;
        }
        else if (t_tile.state != 0)
        {
            if (c.composite_fill == nullptr || !c.composite_fill(c.context, x, y, t_tile.handle))
                return false;
        }
    }
    return true;
}

void ClearCompositor(ZVTileCache *x_cache)
{
    // Destroying the context ends the life of its handles, so tiles that hold some are flushed
    // first by the callers that replace or remove the compositor.
    if (x_cache->compositor.destroy != nullptr)
        x_cache->compositor.destroy(x_cache->compositor.context);
    x_cache->compositor = ZVTileCacheCompositor{};
}

void InstallCompositor(ZVTileCache *x_cache)
{
    // If creation fails the table stays empty, and Upload then invalidates the cache at the first
    // tile that is not solid.
    if (x_cache->compositor_type == kZVTileCacheCompositorSoftware)
        if (!ZVSoftwareCompositorCreate(x_cache, &x_cache->compositor))
            x_cache->compositor = ZVTileCacheCompositor{};
}

} // namespace

bool ZVTileCacheCreate(uint32_t p_tile_size, uint32_t p_cache_limit, ZVTileCache *&r_cache)
{
    r_cache = new (std::nothrow) ZVTileCache;
    if (r_cache == nullptr)
        return false;
    // The tile size has to be nonzero before a viewport is set, since it is used as a divisor
    // there. The caller owns the cache and ends it with ZVTileCacheDestroy.
    r_cache->tile_size = p_tile_size;
    r_cache->cache_limit = p_cache_limit;
    return true;
}

void ZVTileCacheDestroy(ZVTileCache *p_cache)
{
    if (p_cache == nullptr)
        return;
    // Flushed first, so that the handles go back while the compositor's context still exists.
    ZVTileCacheFlush(p_cache);
    ClearCompositor(p_cache);
    delete p_cache;
}

bool ZVTileCacheIsCompositorSupported(ZVTileCacheCompositorType p_type)
{
    return p_type == kZVTileCacheCompositorNone || p_type == kZVTileCacheCompositorSoftware;
}

void ZVTileCacheSetCompositor(ZVTileCache *p_cache, ZVTileCacheCompositorType p_type)
{
    // Existing handles belong to the old compositor and must be released through it before it is
    // destroyed.
    ZVTileCacheFlush(p_cache);
    ClearCompositor(p_cache);
    p_cache->compositor_type = p_type;
    InstallCompositor(p_cache);
}

ZVTileCacheCompositorType ZVTileCacheGetCompositor(ZVTileCache *p_cache)
{
    return p_cache->compositor_type;
}

void ZVTileCacheActivate(ZVTileCache *p_cache)
{
    ClearCompositor(p_cache);
    InstallCompositor(p_cache);
    p_cache->flags |= kFlagValid;
}

void ZVTileCacheDeactivate(ZVTileCache *p_cache)
{
    ZVTileCacheFlush(p_cache);
    ClearCompositor(p_cache);
    // Comes last because the flush sets the valid flag.
    MakeInvalid(p_cache);
}

void ZVTileCacheInvalidate(ZVTileCache *p_cache)
{
    MakeInvalid(p_cache);
}

void ZVTileCacheSetCacheLimit(ZVTileCache *p_cache, uint32_t p_bytes)
{
    // A limit below the current use empties the whole cache instead of evicting tiles one by one,
    // so sprite ids become unknown as well.
    if (p_cache->byte_count > p_bytes)
        ZVTileCacheFlush(p_cache);
    p_cache->cache_limit = p_bytes;
}

uint32_t ZVTileCacheGetCacheLimit(ZVTileCache *p_cache)
{
    return p_cache->cache_limit;
}

void ZVTileCacheSetTileSize(ZVTileCache *p_cache, uint32_t p_size)
{
    if (p_size == p_cache->tile_size || p_size == 0)
        return;
    // Flushed under the old size, which the byte count is still based on.
    ZVTileCacheFlush(p_cache);
    p_cache->tile_size = p_size;
    // The empty viewport in between gets past the early return for an unchanged one, so the grid
    // is built anew for the new tile size. The copy is needed because that first call overwrites
    // the stored viewport.
    ZVGIntegerRectangle t_viewport = p_cache->viewport;
    ZVTileCacheSetViewport(p_cache, ZVGIntegerRectangle{0, 0, 0, 0});
    ZVTileCacheSetViewport(p_cache, t_viewport);
}

uint32_t ZVTileCacheGetTileSize(ZVTileCache *p_cache)
{
    return p_cache->tile_size;
}

void ZVTileCacheSetViewport(ZVTileCache *p_cache, const ZVGIntegerRectangle &p_viewport)
{
    // A flush makes the cache valid again, so setting a viewport also recovers a cache that
    // failed, at the cost of all its tiles.
    if (!IsValid(p_cache))
        ZVTileCacheFlush(p_cache);
    const ZVGIntegerRectangle &v = p_cache->viewport;
    if (v.x == p_viewport.x && v.y == p_viewport.y && v.width == p_viewport.width && v.height == p_viewport.height)
        return;
    const uint32_t t = p_cache->tile_size;
    // Tile coordinates are 8-bit: a grid of more than 256 columns or rows is cut to 256.
    int32_t t_columns = std::min<int32_t>(256, int32_t((p_viewport.width + t - 1) / t));
    int32_t t_rows = std::min<int32_t>(256, int32_t((p_viewport.height + t - 1) / t));
    std::vector<std::vector<uint16_t>> t_grid;
    try
    {
        // Made before the old grid is touched, so a failure here leaves that grid complete.
        t_grid.resize(size_t(t_columns) * size_t(t_rows));
    }
    catch (const std::bad_alloc &)
    {
        MakeInvalid(p_cache);
        return;
    }
    // With the origin unchanged, the complete cells of the old grid keep their tiles.
    bool t_same_origin = v.x == p_viewport.x && v.y == p_viewport.y;
    // Only cells that were wholly inside the old viewport count: with a width of 100 and tiles of
    // 32, columns 0 to 2 are kept and the partly visible column 3 is dropped.
    int32_t t_keep_columns = t_same_origin ? std::min<int32_t>(t_columns, int32_t(v.width / t)) : 0;
    int32_t t_keep_rows = t_same_origin ? std::min<int32_t>(t_rows, int32_t(v.height / t)) : 0;
    for (int32_t row = 0; row < p_cache->rows; row++)
        for (int32_t column = 0; column < p_cache->columns; column++)
        {
            // The cache still has its old grid and column count in this loop, because
            // TakeOutOfCell finds a tile's cell through them. Each release erases the id from
            // t_ids, which is what ends the inner loop.
            std::vector<uint16_t> &t_ids = p_cache->grid[CellIndex(p_cache, uint32_t(column), uint32_t(row))];
            if (column < t_keep_columns && row < t_keep_rows)
                t_grid[size_t(row) * size_t(t_columns) + size_t(column)].swap(t_ids);
            else
                while (!t_ids.empty())
                    DeferRelease(p_cache, t_ids.back());
        }
    p_cache->grid.swap(t_grid);
    p_cache->columns = t_columns;
    p_cache->rows = t_rows;
    p_cache->viewport = p_viewport;
}

ZVGIntegerRectangle ZVTileCacheGetViewport(ZVTileCache *p_cache)
{
    return p_cache->viewport;
}

bool ZVTileCacheIsValid(ZVTileCache *p_cache)
{
    return (p_cache->flags & kFlagValid) != 0;
}

bool ZVTileCacheIsFlushed(ZVTileCache *p_cache)
{
    return (p_cache->flags & kFlagFlushed) != 0;
}

uint32_t ZVTileCacheGetByteCount(ZVTileCache *p_cache)
{
    return p_cache->byte_count;
}

void ZVTileCacheUpdateScenery(ZVTileCache *p_cache, uint32_t p_layer, const ZVGIntegerRectangle &p_rect)
{
    // Layer numbers are those that the last frame wrote to the layer records. Each tile under the
    // rectangle whose range holds the layer goes.
    DropScenery(p_cache, p_layer, p_layer, p_rect);
}

void ZVTileCacheRemoveScenery(ZVTileCache *p_cache, uint32_t p_layer, const ZVGIntegerRectangle &p_rect)
{
    DropScenery(p_cache, p_layer, p_layer, p_rect);
}

void ZVTileCacheInsertScenery(ZVTileCache *p_cache, uint32_t p_layer, const ZVGIntegerRectangle &p_rect)
{
    // The new layer goes between p_layer - 1 and p_layer, so only tiles holding both are split by
    // it. For layer 4, a tile of 2 to 5 is dropped and one of 4 to 6 stays. In front of layer 1
    // there is nothing to split.
    if (p_layer != 1)
        DropScenery(p_cache, p_layer - 1, p_layer, p_rect);
}

void ZVTileCacheReshapeScenery(ZVTileCache *p_cache, uint32_t p_layer, const ZVGIntegerRectangle &p_old,
                               const ZVGIntegerRectangle &p_new)
{
    // Under the old rectangle, tiles holding the layer go; under the new one, those holding both
    // it and the next. For layer 3, a tile of 2 to 5 goes in either area, but one of 1 to 3 only
    // under the old rectangle.
    DropScenery(p_cache, p_layer, p_layer, p_old);
    if (p_layer != 0)
        DropScenery(p_cache, p_layer, p_layer + 1, p_new);
}

void ZVTileCacheUpdateSceneryArea(ZVTileCache *p_cache, const ZVGIntegerRectangle &p_rect)
{
    // Every range holds some layer from its first to its last: a range of 0..max matches them all.
    if (!IsValid(p_cache) || p_cache->grid.empty())
        return;
    CellRange r = CellsOf(p_cache, p_rect, false);
    for (int32_t row = r.top; row < r.bottom; row++)
        for (int32_t column = r.left; column < r.right; column++)
        {
            // The cell is emptied whatever the ranges of its tiles; each release erases the last
            // id, so the loop ends.
            std::vector<uint16_t> &t_ids = p_cache->grid[CellIndex(p_cache, uint32_t(column), uint32_t(row))];
            while (!t_ids.empty())
                DeferRelease(p_cache, t_ids.back());
        }
}

// Empties the cache but keeps its viewport, grid size, tile size, limit and compositor. It also
// makes the cache valid and marks it flushed, so that the next frame treats all layers as new.
void ZVTileCacheFlush(ZVTileCache *p_cache)
{
    for (std::vector<uint16_t> &t_ids : p_cache->grid)
        t_ids.clear();
    // Covers every record used so far, so tiles whose release was deferred give back their handles
    // here too.
    for (uint32_t t_id = 1; t_id < p_cache->next_free && t_id < p_cache->tiles.size(); t_id++)
        ReleaseHandle(p_cache, p_cache->tiles[t_id]);
    if (p_cache->compositor.flush != nullptr)
        p_cache->compositor.flush(p_cache->compositor.context);
    // The records are reset but the vector keeps its length; allocation starts again at index 1.
    std::fill(p_cache->tiles.begin(), p_cache->tiles.end(), Tile{});
    // Every sprite id becomes unknown.
    p_cache->sprites.clear();
    p_cache->new_sprite.clear();
    p_cache->flags |= kFlagValid | kFlagFlushed;
    p_cache->lru = p_cache->deferred = p_cache->free_list = List{};
    p_cache->frame_mark = 0;
    p_cache->display.clear();
    p_cache->next_free = 1;
    p_cache->last_layer_count = 0;
}

void ZVTileCacheCompact(ZVTileCache *p_cache)
{
    // Releases what lies at or behind the frame mark, the tiles that the last frame did not use.
    // The mark moves off the last of them to 0, which ends the loop, and the tiles on the display
    // list stay.
    while (p_cache->frame_mark != 0 && p_cache->lru.tail != 0)
        ReleaseNow(p_cache, p_cache->lru.tail);
    if (p_cache->compositor.flush != nullptr)
        p_cache->compositor.flush(p_cache->compositor.context);
}

void ZVTileCacheBeginFrame(ZVTileCache *p_cache)
{
    if (!IsValid(p_cache))
        return;
    try
    {
        // Has an entry for each layer number of the last frame plus 0. After a flush only entry 0
        // is left, so every old number is out of range and counts as new.
        p_cache->renumber.assign(ZVTileCacheIsFlushed(p_cache) ? 1 : p_cache->last_layer_count + 1, 0);
        p_cache->coverage.assign(size_t(p_cache->columns) * size_t(p_cache->rows), Coverage{0, 0, 0, 0});
        // Entry 0 is a placeholder, so layer numbers start at 1 and 0 can mean none.
        p_cache->layers.assign(1, LayerEntry{nullptr, nullptr});
    }
    catch (const std::bad_alloc &)
    {
        MakeInvalid(p_cache);
        return;
    }
    // The deferred tiles may be on the old display list, which is cleared right after; from here
    // on the last frame can no longer be composited.
    ReleaseDeferred(p_cache);
    p_cache->display.clear();
    p_cache->new_scenery.clear();
    p_cache->new_sprite.clear();
    p_cache->layer_count = 0;
    // Everything cached so far is now from an earlier frame. Tiles touched or made from here on
    // are pushed in front of the mark.
    p_cache->frame_mark = p_cache->lru.head;
    p_cache->in_frame = true;
}

void ZVTileCacheRenderScenery(ZVTileCache *p_cache, ZVTileCacheLayerRecord *x_layer)
{
    if (!IsValid(p_cache) || !p_cache->in_frame)
        return;
    // On entry the record's id is the layer's number in the last frame, or 0 for a new layer; on
    // success it is replaced by the number in this frame.
    uint32_t p = ZVTileCacheIsFlushed(p_cache) ? 0 : x_layer->id;
    uint32_t n = p_cache->layer_count + 1;
    // Layer numbers are 16-bit, and 65535 marks a closed cell.
    if (n >= kClosed)
    {
        MakeInvalid(p_cache);
        return;
    }
    try
    {
        p_cache->layers.push_back(LayerEntry{x_layer->callback, x_layer->context});
    }
    catch (const std::bad_alloc &)
    {
        MakeInvalid(p_cache);
        return;
    }
    p_cache->layer_count = n;
    // A number that the table does not know is treated as a new layer, so ranges that end with it
    // find no cached tile.
    if (p != 0 && p < p_cache->renumber.size())
        p_cache->renumber[p] = uint16_t(n);
    else
        p = 0;

    CellRange t_touched = CellsOf(p_cache, x_layer->rect, false);
    CellRange t_covered = CellsOf(p_cache, x_layer->rect, true);
    // Only an opaque layer at full opacity can hide what lies behind it.
    bool t_can_cover = x_layer->opaque && x_layer->opacity == 255;
    for (int32_t row = t_touched.top; row < t_touched.bottom && IsValid(p_cache); row++)
        for (int32_t column = t_touched.left; column < t_touched.right && IsValid(p_cache); column++)
        {
            size_t t_index = CellIndex(p_cache, uint32_t(column), uint32_t(row));
            Coverage &t_cell = p_cache->coverage[t_index];
            // Something opaque already covers this cell, so a layer further back cannot show
            // there.
            if (t_cell.first == 0 && t_cell.last == kClosed)
                continue;
            bool t_full = t_can_cover && column >= t_covered.left && column < t_covered.right &&
                          row >= t_covered.top && row < t_covered.bottom;
            // The first layer to touch an open cell starts its range, and each later one moves the
            // end. If layers 2 and 5 touch a cell and 3 and 4 do not, its range is 2 to 5.
            if (t_cell.first == 0)
                t_cell.first = uint16_t(n), t_cell.previous_first = uint16_t(p);
            t_cell.last = uint16_t(n), t_cell.previous_last = uint16_t(p);
            // The covering layer is the back end of the range, so the tile can be settled at once.
            if (t_full)
                Resolve(p_cache, t_index, 255);
        }
    x_layer->id = n;
}

// Places a sprite in the front to back order: settles the scenery in front of it, fits its map to
// the visible part, and lists its tiles as a group with offset, clip, opacity and ink. Tiles
// missing from the map are rendered at the end of the frame.
void ZVTileCacheRenderSprite(ZVTileCache *p_cache, ZVTileCacheLayerRecord *x_layer)
{
    if (!IsValid(p_cache) || !p_cache->in_frame)
        return;
    const int32_t t = int32_t(p_cache->tile_size);
    uint32_t t_id = ZVTileCacheIsFlushed(p_cache) ? 0 : x_layer->id;
    if (t_id == 0 || t_id > p_cache->sprites.size() || p_cache->sprites[t_id - 1].callback == nullptr)
    {
        // A new sprite takes the first free slot; its origin leaves room to grow and scroll every way.
        size_t t_slot = 0;
        // A slot with a callback is taken, so the search stops at the first free one or at the end
        // of the vector.
        while (t_slot < p_cache->sprites.size() && p_cache->sprites[t_slot].callback != nullptr)
            t_slot++;
        if (t_slot >= kMaxSprites)
        {
            MakeInvalid(p_cache);
            return;
        }
        try
        {
            if (t_slot == p_cache->sprites.size())
                p_cache->sprites.resize(std::max<size_t>(4, p_cache->sprites.size() * 2));
        }
        catch (const std::bad_alloc &)
        {
            MakeInvalid(p_cache);
            return;
        }
        // Puts the sprite's corner at column and row 128, or 64 for tiles of 256 and more. With
        // tiles of 32 the origin is 4096, and the map can grow to the left without negative
        // columns.
        int32_t t_origin = (t >= 256 ? 64 : 128) * t;
        p_cache->sprites[t_slot] = Sprite{x_layer->callback, x_layer->context, t_origin, t_origin, 0, 0, 0, 0, {}};
        t_id = uint32_t(t_slot + 1);
    }
    x_layer->id = t_id;
    Sprite &t_sprite = p_cache->sprites[t_id - 1];
    // The engine's callback context is that frame's: the draw of new tiles at the end uses this one.
    t_sprite.callback = x_layer->callback;
    t_sprite.context = x_layer->context;

    const ZVGIntegerRectangle &R = x_layer->rect;
    ZVGIntegerRectangle V = IntersectRects(IntersectRects(R, x_layer->clip), p_cache->viewport);
    // The sprite keeps its id and its cached tiles while nothing of it is visible.
    if (V.width == 0 || V.height == 0)
        return;
    // The scenery pending in front of the sprite is resolved as it is: the sprite shows through it.
    CellRange t_touched = CellsOf(p_cache, V, false);
    for (int32_t row = t_touched.top; row < t_touched.bottom && IsValid(p_cache); row++)
        for (int32_t column = t_touched.left; column < t_touched.right && IsValid(p_cache); column++)
        {
            size_t t_index = CellIndex(p_cache, uint32_t(column), uint32_t(row));
            // Ends the range in front, so that the scenery in front of the sprite and the scenery
            // behind it become separate tiles with the group between them on the list.
            if (p_cache->coverage[t_index].first != 0)
                Resolve(p_cache, t_index, 127);
        }
    if (!IsValid(p_cache))
        return;

    // Turns the visible part into the sprite's tile coordinates. For R.x 100, V.x 110, width 50,
    // origin 4096 and tiles of 32, the left is 4106 / 32 rounded down to 128 and the right 4156 /
    // 32 rounded up to 130, so columns 128 and 129.
    int32_t t_left = FloorDiv(int64_t(V.x) - R.x + t_sprite.origin_x, t);
    int32_t t_top = FloorDiv(int64_t(V.y) - R.y + t_sprite.origin_y, t);
    int32_t t_right = CeilDiv(int64_t(V.x) + V.width - R.x + t_sprite.origin_x, t);
    int32_t t_bottom = CeilDiv(int64_t(V.y) + V.height - R.y + t_sprite.origin_y, t);
    // This may widen the range and move the origin, so the visible range is worked out again
    // afterwards.
    if (!FitSpriteMap(p_cache, t_sprite, t_left, t_top, t_right, t_bottom))
        return;
    // The map may hold more than the visible range (tiles cached earlier): only the visible part shows.
    int32_t t_vis_left = std::max(t_left, FloorDiv(int64_t(V.x) - R.x + t_sprite.origin_x, t));
    int32_t t_vis_top = std::max(t_top, FloorDiv(int64_t(V.y) - R.y + t_sprite.origin_y, t));
    int32_t t_vis_right = std::min(t_right, CeilDiv(int64_t(V.x) + V.width - R.x + t_sprite.origin_x, t));
    int32_t t_vis_bottom = std::min(t_bottom, CeilDiv(int64_t(V.y) + V.height - R.y + t_sprite.origin_y, t));

    bool t_any = false;
    for (int32_t row = t_vis_top; row < t_vis_bottom && IsValid(p_cache); row++)
        for (int32_t column = t_vis_left; column < t_vis_right && IsValid(p_cache); column++)
        {
            // The tile's square on the viewport; hidden when every cell under it is closed.
            ZVGIntegerRectangle t_square = {R.x + column * t - t_sprite.origin_x, R.y + row * t - t_sprite.origin_y,
                                            uint32_t(t), uint32_t(t)};
            CellRange t_under = CellsOf(p_cache, IntersectRects(t_square, p_cache->viewport), false);
            // Starts as true, so a square without any cell in the viewport counts as hidden; one
            // open cell is enough to show the tile.
            bool t_hidden = true;
            for (int32_t r = t_under.top; r < t_under.bottom && t_hidden; r++)
                for (int32_t c = t_under.left; c < t_under.right && t_hidden; c++)
                {
                    const Coverage &t_cell = p_cache->coverage[CellIndex(p_cache, uint32_t(c), uint32_t(r))];
                    t_hidden = t_cell.first == 0 && t_cell.last == kClosed;
                }
            if (t_hidden)
                continue;
            // The group's opening 0 is written with its first visible tile, so a sprite that is
            // wholly hidden leaves nothing on the list.
            if (!t_any)
                p_cache->display.push_back(0);
            t_any = true;
            uint16_t *t_entry = SpriteMapEntry(t_sprite, column, row);
            uint16_t t_tile_id = t_entry != nullptr ? *t_entry : 0;
            if (t_tile_id != 0)
                Touch(p_cache, t_tile_id);
            else
            {
                t_tile_id = AllocateTile(p_cache);
                if (t_tile_id == 0)
                    return;
                // Taken after AllocateTile, which can move the records.
                Tile &t_tile = p_cache->tiles[t_tile_id];
                // For a sprite's tile this field holds the sprite id, by which RenderNewSprites
                // finds the sprite and TakeOutOfCell its map.
                t_tile.first = uint16_t(t_id);
                t_tile.last = 0;
                t_tile.column = uint8_t(column);
                t_tile.row = uint8_t(row);
                t_tile.state = x_layer->opaque ? 255 : 127;
                t_tile.sprite = true;
                try
                {
                    p_cache->new_sprite.push_back(t_tile_id);
                }
                catch (const std::bad_alloc &)
                {
                    MakeInvalid(p_cache);
                    return;
                }
            }
            if (p_cache->tiles[t_tile_id].state != 0)
                p_cache->display.push_back(t_tile_id);
        }
    if (t_any && IsValid(p_cache))
    {
        // Added to the viewport's corner and a tile's column * size, this gives its place: with
        // R.x 100, a viewport at 0 and an origin of 4096 the offset is -3996, and column 128 lands
        // at 4096 - 3996 = 100.
        int32_t t_dx = R.x - p_cache->viewport.x - t_sprite.origin_x;
        int32_t t_dy = R.y - p_cache->viewport.y - t_sprite.origin_y;
        ZVGIntegerRectangle t_clip = IntersectRects(R, x_layer->clip);
        // Written in the reverse of the order in which RunDisplayList reads it, with 32-bit values
        // split into high and low word. The final 0 is the one that the backward walk meets first.
        uint16_t t_header[kGroupHeader] = {uint16_t(std::min<uint32_t>(x_layer->opacity, 255) * 256 +
                                                    (x_layer->ink & 0xFF)),
                                           uint16_t(t_clip.height >> 16), uint16_t(t_clip.height),
                                           uint16_t(t_clip.width >> 16), uint16_t(t_clip.width),
                                           uint16_t(uint32_t(t_clip.y) >> 16), uint16_t(t_clip.y),
                                           uint16_t(uint32_t(t_clip.x) >> 16), uint16_t(t_clip.x),
                                           uint16_t(uint32_t(t_dy) >> 16), uint16_t(t_dy),
                                           uint16_t(uint32_t(t_dx) >> 16), uint16_t(t_dx), 0};
        p_cache->display.insert(p_cache->display.end(), t_header, t_header + kGroupHeader);
    }
    // An opaque sprite closes the cells it covers completely: nothing behind it there is drawn.
    if (x_layer->opaque && x_layer->opacity == 255)
    {
        // Runs after the group is listed, or the sprite would hide its own tiles. No pending range
        // is lost, since the ranges in these cells were resolved above.
        CellRange t_covered = CellsOf(p_cache, V, true);
        for (int32_t row = t_covered.top; row < t_covered.bottom; row++)
            for (int32_t column = t_covered.left; column < t_covered.right; column++)
                p_cache->coverage[CellIndex(p_cache, uint32_t(column), uint32_t(row))] = Coverage{0, kClosed, 0, 0};
    }
}

void ZVTileCacheUpdateSprite(ZVTileCache *p_cache, uint32_t p_sprite, const ZVGIntegerRectangle &p_rect)
{
    Sprite *t_sprite = SpriteOf(p_cache, p_sprite);
    if (t_sprite == nullptr || p_rect.width == 0 || p_rect.height == 0)
        return;
    const int32_t t = int32_t(p_cache->tile_size);
    // The rectangle is relative to the sprite's corner. The range is cut to the map, so
    // SpriteMapEntry cannot return null in the loop.
    int32_t t_left = std::max(t_sprite->column_start, FloorDiv(int64_t(p_rect.x) + t_sprite->origin_x, t));
    int32_t t_top = std::max(t_sprite->row_start, FloorDiv(int64_t(p_rect.y) + t_sprite->origin_y, t));
    int32_t t_right = std::min(t_sprite->column_end, CeilDiv(int64_t(p_rect.x) + p_rect.width + t_sprite->origin_x, t));
    int32_t t_bottom = std::min(t_sprite->row_end, CeilDiv(int64_t(p_rect.y) + p_rect.height + t_sprite->origin_y, t));
    for (int32_t row = t_top; row < t_bottom; row++)
        for (int32_t column = t_left; column < t_right; column++)
            if (uint16_t t_id = *SpriteMapEntry(*t_sprite, column, row))
                DeferRelease(p_cache, t_id);
}

void ZVTileCacheRemoveSprite(ZVTileCache *p_cache, uint32_t p_sprite)
{
    // The slot stays taken until the next flush: the caller forgets the id.
    Sprite *t_sprite = SpriteOf(p_cache, p_sprite);
    if (t_sprite == nullptr)
        return;
    // Walks a copy, because DeferRelease clears entries in the map itself.
    for (uint16_t t_id : std::vector<uint16_t>(t_sprite->map))
        if (t_id != 0)
            DeferRelease(p_cache, t_id);
}

void ZVTileCacheScrollSprite(ZVTileCache *p_cache, uint32_t p_sprite, int32_t p_dx, int32_t p_dy)
{
    // The cached tiles keep their pixels and are composited further by the amounts.
    if (Sprite *t_sprite = SpriteOf(p_cache, p_sprite))
    {
        // A tile shows at column * size - origin, so a smaller origin moves it by the positive
        // amount: with a p_dx of 10 the origin 4096 becomes 4086, and column 128 at size 32 moves
        // from 0 to 10. The next frame finds the newly shown columns missing and renders them.
        t_sprite->origin_x -= p_dx;
        t_sprite->origin_y -= p_dy;
    }
}

void ZVTileCacheEndFrame(ZVTileCache *p_cache)
{
    // A range still pending here is discarded with the coverage: a cell gets its tile only from an
    // opaque full cover or from a sprite declared behind the range.
    p_cache->coverage.clear();
    if (p_cache->in_frame && IsValid(p_cache))
    {
        const ZVTileCacheCompositor &c = p_cache->compositor;
        if (c.frame_begin != nullptr && !c.frame_begin(c.context))
            MakeInvalid(p_cache);
        // Each step runs only while the cache is valid, as a failed step leaves tiles without
        // pixels.
        if (IsValid(p_cache))
            RenderNewSprites(p_cache);
        if (IsValid(p_cache))
            RenderNewScenery(p_cache);
        if (IsValid(p_cache) && c.frame_end != nullptr && !c.frame_end(c.context))
            MakeInvalid(p_cache);
    }
    p_cache->in_frame = false;
    p_cache->last_layer_count = p_cache->layer_count;
    // Counts 16-bit entries, so group headers and their zeros are included besides the tiles.
    p_cache->statistics.display_entries = uint32_t(p_cache->display.size());
    // From now on the ids written to the layer records in this frame are accepted.
    p_cache->flags &= uint8_t(~kFlagFlushed);
}

bool ZVTileCacheComposite(ZVTileCache *p_cache, ZVTileCacheSurface *p_surface, ZVGRegionRef p_region)
{
    // Renders nothing and leaves the display list as it is, so one frame can be composited
    // repeatedly for different regions. A missing begin or end callback counts as success, but a
    // missing tile or fill callback fails at the first tile that needs it.
    const ZVTileCacheCompositor &c = p_cache->compositor;
    if (c.composite_begin != nullptr && !c.composite_begin(c.context, p_surface, p_region))
        return false;
    if (!RunDisplayList(p_cache))
        return false;
    if (c.composite_end != nullptr)
        c.composite_end(c.context, p_surface);
    return true;
}

bool ZVTileCacheSnapshot(ZVTileCache *p_cache, uint32_t p_origin, uint32_t p_size, ZVGRaster &r_raster)
{
    const ZVTileCacheCompositor &c = p_cache->compositor;
    // The software compositor sets neither of these callbacks, so no snapshot is made with it.
    if (c.snapshot_begin == nullptr || c.snapshot_end == nullptr)
        return false;
    // The width is in the low 16 bits and the height in the high 16: 320 by 200 is passed as 200 *
    // 65536 + 320 = 13107520.
    uint32_t t_width = p_size & 0xFFFF, t_height = p_size >> 16;
    void *t_pixels = std::calloc(size_t(t_width) * t_height, 4);
    if (t_pixels == nullptr)
        return false;
    r_raster = ZVGRaster{ZVGRasterFormat(0), t_width, t_height, t_width * 4, t_pixels};
    bool t_ok = c.snapshot_begin(c.context, p_origin, p_size, r_raster) && RunDisplayList(p_cache) &&
                c.snapshot_end(c.context, p_origin, p_size, r_raster);
    // On success the caller owns the pixels and has to free them; on failure they are freed here
    // and the raster's pointer is cleared.
    if (!t_ok)
    {
        std::free(t_pixels);
        r_raster.pixels = nullptr;
    }
    return t_ok;
}

void ZVTileCacheGetStatistics(ZVTileCache *p_cache, ZVTileCacheStatistics &r_statistics)
{
    // The counts of rendered tiles and drawn layers add up over all frames, while the display
    // entries are those of the last frame ended.
    r_statistics = p_cache->statistics;
}
