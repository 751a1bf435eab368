// The intrusive ring node from which every script object and many small engine records derive.
//
// A list is a head pointer kept by its owner (null when empty) and a circular, doubly-linked ring of nodes;
// the head is the first element and the head's prev the last. A node does not know which list it is in, so
// nothing here updates a head pointer that the operation was not given. Every operation is a handful of
// pointer stores: nothing allocates, nothing searches.
//
// The splicing operations move whole rings: a node that lies in one list must be removed from it first
// (RemoveFrom leaves it self-linked), or its former neighbours come along.
#pragma once

class ZVObject;

class ZVListNode
{
  public:
    ZVListNode() : m_next(this), m_prev(this) {}
    // A copy is a new, unlinked node: links belong to the list, never to the value.
    ZVListNode(const ZVListNode &) : m_next(this), m_prev(this) {}
    ZVListNode &operator=(const ZVListNode &) = delete;

    // Unlinks from the neighbours; no head pointer is touched, so an owner whose head names the node
    // removes it first.
    virtual ~ZVListNode()
    {
        m_next->m_prev = m_prev;
        m_prev->m_next = m_next;
    }

    // Called when the given object goes away; a class that holds a reference to another object drops it.
    virtual void ForgetReference(ZVObject *p_object);

    ZVListNode *Next() const { return m_next; }
    ZVListNode *Prev() const { return m_prev; }
    bool IsAlone() const { return m_next == this; }

    // Makes the node the head, unlinking it from wherever it was; the head already naming it changes nothing.
    void MoveToFront(ZVListNode *&x_head)
    {
        if (x_head == this)
            return;
        Unlink();
        if (x_head != nullptr)
            x_head->Splice(this);
        x_head = this;
    }

    // Splices the node's ring in before the head and makes the node the head.
    void InsertAtFront(ZVListNode *&x_head)
    {
        if (x_head != nullptr)
            x_head->Splice(this);
        x_head = this;
    }

    // Splices the node's ring in at the tail; an empty list takes the node as its head, links untouched.
    void AppendTo(ZVListNode *&x_head)
    {
        if (x_head == nullptr)
            x_head = this;
        else
            x_head->Splice(this);
    }

    // p_node's ring goes in right after this node: this, p_node, ..., p_node's old prev, this's old next.
    void InsertAfter(ZVListNode *p_node)
    {
        p_node->m_prev->m_next = m_next;
        m_next->m_prev = p_node->m_prev;
        p_node->m_prev = this;
        m_next = p_node;
    }

    // p_node's ring goes in right before this node. When both lie in one ring the same step splits it:
    // (this .. p_node's prev) and (p_node .. this's prev).
    void InsertBefore(ZVListNode *p_node) { Splice(p_node); }

    // Moves the head on when it names the node (to null when the node was alone), then leaves the node
    // self-linked.
    ZVListNode *RemoveFrom(ZVListNode *&x_head)
    {
        if (x_head == this)
            x_head = m_next == this ? nullptr : m_next;
        Unlink();
        return this;
    }

    // Typed heads: a list of T keeps a T * head; every node of it is a T.
    template <typename T> void MoveToFront(T *&x_head) { Typed(x_head, &ZVListNode::MoveToFront); }
    template <typename T> void InsertAtFront(T *&x_head) { Typed(x_head, &ZVListNode::InsertAtFront); }
    template <typename T> void AppendTo(T *&x_head) { Typed(x_head, &ZVListNode::AppendTo); }
    template <typename T> ZVListNode *RemoveFrom(T *&x_head)
    {
        ZVListNode *t_head = x_head;
        RemoveFrom(t_head);
        x_head = static_cast<T *>(t_head);
        return this;
    }

  private:
    // The four-pointer step: joins two rings, or splits one ring in two.
    void Splice(ZVListNode *b)
    {
        ZVListNode *a = this;
        a->m_prev->m_next = b;
        b->m_prev->m_next = a;
        ZVListNode *t_prev = a->m_prev;
        a->m_prev = b->m_prev;
        b->m_prev = t_prev;
    }

    void Unlink()
    {
        m_next->m_prev = m_prev;
        m_prev->m_next = m_next;
        m_next = this;
        m_prev = this;
    }

    template <typename T> void Typed(T *&x_head, void (ZVListNode::*p_operation)(ZVListNode *&))
    {
        ZVListNode *t_head = x_head;
        (this->*p_operation)(t_head);
        x_head = static_cast<T *>(t_head);
    }

    ZVListNode *m_next;
    ZVListNode *m_prev;
};

inline void ZVListNode::ForgetReference(ZVObject *) {}
