// The binary stack-file reader on arbitrary bytes: a read either gives a whole stack or fails with a message
// and leaves nothing behind; a stack it gives has its images decoded and writes again. Leaks and overruns
// are the sanitizers' to find.
//
// With STACK_FUZZ_SEED_DIR set, start-up first writes seed files there: stacks saved at every version, with
// cards, substacks, scripts and property sets, protected ones, and some with records of kinds the reader
// keeps as bytes, and stacks holding a control of every kind (a styled field, images stored as PNG, GIF,
// JPEG and in the engine's own compression, graphics with gradients, ...) with an audio and a video clip.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/controls/button.h"
#include "engine/controls/control_kinds.h"
#include "engine/controls/eps.h"
#include "engine/controls/gradient_fill.h"
#include "engine/controls/graphic.h"
#include "engine/controls/scrollbar.h"
#include "engine/controls/widget.h"
#include "engine/media/audio_clip.h"
#include "engine/media/image.h"
#include "engine/media/image_bitmap.h"
#include "engine/media/image_codecs.h"
#include "engine/media/player.h"
#include "engine/media/video_clip.h"
#include "engine/objects/custom_properties.h"
#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/object_class_seams.h"
#include "engine/stacks/password_stack.h"
#include "engine/stacks/stack_file.h"
#include "engine/stacks/stack_security.h"
#include "engine/text/field.h"
#include "engine/text/paragraph.h"
#include "engine/text/paragraph_range_setters.h"
#include "engine/text/paragraph_setters.h"
#include "foundation/array.h"
#include "foundation/error.h"
#include "foundation/foundation.h"
#include "foundation/memory.h"
#include "foundation/stream.h"
#include "foundation/string.h"
#include "engine/program/program.h"
#include "fuzz/engine/engine_start.h"
#include "engine/runtime/screen.h"

