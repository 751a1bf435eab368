// Weak references to script objects.
//
// Every object owns one shared cell {count, object} from its construction; the object itself holds one of
// the counts. A ZVObjectHandle is a slot holding a cell (or nothing); code that keeps an object across a
// call that may run scripts or wait keeps a handle, never a raw pointer, and asks it for the object each
// time. Deleting an object by script detaches it at once (the cell's object becomes null), although the
// object itself lives on in a deletion pool until the pool is drained; so a handle answers null from the
// moment of deletion. The cell outlives the object while any slot still holds it.
#pragma once

#include <cstdint>
#include <utility>

class ZVObject;

class ZVObjectHandle
{
  public:
    // The shared cell. Freed when its count reaches 0.
    struct Cell
    {
        int32_t count;
        ZVObject *object;
    };

    // Cell operations. A new cell has count 1 (its object's own reference); null when memory runs out.
    static Cell *Create(ZVObject *p_object);
    static Cell *Retain(Cell *p_cell);
    static void Release(Cell *p_cell);
    static ZVObject *Get(const Cell *p_cell) { return p_cell != nullptr ? p_cell->object : nullptr; }
    static bool IsValid(const Cell *p_cell) { return p_cell != nullptr && p_cell->object != nullptr; }
    // Detaches the object: the cell answers null from now on, and the object's own count is dropped. A cell
    // already detached is left alone, so the own count is dropped once only.
    static void Clear(Cell *p_cell);

    // The slot.
    ZVObjectHandle() = default;
    ZVObjectHandle(ZVObject *p_object) { Set(p_object); }
    ZVObjectHandle(const ZVObjectHandle &p_other) : m_cell(Retain(p_other.m_cell)) {}
    ZVObjectHandle(ZVObjectHandle &&p_other) noexcept : m_cell(std::exchange(p_other.m_cell, nullptr)) {}
    // Takes over a reference the caller already owns.
    static ZVObjectHandle Adopt(Cell *p_cell)
    {
        ZVObjectHandle t_handle;
        t_handle.m_cell = p_cell;
        return t_handle;
    }
    ~ZVObjectHandle() { Release(m_cell); }

    ZVObjectHandle &operator=(const ZVObjectHandle &p_other)
    {
        Assign(p_other);
        return *this;
    }
    ZVObjectHandle &operator=(ZVObjectHandle &&p_other) noexcept
    {
        if (this != &p_other)
        {
            Release(m_cell);
            m_cell = std::exchange(p_other.m_cell, nullptr);
        }
        return *this;
    }
    ZVObjectHandle &operator=(ZVObject *p_object)
    {
        Set(p_object);
        return *this;
    }

    // Takes the object's own cell (a detached object has none, which empties the slot); null empties it.
    void Set(ZVObject *p_object);
    // The same with the object's cell at hand, made where it is called: each of the ten thousand cards of a
    // load takes its stack as owner.
    void SetCell(Cell *p_cell)
    {
        if (p_cell == m_cell)
            return;
        if (p_cell != nullptr)
            p_cell->count += 1;
        Cell *t_old = m_cell;
        m_cell = p_cell;
        if (t_old != nullptr)
            Release(t_old);
    }
    void Assign(const ZVObjectHandle &p_other)
    {
        if (m_cell == p_other.m_cell)
            return;
        Cell *t_old = m_cell;
        m_cell = Retain(p_other.m_cell);
        Release(t_old);
    }
    // Empties the slot, releasing its cell.
    void Release()
    {
        Release(m_cell);
        m_cell = nullptr;
    }

    ZVObject *Get() const { return Get(m_cell); }
    // The object as its own class; the caller knows the class from the object's type number.
    template <typename T> T *GetAs() const { return static_cast<T *>(Get()); }
    bool IsValid() const { return IsValid(m_cell); }
    explicit operator bool() const { return IsValid(); }
    Cell *GetCell() const { return m_cell; }
    // Whether the slot holds a cell at all (a detached one included).
    bool IsBound() const { return m_cell != nullptr; }

    // Same cell: same object, and still so after a deletion.
    bool operator==(const ZVObjectHandle &p_other) const { return m_cell == p_other.m_cell; }
    // Whether the slot names the object; false for null and for a detached object.
    bool operator==(const ZVObject *p_object) const { return p_object != nullptr && Get() == p_object; }

    void Swap(ZVObjectHandle &x_other) { std::swap(m_cell, x_other.m_cell); }

  private:
    Cell *m_cell = nullptr;
};

// An object and the card it is seen on.
struct ZVObjectPart
{
    ZVObject *object;
    ZVObject *part;
};

// A handle paired with the card the object is seen on (the engine's target is one). The part is a plain
// pointer: it is only handed out while the object still exists.
class ZVObjectPartHandle
{
  public:
    ZVObjectPartHandle() = default;
    ZVObjectPartHandle(ZVObject *p_object, ZVObject *p_part) : m_object(p_object), m_part(p_part) {}
    explicit ZVObjectPartHandle(const ZVObjectPart &p_pair) : m_object(p_pair.object), m_part(p_pair.part) {}
    ZVObjectPartHandle(const ZVObjectPartHandle &) = default;
    ZVObjectPartHandle &operator=(const ZVObjectPartHandle &) = default;
    ZVObjectPartHandle(ZVObjectPartHandle &&p_other) noexcept
        : m_object(std::move(p_other.m_object)), m_part(p_other.m_part)
    {
    }
    // Takes the other's cell and leaves its slot empty; the part is copied.
    ZVObjectPartHandle &operator=(ZVObjectPartHandle &&p_other) noexcept
    {
        m_object = std::move(p_other.m_object);
        m_part = p_other.m_part;
        return *this;
    }
    ZVObjectPartHandle &operator=(const ZVObjectPart &p_pair)
    {
        m_object.Set(p_pair.object);
        m_part = p_pair.part;
        return *this;
    }

    void Clear()
    {
        m_object.Release();
        m_part = nullptr;
    }
    // {object, part}, or {null, null} once the object is gone.
    ZVObjectPart Get() const
    {
        ZVObject *t_object = m_object.Get();
        if (t_object == nullptr)
            return ZVObjectPart{nullptr, nullptr};
        return ZVObjectPart{t_object, m_part};
    }
    ZVObject *GetObject() const { return m_object.Get(); }
    const ZVObjectHandle &GetHandle() const { return m_object; }
    bool IsValid() const { return m_object.IsValid(); }
    void Swap(ZVObjectPartHandle &x_other)
    {
        m_object.Swap(x_other.m_object);
        std::swap(m_part, x_other.m_part);
    }

  private:
    ZVObjectHandle m_object;
    ZVObject *m_part = nullptr;
};
