// The identity every object class answers through ZV_OBJECT_KIND: its type number and string, its property
// table and the visitor operation it calls, for each class in one table.
#include "engine/objects/object_kind.h"

#include <string>

#include "engine/controls/button.h"
#include "engine/controls/color_palette.h"
#include "engine/controls/eps.h"
#include "engine/controls/graphic.h"
#include "engine/controls/group.h"
#include "engine/controls/magnifier.h"
#include "engine/controls/scrollbar.h"
#include "engine/controls/widget.h"
#include "engine/media/audio_clip.h"
#include "engine/media/image.h"
#include "engine/media/player.h"
#include "engine/media/video_clip.h"
#include "engine/stacks/dispatcher.h"
#include "engine/text/field.h"
#include "tests/engine/stacks/stack_fixture.h"

namespace
{
// Names the one operation each visit reached, and the object it was given.
class RecordingVisitor : public ZVObjectVisitor
{
  public:
    // Names are joined with commas, so a visit that reached two operations would read like
    // "button,control" and fail the comparison with a single name.
    std::string operation;
    ZVObject *object = nullptr;

    // Each operation records its own name and does not pass the visit on to a more general one, so
    // the text shows exactly what VisitSelf called.
    bool OnObject(ZVObject *p) override { return Record("object", p); }
    bool OnControl(ZVObject *p) override { return Record("control", p); }
    bool OnStack(ZVObject *p) override { return Record("stack", p); }
    bool OnAudioClip(ZVObject *p) override { return Record("audioClip", p); }
    bool OnVideoClip(ZVObject *p) override { return Record("videoClip", p); }
    bool OnCard(ZVObject *p) override { return Record("card", p); }
    bool OnGroup(ZVObject *p) override { return Record("group", p); }
    bool OnField(ZVObject *p) override { return Record("field", p); }
    bool OnButton(ZVObject *p) override { return Record("button", p); }
    bool OnImage(ZVObject *p) override { return Record("image", p); }
    bool OnScrollbar(ZVObject *p) override { return Record("scrollbar", p); }
    bool OnPlayer(ZVObject *p) override { return Record("player", p); }
    bool OnGraphic(ZVObject *p) override { return Record("graphic", p); }
    bool OnEPS(ZVObject *p) override { return Record("EPS", p); }
    bool OnWidget(ZVObject *p) override { return Record("widget", p); }

  private:
    bool Record(const char *p_operation, ZVObject *p_object)
    {
        // The first name goes in without a comma, and later ones get one in front.
        operation += operation.empty() ? p_operation : std::string(",") + p_operation;
        object = p_object;
        // The tests expect VisitSelf to hand this result back to its caller.
        return true;
    }
};

// One expected identity. The object is made through a function pointer, so it comes into being
// inside the loop, after the fixture is set up, and one object is gone before the next is made.
struct KindCase
{
    ZVObject *(*make)();
    // Written as a plain number in the rows, so that a changed enum value fails the test instead
    // of passing along with it.
    uint32_t type;
    const char *type_string;
    const ZVPropertyTable *table;
    const char *operation;
};

// Gives each class a plain function of the same signature, which a table row can hold. T needs a
// default constructor and must derive from ZVObject.
template <typename T> ZVObject *Make()
{
    return new T();
}

using ObjectKindTest = StackTest;

TEST_F(ObjectKindTest, EachClassAnswersItsTypeTableAndVisitorOperation)
{
    // The type string and the operation are separate answers. The colour palette calls itself
    // "colorPalette" but is visited as a control, and the dispatcher has no chunk type and is
    // visited as a plain object.
    const KindCase kCases[] = {
        {Make<ZVStack>, 41, "stack", &kZVStackPropertyTable, "stack"},
        {Make<ZVAudioClip>, 43, "audioclip", &kZVAudioClipPropertyTable, "audioClip"},
        {Make<ZVVideoClip>, 44, "videoclip", &kZVVideoClipPropertyTable, "videoClip"},
        {Make<ZVCard>, 46, "card", &kZVCardPropertyTable, "card"},
        {Make<ZVGroup>, 48, "group", &kZVGroupPropertyTable, "group"},
        {Make<ZVButton>, 50, "button", &kZVButtonPropertyTable, "button"},
        {Make<ZVScrollbar>, 52, "scrollbar", &kZVScrollbarPropertyTable, "scrollbar"},
        {Make<ZVPlayer>, 53, "player", &kZVPlayerPropertyTable, "player"},
        {Make<ZVImage>, 54, "image", &kZVImagePropertyTable, "image"},
        {Make<ZVGraphic>, 55, "graphic", &kZVGraphicPropertyTable, "graphic"},
        {Make<ZVEPS>, 56, "EPS", &kZVEPSPropertyTable, "EPS"},
        {Make<ZVMagnifier>, 57, "control", &kZVMagnifierPropertyTable, "control"},
        {Make<ZVColorPalette>, 58, "colorPalette", &kZVColorPalettePropertyTable, "control"},
        {Make<ZVWidget>, 59, "widget", &kZVWidgetPropertyTable, "widget"},
        {Make<ZVField>, 60, "field", &kZVFieldPropertyTable, "field"},
        {Make<ZVDispatcher>, uint32_t(kZVChunkTypeNone), "dispatcher", &kZVDispatcherPropertyTable, "object"},
    };
    for (const KindCase &t_case : kCases)
    {
        SCOPED_TRACE(t_case.type_string);
        ZVObject *t_object = t_case.make();
        EXPECT_EQ(uint32_t(t_object->GetType()), t_case.type);
        EXPECT_STREQ(t_object->GetTypeString(), t_case.type_string);
        // Tables are compared by address: the class has to answer its own table, not one with
        // equal contents.
        EXPECT_EQ(t_object->GetPropertyTable(), t_case.table);
        RecordingVisitor t_visitor;
        EXPECT_TRUE(t_object->VisitSelf(&t_visitor));
        EXPECT_EQ(t_visitor.operation, t_case.operation);
        EXPECT_EQ(t_visitor.object, t_object);
        // Deleting through the base pointer relies on a virtual destructor. The checks above do
        // not stop the test on failure, so this line is reached for each row.
        delete t_object;
    }
}

// A class below one that takes its identity from ZV_OBJECT_KIND can still answer its own.
TEST_F(ObjectKindTest, AClassBelowCanStillOverrideTheIdentity)
{
    class ShapedButton : public ZVButton
    {
      public:
        const char *GetTypeString() const override { return "shaped"; }
        // Passes the visit to OnObject, where a plain button would reach OnButton.
        bool VisitSelf(ZVObjectVisitor *p_visitor) override { return p_visitor->OnObject(this); }
    };
    ShapedButton t_button;
    RecordingVisitor t_visitor;
    // The type is not overridden here, so it still comes from the button class.
    EXPECT_EQ(t_button.GetType(), kZVChunkTypeButton);
    EXPECT_STREQ(t_button.GetTypeString(), "shaped");
    EXPECT_TRUE(t_button.VisitSelf(&t_visitor));
    EXPECT_EQ(t_visitor.operation, "object");
}
} // namespace