namespace
{
// Gives true only when the writer reports a normal status and the memory stream then hands over
// its bytes. r_bytes is replaced whole, even after a failed write, but keeps its old contents when
// no stream can be made, so callers test the result before they use the bytes.
bool Save(ZVStack *p_stack, uint32_t p_version, std::string &r_bytes)
{
    ZVStreamRef t_stream;
    if (!ZVMemoryOutputStreamCreate(t_stream))
        return false;
    ZVStringRef t_message = nullptr;
    bool t_ok = ZVStackFileWriteBinaryStack(t_stream, p_stack, p_version, t_message) == kZVIOStatusNormal;
    if (t_message != nullptr)
        ZVValueRelease(t_message);
    void *t_bytes = nullptr;
    size_t t_length = 0;
    // Finish stands on the left of && so that it runs after a failed write too; with the operands
    // swapped, a failure would skip it and r_bytes would be filled from a null pointer and a zero
    // length.
    t_ok = ZVMemoryOutputStreamFinish(t_stream, t_bytes, t_length) && t_ok;
    ZVValueRelease(t_stream);
    r_bytes.assign(static_cast<char *>(t_bytes), t_length);
    ZVMemoryDeallocate(t_bytes);
    return t_ok;
}

// Gives the stack read from the bytes, which the caller must delete, or null. r_message may be
// null; it is written only when the loader sets a message, so a caller's string otherwise keeps
// its old value.
ZVStack *Load(const uint8_t *p_bytes, size_t p_size, std::string *r_message)
{
    ZVStreamRef t_stream;
    if (!ZVMemoryInputStreamCreate(p_bytes, p_size, t_stream))
        return nullptr;
    // Both start as null so that the check after the load can tell what the loader set. A normal
    // status without a stack passes that check and comes back as null, just like a failed read.
    ZVStack *t_stack = nullptr;
    ZVStringRef t_message = nullptr;
    ZVIOStatus t_status = ZVStackFileLoadBinaryStack(nullptr, nullptr, t_stream, nullptr, t_stack, t_message);
    ZVValueRelease(t_stream);
    // A stack comes only with success, and a failure always says why.
    if ((t_stack != nullptr && t_status != kZVIOStatusNormal) ||
        (t_status != kZVIOStatusNormal && t_message == nullptr))
        abort();
    if (r_message != nullptr && t_message != nullptr)
        *r_message = ZVStringGetCString(t_message);
    if (t_message != nullptr)
        ZVValueRelease(t_message);
    return t_stack;
}

// Builds a stack with p_cards cards, a script and one custom property set. The caller owns it, and
// either deletes it or hands it to another stack. Place needs a first card, so a stack meant to
// take controls must be made with p_cards of at least 1.
ZVStack *MakeStack(const char *p_name, uint32_t p_cards, const char *p_script)
{
    ZVStack *t_stack = nullptr;
    if (!ZVStackSecurityCreateStack(t_stack))
        abort();
    t_stack->SetNameFromCString(p_name);
    // Card names count from 1: with p_cards at 3 the loop gives "card 1", "card 2" and "card 3".
    for (uint32_t i = 0; i < p_cards; i++)
    {
        ZVCard *t_card = new ZVCard();
        t_card->SetNameFromCString(("card " + std::to_string(i + 1)).c_str());
        t_stack->AppendCard(t_card);
    }
    ZVStringRef t_script = nullptr;
    if (ZVStringCreateWithCString(p_script, t_script))
    {
        t_stack->SetScriptText(t_script);
        ZVValueRelease(t_script);
    }
    // The array gets one entry under a name and one under the number 1, so a saved property set
    // covers both sorts of key. The && chain stops at the first failure, and a half-filled array
    // is never put in the set.
    ZVCustomPropertySet *t_set = nullptr;
    ZVArrayRef t_array = nullptr;
    if (ZVObjectEnsureCustomPropertySet(t_stack, ZVNAME("seedSet"), false, t_set) &&
        ZVArrayCreateMutable(t_array) && ZVArrayStoreValue(t_array, false, ZVNAME("key"), ZVSTR("value")) &&
        ZVArrayStoreValueAtIndex(t_array, 1, kZVTrue))
        ZVCustomPropertySetSetArray(t_set, t_array);
    // The array may exist even though a later step of the chain failed, so its release depends on
    // the pointer and not on the chain's result.
    if (t_array != nullptr)
        ZVValueRelease(t_array);
    return t_stack;
}

// The folder must exist already, since fopen creates none; a file that can't be opened is skipped
// without a word. Binary mode keeps newline bytes in the stack data from being translated on
// platforms that do so.
void WriteSeed(const std::string &p_folder, const std::string &p_name, const std::string &p_bytes)
{
    FILE *t_file = fopen((p_folder + "/" + p_name).c_str(), "wb");
    if (t_file == nullptr)
        return;
    fwrite(p_bytes.data(), 1, p_bytes.size(), t_file);
    fclose(t_file);
}

// Puts a control on the stack's first card.
void Place(ZVStack *p_stack, ZVControl *p_control, const ZVRectangle &p_rect)
{
    // The stack must already have a card. The control ends up in two places, the stack's own
    // control list and the first card's references, and it gets its owner, id and rectangle before
    // it enters either.
    ZVCard *t_card = p_stack->GetCards();
    p_control->SetOwner(t_card);
    p_control->SetId(p_stack->NewObjectId());
    p_control->SetRect(p_rect);
    p_stack->AppendControl(p_control);
    t_card->AddObjectRef(p_control);
}

// A stack whose first card holds one control of every kind, set up so that their records use their
// optional parts: styled runs, encoded and compressed images, gradients, menus, states.
ZVStack *MakeControlsStack()
{
    // Every control goes on the first card, so the second one is saved without any.
    ZVStack *t_stack = MakeStack("Controls", 2, "on openCard\nend openCard\n");
    ZVExecContext t_context(t_stack, nullptr, nullptr);

    ZVButton *t_button = ZVButtonCast(ZVButtonCreate());
    t_button->SetLabel(ZVSTR("Press"));
    t_button->SetMenuText(ZVSTR("one\ntwo\n(three"));
    t_button->SetMenuHistory(2);
    t_button->SetIcon(0, 1001);
    Place(t_stack, t_button, ZVRectangle{10, 10, 80, 24});
    ZVButton *t_menu = ZVButtonCast(ZVButtonCreate());
    t_menu->SetStyle(kZVButtonStyleMenu);
    t_menu->SetMenuText(ZVSTR("a\nb"));
    Place(t_stack, t_menu, ZVRectangle{10, 40, 80, 24});

    ZVField *t_field = ZVFieldCast(ZVFieldCreate());
    Place(t_stack, t_field, ZVRectangle{100, 10, 200, 100});
    // The text is set and its paragraphs are fetched under the same card id; both calls have to
    // name the card that Place used.
    if (t_field->SetPlainText(t_stack->GetCards()->GetId(), ZVSTR("Plain bold italic\nsecond paragraph"), false))
        if (ZVParagraph *t_first = t_field->GetParagraphs(t_stack->GetCards()->GetId()))
        {
            // Ranges count from 0 and leave out their end. In "Plain bold italic", 6 to 10 is
            // "bold", 11 to 17 is "italic" and 0 to 5 is "Plain", so the three runs don't overlap.
            ZVParagraphSetTextStyleOfRange(t_first, t_context, 6, 10, 0x55 | 0x100);
            ZVParagraphSetTextFontOfRange(t_first, t_context, 11, 17, ZVSTR("Courier"));
            ZVParagraphSetTextSizeOfRange(t_first, t_context, 0, 5, 18);
            int32_t t_align = 2, t_indent = 12;
            ZVParagraphSetTextAlignProperty(t_first, &t_align);
            // The newline in the text starts a second paragraph, which takes the indent and the
            // metadata while the first has the alignment, so the two are saved with different
            // optional parts.
            ZVParagraphSetFirstIndentProperty(t_first->NextParagraph(), &t_indent);
            ZVParagraphSetMetadataProperty(t_first->NextParagraph(), ZVSTR("meta"));
        }
    t_field->SetHasScrollbar(true, true);

    // Images: a picture in the engine's own compression, and the same pixels as PNG, GIF and JPEG files.
    ZVImageBitmap *t_bitmap = nullptr;
    if (ZVImageBitmapCreate(6, 4, t_bitmap))
    {
        // The 24 steps cover 6 columns by 4 rows: i = 8 is row 1, column 2. The colour part is at
        // most 2 * 0x7f3f1f = 0xfe7e3e, so it never reaches the top byte. Pixel 5 becomes
        // 0x00fe7e3e, the only one whose top byte is zero.
        for (uint32_t i = 0; i < 24; i++)
            t_bitmap->Row(i / 6)[i % 6] = (i == 5 ? 0x00000000u : 0xFF000000u) | (i % 3) * 0x7f3f1fu;
        // This looks at the finished pixels, so it has to follow the loop, and it comes before the
        // bitmap is stored or exported.
        ZVImageBitmapCheckTransparency(t_bitmap);
        ZVImage *t_own = ZVImageCast(ZVImageCreate());
        Place(t_stack, t_own, ZVRectangle{10, 120, 6, 4});
        t_own->SetFromBitmap(t_bitmap, false);
        t_own->SetHotSpot(1, 2);
        std::vector<uint8_t> t_png, t_gif, t_jpeg;
        ZVImageExportPNG(t_bitmap, nullptr, t_png);
        ZVImageExportGIF(t_bitmap, false, t_gif);
        ZVImageExportJPEG(t_bitmap, nullptr, 80, t_jpeg);
        // The list holds pointers, which spares a copy of each encoded file.
        for (const std::vector<uint8_t> *t_file : {&t_png, &t_gif, &t_jpeg})
        {
            ZVImage *t_image = ZVImageCast(ZVImageCreate());
            Place(t_stack, t_image, ZVRectangle{30, 120, 6, 4});
            t_image->SetRepFromEncoded(t_file->data(), uint32_t(t_file->size()));
        }
        ZVImageBitmapDestroy(t_bitmap);
    }

    ZVGraphic *t_graphic = ZVGraphicCast(ZVGraphicCreate());
    t_graphic->SetStyleBits(kZVGraphicStyleRegular);
    t_graphic->SetPolySides(5);
    Place(t_stack, t_graphic, ZVRectangle{100, 120, 60, 60});
    // Both gradients are made from the graphic's rectangle, which Place has set just before; made
    // any earlier, they would be based on another one. The flag is all that differs between the
    // two calls.
    t_graphic->ReplaceGradient(false, ZVGradientFillCreateDefault(t_graphic->GetRect()));
    t_graphic->ReplaceGradient(true, ZVGradientFillCreateDefault(t_graphic->GetRect()));
    t_graphic->SetLabel(ZVSTR("shape"));
    t_graphic->SetMiterLimit(4.5f);

    ZVScrollbar *t_scrollbar = ZVScrollbarCast(ZVScrollbarCreate());
    Place(t_stack, t_scrollbar, ZVRectangle{180, 120, 16, 100});
    t_scrollbar->SetValues(30, 10, 2, 200);

    ZVPlayer *t_player = ZVPlayerCast(ZVPlayerCreate());
    Place(t_stack, t_player, ZVRectangle{200, 120, 100, 80});
    t_player->SetCallbacks(ZVSTR("100,tick\n200,tock"));
    t_player->SetSelectionTimes(10, 50);
    t_player->SetPlayRate(1.5);

    ZVEPS *t_eps = ZVEPSCast(ZVEPSCreate());
    static const char s_postscript[] = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 40 30\n%%Pages: 1\nshowpage\n";
    // The size leaves out the literal's closing zero byte, which is no part of the PostScript
    // text.
    t_eps->SetPostScript(s_postscript, uint32_t(sizeof(s_postscript) - 1));
    Place(t_stack, t_eps, ZVRectangle{10, 200, 40, 30});

    Place(t_stack, ZVMagnifierCreate(), ZVRectangle{60, 200, 50, 50});
    Place(t_stack, ZVColorPaletteCreate(), ZVRectangle{120, 200, 50, 50});

    ZVWidget *t_widget = ZVWidgetCast(ZVWidgetCreate());
    Place(t_stack, t_widget, ZVRectangle{180, 200, 50, 50});
    // The widget is bound only if its state array was filled. The local reference is released
    // either way, as creation can succeed where the store fails.
    ZVArrayRef t_state = nullptr;
    if (ZVArrayCreateMutable(t_state) && ZVArrayStoreValue(t_state, false, ZVNAME("hands"), ZVSTR("two")))
        t_widget->Bind(ZVSTR("com.example.clock"), t_state);
    if (t_state != nullptr)
        ZVValueRelease(t_state);

    // Clips are appended to the stack itself and not to a card, so they don't go through Place.
    ZVAudioClip *t_audio = new ZVAudioClip();
    t_audio->SetNameFromCString("Ding");
    t_audio->SetSound(reinterpret_cast<const uint8_t *>("\x01\x02\x03\x04"), 4, 1, 1, 1, 8000);
    t_stack->AppendAudioClip(t_audio);
    ZVVideoClip *t_video = new ZVVideoClip();
    t_video->SetNameFromCString("Movie");
    t_video->SetData(reinterpret_cast<const uint8_t *>("MOOV"), 4);
    t_stack->AppendVideoClip(t_video);
    return t_stack;
}

// Writes every seed from two stacks, reusing t_bytes because a successful Save replaces it whole.
// A version that can't be saved just yields no file. The order matters for the first stack: its
// password is changed between the groups of seeds.
void WriteSeeds(const std::string &p_folder)
{
    ZVStack *t_family = MakeStack("Family", 3, "on mouseUp\n  beep\nend mouseUp\n");
    // The substack is handed over here; only t_family is deleted at the end.
    t_family->AppendSubstack(MakeStack("Sub", 2, "on subHandler\nend subHandler\n"));
    std::string t_bytes;
    for (uint32_t t_version : {2400u, 2700u, 5500u, 7000u, 8000u, 8100u})
        if (Save(t_family, t_version, t_bytes))
            WriteSeed(p_folder, "family-" + std::to_string(t_version), t_bytes);

    ZVExecContext t_context(t_family, nullptr, nullptr);
    // The cast is unchecked and relies on MakeStack getting its stacks from
    // ZVStackSecurityCreateStack.
    static_cast<ZVPasswordStack *>(t_family)->SetPassword(t_context, ZVSTR("seed"));
    for (uint32_t t_version : {2700u, 8100u})
        if (Save(t_family, t_version, t_bytes))
            WriteSeed(p_folder, "protected-" + std::to_string(t_version), t_bytes);
    // This has to come before the patched seeds: they edit the saved bytes directly, and one of
    // them searches those bytes for the substack's name.
    static_cast<ZVPasswordStack *>(t_family)->SetPassword(t_context, kZVEmptyString);

    // The test for empty bytes guards size() - 1, which would wrap round to a huge position. The
    // inserted record is given its length, 11, because it contains zero bytes, and its literal is
    // split before "b1" so that the hex escape doesn't swallow those characters.
    if (Save(t_family, 7000, t_bytes) && !t_bytes.empty())
    {
        // A button record this build keeps as bytes, before the end byte.
        t_bytes.insert(t_bytes.size() - 1, std::string("\x08\x00\x00\x03\xf2\x00\x02" "b1\xde\xad", 11));
        WriteSeed(p_folder, "kept-record-7000", t_bytes);
    }
    if (Save(t_family, 7000, t_bytes) && !t_bytes.empty())
    {
        // Records kept alone, their ends found from their layouts: a magnifier and an audio clip with a
        // property set, between the main stack's children and its substack.
        std::string t_object("\x00\x00\x03\xf4\x00\x00\x00\x00\x40\x00\x00\x00\x00\x00\x00\x00"
                             "\x00\x0a\x00\x14\x00\x1e\x00\x28\x5a",
                             25);
        // One byte and the 25 shared bytes make the first record; one byte, the same 25 and 32
        // more make the second, 84 bytes in all. The explicit lengths must be kept in step with
        // the literals, since zero bytes inside them would otherwise end the strings early.
        std::string t_records = "\x10" + t_object + "\x14" + t_object +
                                std::string("\x00\x00\x00\x03" "abc\x00\x01\x00\x01\x00\x08\x1f\x40\x00\x50"
                                            "\x18\x00\x00\x0d\x00\x00\x00\x01\x00\x01k\x08\x00\x01v",
                                            32);
        // The name is searched for together with the two bytes before it, 0 and 3, the length of
        // "Sub", so that the same letters in other text are less likely to match.
        size_t t_sub = t_bytes.find(std::string("\x00\x03Sub", 5));
        if (t_sub != std::string::npos && t_sub >= 5)
        {
            // The records go in five bytes ahead of the match, before the substack's record and
            // not inside it: a match at 200 inserts at 195. The test above keeps this subtraction
            // from going below zero.
            t_bytes.insert(t_sub - 5, t_records);
            WriteSeed(p_folder, "kept-alone-7000", t_bytes);
        }
    }
    delete t_family;

    ZVStack *t_controls = MakeControlsStack();
    for (uint32_t t_version : {2400u, 2700u, 5500u, 7000u, 8000u, 8100u})
        if (Save(t_controls, t_version, t_bytes))
            WriteSeed(p_folder, "controls-" + std::to_string(t_version), t_bytes);
    delete t_controls;
}

// The pixels of the card's images are decoded only when drawn: their first frames are asked for here, so
// that the stored PNG, GIF, JPEG and run-length data are read too.
void DecodeImages(ZVStack *p_stack)
{
    // Only this stack's own control list is walked, not those of its substacks. The list can be
    // circular, so the walk ends on coming back to the head as well as on null, and the limit of
    // 64 controls, images or not, bounds the time spent on one input.
    ZVObject *t_head = p_stack->GetControls();
    ZVObject *t_control = t_head;
    for (uint32_t i = 0; t_control != nullptr && i < 64; i++)
    {
        // The cast gives null for a control of another kind, which makes it the filter for images.
        if (ZVImage *t_image = ZVImageCast(t_control))
            if (ZVImageRep *t_rep = t_image->GetRep())
            {
                ZVImageBitmap *t_bitmap = nullptr;
                // A frame is unlocked only if its lock succeeded; a failed decode is an ordinary
                // outcome for damaged image data.
                if (t_rep->LockBitmapFrame(0, 1.0f, t_bitmap))
                    t_rep->UnlockBitmapFrame(0, t_bitmap);
            }
        t_control = static_cast<ZVObject *>(t_control->Next());
        if (t_control == t_head)
            break;
    }
}
} // namespace

// libFuzzer calls this once before the first input. Stack security is set up ahead of the seeds
// because MakeStack creates its stacks through it.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    ZVFuzzStartEngine();
    ZVStackSecurityInitialize();
    if (const char *t_folder = getenv("STACK_FUZZ_SEED_DIR"))
        WriteSeeds(t_folder);
    return 0;
}

// Any size is passed on, zero included. Returning 0 lets libFuzzer keep the input in its corpus.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size)
{
    ZVStack *t_stack = Load(p_data, p_size, nullptr);
    if (t_stack != nullptr)
    {
        DecodeImages(t_stack);
        std::string t_bytes;
        // The result is ignored, as a refused write is allowed here; the call is made to run the
        // writer over whatever the reader built.
        Save(t_stack, 8100, t_bytes);
        delete t_stack;
    }
    // Clears the error left by a failed read or write, then empties the deleted-object pool. The
    // drain follows the delete above, so that objects from this input don't pile up into the next.
    ZVErrorReset();
    ZVDeletedObjectsDrain();
    return 0;
}
