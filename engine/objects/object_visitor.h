// Walks over the object tree, one operation per object class.
//
// The defaults forward towards the most general operation, so that a visitor overriding only OnObject sees
// every object, and one overriding only OnControl sees every control and no stack or card. Each operation
// answers whether the walk goes on. Objects arrive as ZVObject: the class is known from the operation.
#pragma once

class ZVObject;
class ZVParagraph;
class ZVBlock;

// Depth first visits an object before its children; depth last visits the children first.
enum ZVVisitStyle
{
    kZVVisitStyleDepthFirst = 0,
    kZVVisitStyleDepthLast = 1,
};

class ZVObjectVisitor
{
  public:
    ZVObjectVisitor() = default;
    virtual ~ZVObjectVisitor() = default;

    virtual bool OnObject(ZVObject *p_object);
    virtual bool OnControl(ZVObject *p_control);
    virtual bool OnStack(ZVObject *p_stack);
    virtual bool OnAudioClip(ZVObject *p_clip);
    virtual bool OnVideoClip(ZVObject *p_clip);
    virtual bool OnCard(ZVObject *p_card);
    virtual bool OnGroup(ZVObject *p_group);
    virtual bool OnField(ZVObject *p_field);
    virtual bool OnButton(ZVObject *p_button);
    virtual bool OnImage(ZVObject *p_image);
    virtual bool OnScrollbar(ZVObject *p_scrollbar);
    virtual bool OnPlayer(ZVObject *p_player);
    virtual bool OnGraphic(ZVObject *p_graphic);
    virtual bool OnEPS(ZVObject *p_eps);
    virtual bool OnParagraph(ZVParagraph *p_paragraph);
    virtual bool OnBlock(ZVBlock *p_block);
    virtual bool OnStyledText(ZVObject *p_styled_text);
    virtual bool OnWidget(ZVObject *p_widget);

    // Whether the visitor's OnParagraph handles the paragraph's runs itself, so that they are not handed to
    // OnBlock one by one: a walk over every run of a stack's text (the font table a save builds first) then
    // makes no call per run.
    bool TakesParagraphRuns() const { return m_takes_paragraph_runs; }
    // Whether the visitor takes each ring of paragraphs of a field's text whole, in OnParagraphRing, so that
    // the walk does not step through the paragraphs itself: the font table a save builds hands the rings to
    // other threads.
    bool TakesParagraphRings() const { return m_takes_paragraph_rings; }
    virtual bool OnParagraphRing(ZVParagraph *p_first);

  protected:
    bool m_takes_paragraph_runs = false;
    bool m_takes_paragraph_rings = false;
};

inline bool ZVObjectVisitor::OnObject(ZVObject *) { return true; }
inline bool ZVObjectVisitor::OnControl(ZVObject *p_control) { return OnObject(p_control); }
inline bool ZVObjectVisitor::OnStack(ZVObject *p_stack) { return OnObject(p_stack); }
inline bool ZVObjectVisitor::OnAudioClip(ZVObject *p_clip) { return OnObject(p_clip); }
inline bool ZVObjectVisitor::OnVideoClip(ZVObject *p_clip) { return OnObject(p_clip); }
inline bool ZVObjectVisitor::OnCard(ZVObject *p_card) { return OnObject(p_card); }
inline bool ZVObjectVisitor::OnGroup(ZVObject *p_group) { return OnControl(p_group); }
inline bool ZVObjectVisitor::OnField(ZVObject *p_field) { return OnControl(p_field); }
inline bool ZVObjectVisitor::OnButton(ZVObject *p_button) { return OnControl(p_button); }
inline bool ZVObjectVisitor::OnImage(ZVObject *p_image) { return OnControl(p_image); }
inline bool ZVObjectVisitor::OnScrollbar(ZVObject *p_scrollbar) { return OnControl(p_scrollbar); }
inline bool ZVObjectVisitor::OnPlayer(ZVObject *p_player) { return OnControl(p_player); }
inline bool ZVObjectVisitor::OnGraphic(ZVObject *p_graphic) { return OnControl(p_graphic); }
inline bool ZVObjectVisitor::OnEPS(ZVObject *p_eps) { return OnControl(p_eps); }
inline bool ZVObjectVisitor::OnParagraph(ZVParagraph *) { return true; }
inline bool ZVObjectVisitor::OnBlock(ZVBlock *) { return true; }
// Only a visitor that takes rings whole is handed them.
inline bool ZVObjectVisitor::OnParagraphRing(ZVParagraph *) { return true; }
inline bool ZVObjectVisitor::OnStyledText(ZVObject *p_styled_text) { return OnObject(p_styled_text); }
inline bool ZVObjectVisitor::OnWidget(ZVObject *p_widget) { return OnControl(p_widget); }
