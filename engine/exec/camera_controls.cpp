// The camera control handlers: seven built-in commands ("cameraControlCreate" and its kin) that reach the
// engine as an engine hook answers a handler, each driving a named camera control that owns a platform
// camera (engine/media/platform_camera.h) made by the media seam. Controls are kept newest first. Unknown
// controls, properties and actions are ignored; a failing camera operation gives the error status.
#include "engine/exec/camera_controls.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/media/camera_previews.h"
#include "engine/media/media_services.h"
#include "engine/media/platform_camera.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/geometry.h"
#include "engine/script/exec_context.h"
#include "engine/script/parameter.h"
#include "engine/script/variable.h"
#include "engine/stacks/stack.h"
#include "foundation/data.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_format.h"

namespace
{
// The tool number that IsBrowsing looks for; a control created while the default stack has this
// tool gets a live preview.
constexpr uint32_t kToolBrowse = 1;

// One node of the singly linked list of controls. The node owns its camera but has no destructor
// to say so, so code that drops a node must also detach and delete the camera, as Delete and
// ZVCameraControlsDeleteAll do.
struct CameraControl
{
    CameraControl *next;
    ZVPlatformCamera *camera;
    std::string name;
};

// Head of the list, null when there are no controls. Create pushes new nodes here, and each lookup
// and listing starts from it.
CameraControl *s_controls = nullptr;

// The value kinds of the property table; enumerations and sets by their tags.
enum ValueKind
{
    kBool,
    kUInt,
    kReal,
    kRect,
    kString,
    kDeviceEnum,
    kFlashEnum,
    kFocusEnum,
    kExposureEnum,
    kFeatureSet,
};

// Ties a script's property name to the camera's property id. The kind picks the text conversion
// and, with it, both the type tag and the C++ type of the variable whose address goes to the
// camera, so a row's kind must fit what the camera expects for that id.
struct PropertyRow
{
    const char *name;
    uint32_t id;
    ValueKind kind;
};

// Names are matched without regard to case, so the mixed-case rows work like the others. The white
// balance rows borrow the exposure kind for its tags "locked", "auto" and "continuous". Singular
// and plural rows share a kind because both travel as a bit set.
const PropertyRow kProperties[] = {
    {"rectangle", kZVCameraPropertyRect, kRect},
    {"rect", kZVCameraPropertyRect, kRect},
    {"visible", kZVCameraPropertyVisible, kBool},
    {"device", kZVCameraPropertyDevice, kDeviceEnum},
    {"devices", kZVCameraPropertyDevices, kDeviceEnum},
    {"features", kZVCameraPropertyFeatures, kFeatureSet},
    {"flashmode", kZVCameraPropertyFlashMode, kFlashEnum},
    {"flashmodes", kZVCameraPropertyFlashModes, kFlashEnum},
    {"isflashactive", kZVCameraPropertyIsFlashActive, kBool},
    {"isflashavailable", kZVCameraPropertyIsFlashAvailable, kBool},
    {"videodevices", kZVCameraPropertyVideoDevices, kString},
    {"audiodevices", kZVCameraPropertyAudioDevices, kString},
    {"muxeddevices", kZVCameraPropertyMuxedDevices, kString},
    {"videodevice", kZVCameraPropertyVideoDevice, kString},
    {"audiodevice", kZVCameraPropertyAudioDevice, kString},
    {"focusmode", kZVCameraPropertyFocusMode, kFocusEnum},
    {"focusmodes", kZVCameraPropertyFocusModes, kFocusEnum},
    {"exposuremode", kZVCameraPropertyExposureMode, kExposureEnum},
    {"exposuremodes", kZVCameraPropertyExposureModes, kExposureEnum},
    {"whitebalancemode", kZVCameraPropertyWhiteBalanceMode, kExposureEnum},
    {"whitebalancemodes", kZVCameraPropertyWhiteBalanceModes, kExposureEnum},
    {"qualityPresets", kZVCameraPropertyQualityPresets, kString},
    {"qualityPreset", kZVCameraPropertyQualityPreset, kString},
    {"minimumFrameRate", kZVCameraPropertyMinimumFrameRate, kUInt},
    {"maximumFrameRate", kZVCameraPropertyMaximumFrameRate, kUInt},
    {"maximumZoomFactor", kZVCameraPropertyMaximumZoomFactor, kReal},
    {"zoomFactor", kZVCameraPropertyZoomFactor, kReal},
};

// The tags of each enumeration, by value.
const char *const kDeviceTags[] = {"default", "front", "back"};
const char *const kFlashTags[] = {"off", "on", "auto"};
// A tag's position is its bit number: "autoSmooth" at index 2 stands for 4, "macro" at index 3 for
// 8. Reordering a list or inserting in its middle changes the numbers exchanged with the camera.
const char *const kFocusTags[] = {"locked", "auto", "autoSmooth", "macro", "macroSmooth", "infinity",
                                  "continuous", "continuousSmooth", "extended"};
const char *const kExposureTags[] = {"locked", "auto", "continuous"};
const char *const kFeatureTags[] = {"flash"};

// A borrowed view of one of the static tag arrays; nothing here is freed.
struct TagList
{
    const char *const *tags;
    uint32_t count;
};

// The counts are written by hand and must grow with the arrays, or a new last tag is neither
// parsed nor formatted. Kinds without tags give an empty list, with which ParseTags finds no tag
// and FormatTags gives empty text.
TagList TagsOf(ValueKind p_kind)
{
    switch (p_kind)
    {
    case kDeviceEnum:
        return {kDeviceTags, 3};
    case kFlashEnum:
        return {kFlashTags, 3};
    case kFocusEnum:
        return {kFocusTags, 9};
    case kExposureEnum:
        return {kExposureTags, 3};
    case kFeatureSet:
        return {kFeatureTags, 1};
    default:
        return {nullptr, 0};
    }
}

// Gives a pointer into the static table, or null for an unknown name, which Set and Get answer
// with the normal status.
const PropertyRow *FindProperty(const std::string &p_name)
{
    for (const PropertyRow &t_row : kProperties)
        if (strcasecmp(t_row.name, p_name.c_str()) == 0)
            return &t_row;
    return nullptr;
}

// Compares without regard to case, so "Cam" and "cam" are the same control. The empty name is a
// name like any other: Create called without arguments makes a control that the other handlers
// reach with an empty first argument.
CameraControl *FindControl(const std::string &p_name)
{
    for (CameraControl *t_control = s_controls; t_control != nullptr; t_control = t_control->next)
        if (strcasecmp(t_control->name.c_str(), p_name.c_str()) == 0)
            return t_control;
    return nullptr;
}

// The parameters as text, in order.
std::vector<std::string> Texts(ZVParameter *p_parameters)
{
    // Each parameter gives exactly one entry, an empty one when it can't be turned into text. This
    // keeps the positions: if the second of three fails, the third is still at index 2.
    std::vector<std::string> t_texts;
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    for (ZVParameter *t_parameter = p_parameters; t_parameter != nullptr; t_parameter = t_parameter->GetNext())
    {
        // A variable passed along arrives as its container: its value is read from there.
        ZVAutoRelease<ZVStringRef> t_text;
        // Both holders live for one turn of the loop, so the text is copied into the vector before
        // they let go of it.
        ZVAutoRelease<ZVValueRef> t_value;
        if (t_parameter->CopyValue(t_context, t_value.Out()) && t_context.ConvertToString(t_value.Get(), t_text.Out()))
            t_texts.emplace_back(ZVStringGetCString(t_text.Get()));
        else
            t_texts.emplace_back();
    }
    return t_texts;
}

// Does nothing when there is no result variable, so handlers can call it without a test of their
// own.
void SetResultText(const std::string &p_text)
{
    if (ZVVariable *t_result = ZVExecGetResultVariable())
        t_result->SetNativeCharsFromString(p_text.c_str());
}

// Without a default stack the answer is false, and a control created then starts with its live
// property off.
bool IsBrowsing()
{
    ZVObject *t_stack = ZVEngineGetDefaultStack();
    return t_stack != nullptr && ZVStackGetCurrentTool(t_stack) == kToolBrowse;
}

// ---- Values.

bool ParseNumber(const std::string &p_text, double &r_number)
{
    char *t_end = nullptr;
    r_number = strtod(p_text.c_str(), &t_end);
    // The whole text must be a number: "1.5" passes, while "1.5x" stops at the "x" and fails.
    // Empty text needs its own test, since strtod then leaves the end pointer on the terminating
    // zero and would look like a full match.
    return !p_text.empty() && t_end != nullptr && *t_end == '\0';
}

// The camera's modes and devices are bit sets over the values of their enumerations (a mode is "locked"
// 1 or "auto" 2): tags joined by commas, or a number as the set itself.
bool ParseTags(ValueKind p_kind, const std::string &p_text, uint32_t &r_value)
{
    TagList t_tags = TagsOf(p_kind);
    double t_whole;
    // A number is tried before the tags and taken as the bit set, so "3" for a focus mode means
    // "locked,auto". A negative number falls through to the tag search and fails there, as no tag
    // looks like one.
    if (ParseNumber(p_text, t_whole) && t_whole >= 0)
    {
        r_value = uint32_t(t_whole);
        return true;
    }
    r_value = 0;
    size_t t_start = 0;
    // The start may equal the size: after the comma of "auto," it is 5, substr gives an empty
    // item, and the loop ends at the break below.
    while (t_start <= p_text.size())
    {
        size_t t_end = p_text.find(',', t_start);
        std::string t_item = p_text.substr(t_start, t_end == std::string::npos ? std::string::npos : t_end - t_start);
        // Empty items are skipped, so "" gives the empty set 0 and "off,,on" gives 3. Spaces are
        // not trimmed: in "front, back" the second item is " back", which matches no tag.
        if (!t_item.empty())
        {
            uint32_t i = 0;
            while (i < t_tags.count && strcasecmp(t_tags.tags[i], t_item.c_str()) != 0)
                i++;
            // One unknown tag fails the whole text. The set may be partly filled by then, so the
            // caller must use it only on true.
            if (i == t_tags.count)
                return false;
            // For devices, "front,back" gives 2 | 4 = 6, and a repeated tag changes nothing.
            r_value |= 1u << i;
        }
        if (t_end == std::string::npos)
            break;
        t_start = t_end + 1;
    }
    return true;
}

// The reverse of ParseTags. Tags come out in table order whatever order they were set in, and bits
// past the end of the list are dropped: 5 as an exposure mode gives "locked,continuous".
std::string FormatTags(ValueKind p_kind, uint32_t p_value)
{
    TagList t_tags = TagsOf(p_kind);
    std::string t_text;
    for (uint32_t i = 0; i < t_tags.count; i++)
        if ((p_value & (1u << i)) != 0)
            t_text += (t_text.empty() ? "" : ",") + std::string(t_tags.tags[i]);
    return t_text;
}

// Converts the text to the row's type and hands the camera the address of a local with the
// matching type tag. False means either that the text did not parse, in which case the camera was
// not called, or that the camera refused the value.
bool SetValue(ZVPlatformCamera *p_camera, const PropertyRow &p_row, const std::string &p_text)
{
    double t_number;
    switch (p_row.kind)
    {
    case kBool:
    {
        // Only "true", in any case, turns a flag on; other text, "1" and "yes" among it, turns it
        // off and is not an error.
        bool t_flag = strcasecmp(p_text.c_str(), "true") == 0;
        return p_camera->SetProperty(p_row.id, kZVCameraTypeBool, &t_flag);
    }
    case kUInt:
    {
        // Negative numbers are refused before the cast to unsigned, which then drops any fraction:
        // "29.9" sets 29.
        if (!ParseNumber(p_text, t_number) || t_number < 0)
            return false;
        uint32_t t_value = uint32_t(t_number);
        return p_camera->SetProperty(p_row.id, kZVCameraTypeUInt32, &t_value);
    }
    case kReal:
        if (!ParseNumber(p_text, t_number))
            return false;
        return p_camera->SetProperty(p_row.id, kZVCameraTypeDouble, &t_number);
    case kRect:
    {
        // Left, top, right, bottom.
        long t_left, t_top, t_right, t_bottom;
        // The text gives edges while the rectangle holds a size: "10,20,110,70" becomes x 10, y
        // 20, width 100, height 50. Edges in the wrong order are refused because the unsigned
        // width or height could not hold the negative difference; equal edges pass as an empty
        // rectangle.
        if (sscanf(p_text.c_str(), "%ld,%ld,%ld,%ld", &t_left, &t_top, &t_right, &t_bottom) != 4 ||
            t_right < t_left || t_bottom < t_top)
            return false;
        ZVRectangle t_rect{int16_t(t_left), int16_t(t_top), uint16_t(t_right - t_left), uint16_t(t_bottom - t_top)};
        return p_camera->SetProperty(p_row.id, kZVCameraTypeRectangle, &t_rect);
    }
    case kString:
    {
        ZVAutoRelease<ZVStringRef> t_string;
        if (!ZVStringCreateWithCString(p_text.c_str(), t_string.Out()))
            return false;
        // The camera takes the address of a string reference, hence the named local. The holder
        // keeps the string alive across the call and releases it on return.
        ZVStringRef t_value = t_string.Get();
        return p_camera->SetProperty(p_row.id, kZVCameraTypeString, &t_value);
    }
    default:
    {
        uint32_t t_value;
        // The tag kinds end here. The short circuit keeps an unparsed set from reaching the
        // camera.
        return ParseTags(p_row.kind, p_text, t_value) && p_camera->SetProperty(p_row.id, kZVCameraTypeUInt32, &t_value);
    }
    }
}

// The mirror of SetValue: reads into a local of the row's type and formats it so that the text can
// be set again. The text is written only on success.
bool GetValue(ZVPlatformCamera *p_camera, const PropertyRow &p_row, std::string &r_text)
{
    char t_buffer[64];
    switch (p_row.kind)
    {
    case kBool:
    {
        bool t_flag = false;
        if (!p_camera->GetProperty(p_row.id, kZVCameraTypeBool, &t_flag))
            return false;
        r_text = t_flag ? "true" : "false";
        return true;
    }
    case kUInt:
    {
        uint32_t t_value = 0;
        if (!p_camera->GetProperty(p_row.id, kZVCameraTypeUInt32, &t_value))
            return false;
        r_text = std::to_string(t_value);
        return true;
    }
    case kReal:
    {
        double t_value = 0;
        if (!p_camera->GetProperty(p_row.id, kZVCameraTypeDouble, &t_value))
            return false;
        // "%g" keeps six significant digits and drops trailing zeros, so 2.0 reads as "2" and 2.5
        // as "2.5".
        snprintf(t_buffer, sizeof t_buffer, "%g", t_value);
        r_text = t_buffer;
        return true;
    }
    case kRect:
    {
        ZVRectangle t_rect{0, 0, 0, 0};
        if (!p_camera->GetProperty(p_row.id, kZVCameraTypeRectangle, &t_rect))
            return false;
        // Turns the size back into edges, as SetValue expects them: x 10 with width 100 gives the
        // right edge 110.
        snprintf(t_buffer, sizeof t_buffer, "%d,%d,%d,%d", t_rect.x, t_rect.y, t_rect.x + t_rect.width,
                 t_rect.y + t_rect.height);
        r_text = t_buffer;
        return true;
    }
    case kString:
    {
        ZVStringRef t_value = nullptr;
        if (!p_camera->GetProperty(p_row.id, kZVCameraTypeString, &t_value))
            return false;
        // A property that succeeds with a null string reads as empty text, not as an error.
        r_text = t_value != nullptr ? ZVStringGetCString(t_value) : "";
        // The reference handed out by GetProperty belongs to this function, so it is released, but
        // only after its characters have been copied.
        if (t_value != nullptr)
            ZVValueRelease(t_value);
        return true;
    }
    default:
    {
        uint32_t t_value = 0;
        if (!p_camera->GetProperty(p_row.id, kZVCameraTypeUInt32, &t_value))
            return false;
        r_text = FormatTags(p_row.kind, t_value);
        return true;
    }
    }
}

// ---- The handlers: each answers the status of the call.

ZVExecStatus Create(const std::vector<std::string> &p_args)
{
    std::string t_name = p_args.empty() ? std::string() : p_args[0];
    // Creating a name that exists succeeds and leaves the first control as it is, so names stay
    // unique in the list.
    if (FindControl(t_name) != nullptr)
        return kZVExecStatusNormal;
    ZVPlatformCamera *t_camera = g_zv_media_services->create_camera();
    if (t_camera == nullptr)
    {
        // The seam's reason is added when there is one, giving "no camera: reason", else just "no
        // camera".
        const char *t_failure = g_zv_media_services->failure();
        SetResultText(std::string("no camera") + (t_failure != nullptr ? std::string(": ") + t_failure : ""));
        return kZVExecStatusError;
    }
    // The old head becomes the new node's next, which puts the new control in front. From here on
    // the list owns the camera.
    s_controls = new CameraControl{s_controls, t_camera, t_name};
    ZVCameraPreviewAdd(t_camera, ZVEngineGetDefaultStack());
    // The tool is looked at once, here, and the live property is set before the preview opens.
    bool t_live = IsBrowsing();
    t_camera->SetProperty(kZVCameraPropertyLive, kZVCameraTypeBool, &t_live);
    t_camera->OpenPreview();
    return kZVExecStatusNormal;
}

ZVExecStatus Delete(const std::vector<std::string> &p_args)
{
    CameraControl *t_control = FindControl(p_args.empty() ? std::string() : p_args[0]);
    if (t_control == nullptr)
        return kZVExecStatusNormal;
    t_control->camera->ClosePreview();
    // Walks the links rather than the nodes, so the head is unlinked by the same assignment as a
    // node in the middle.
    for (CameraControl **t_link = &s_controls; *t_link != nullptr; t_link = &(*t_link)->next)
        if (*t_link == t_control)
        {
            *t_link = t_control->next;
            break;
        }
    // The preview entry and the attachment both refer to the camera, so they go while it still
    // exists; the camera goes before the node that holds the pointer to it.
    ZVCameraPreviewRemove(t_control->camera);
    t_control->camera->Detach();
    delete t_control->camera;
    delete t_control;
    return kZVExecStatusNormal;
}

ZVExecStatus Set(const std::vector<std::string> &p_args)
{
    // The argument count is checked first, so a call with too few arguments is an error even when
    // the control is unknown.
    if (p_args.size() < 3)
        return kZVExecStatusError;
    CameraControl *t_control = FindControl(p_args[0]);
    const PropertyRow *t_row = FindProperty(p_args[1]);
    if (t_control == nullptr || t_row == nullptr)
        return kZVExecStatusNormal;
    return SetValue(t_control->camera, *t_row, p_args[2]) ? kZVExecStatusNormal : kZVExecStatusError;
}

ZVExecStatus Get(const std::vector<std::string> &p_args)
{
    if (p_args.size() < 2)
        return kZVExecStatusError;
    CameraControl *t_control = FindControl(p_args[0]);
    const PropertyRow *t_row = FindProperty(p_args[1]);
    // In this case the result variable is left as it was; it is not emptied.
    if (t_control == nullptr || t_row == nullptr)
        return kZVExecStatusNormal;
    std::string t_text;
    if (!GetValue(t_control->camera, *t_row, t_text))
        return kZVExecStatusError;
    SetResultText(t_text);
    return kZVExecStatusNormal;
}

ZVExecStatus Do(const std::vector<std::string> &p_args)
{
    if (p_args.size() < 2)
        return kZVExecStatusError;
    CameraControl *t_control = FindControl(p_args[0]);
    if (t_control == nullptr)
        return kZVExecStatusNormal;
    const std::string &t_action = p_args[1];
    // Actions are matched without regard to case. The picture goes to the result as binary data,
    // since SetResultText would end it at the first zero byte.
    if (strcasecmp(t_action.c_str(), "takepicture") == 0)
    {
        std::vector<uint8_t> t_jpeg;
        if (!t_control->camera->TakePicture(t_jpeg))
            return kZVExecStatusError;
        ZVAutoRelease<ZVDataRef> t_data;
        ZVVariable *t_result = ZVExecGetResultVariable();
        // A picture that can't be wrapped as data or stored in the result counts as a failed call,
        // unlike SetResultText, which passes over a missing result variable.
        if (!ZVDataCreateWithBytes(t_jpeg.data(), uint32_t(t_jpeg.size()), t_data.Out()) || t_result == nullptr ||
            !t_result->SetValue(t_data.Get()))
            return kZVExecStatusError;
        return kZVExecStatusNormal;
    }
    if (strcasecmp(t_action.c_str(), "startrecording") == 0)
    {
        // Only this action needs a third argument, so the count is checked here and not for the
        // other actions.
        if (p_args.size() < 3)
            return kZVExecStatusError;
        return t_control->camera->StartRecording(p_args[2].c_str()) ? kZVExecStatusNormal : kZVExecStatusError;
    }
    if (strcasecmp(t_action.c_str(), "stoprecording") == 0)
        return t_control->camera->StopRecording() ? kZVExecStatusNormal : kZVExecStatusError;
    return kZVExecStatusNormal;
}

// Accepts the call, whatever its arguments, and changes nothing.
ZVExecStatus Target(const std::vector<std::string> &)
{
    return kZVExecStatusNormal;
}

ZVExecStatus List(const std::vector<std::string> &)
{
    std::string t_names;
    for (CameraControl *t_control = s_controls; t_control != nullptr; t_control = t_control->next)
    {
        // The separator goes before every name but the first, so the text has no trailing newline.
        // With no controls the result is set to empty text.
        if (t_control != s_controls)
            t_names += "\n";
        t_names += t_control->name;
    }
    SetResultText(t_names);
    return kZVExecStatusNormal;
}

// Binds a script command to its function. The shared signature lets CallHandler run any row in the
// same way.
struct HandlerRow
{
    const char *name;
    ZVExecStatus (*handler)(const std::vector<std::string> &p_args);
};

const HandlerRow kHandlers[] = {
    {"cameraControlCreate", Create}, {"cameraControlDelete", Delete}, {"cameraControlSet", Set},
    {"cameraControlGet", Get},       {"cameraControlDo", Do},         {"cameraControlTarget", Target},
    {"cameraControls", List},
};

const HandlerRow *FindHandler(ZVNameRef p_name)
{
    for (const HandlerRow &t_row : kHandlers)
        if (ZVStringIsEqualToCString(ZVNameGetString(p_name), t_row.name, kZVStringOptionCaseless))
            return &t_row;
    return nullptr;
}

bool HasHandler(ZVNameRef p_name)
{
    return FindHandler(p_name) != nullptr;
}

// The return value tells whether the name belongs to this hook, the status how the call went: a
// handler that fails still returns true. Parameters are turned into text only after the name has
// matched, so other commands' parameters are left alone.
bool CallHandler(ZVNameRef p_name, ZVParameter *p_parameters, ZVExecStatus &r_status)
{
    const HandlerRow *t_row = FindHandler(p_name);
    if (t_row == nullptr)
    {
        r_status = kZVExecStatusNotHandled;
        return false;
    }
    r_status = t_row->handler(Texts(p_parameters));
    return true;
}

// Registration takes this table's address, so it has static storage and lasts as long as the
// program.
constexpr ZVEngineHandlerHook kHook = {HasHandler, CallHandler};
} // namespace

bool ZVCameraControlsRegister()
{
    return ZVEngineRegisterHook(kZVEngineHookKindHandler, &kHook);
}

void ZVCameraControlsDeleteAll()
{
    // Each node is taken off the list before its camera is torn down, in the same order of steps
    // as Delete. The list ends empty, so a second call does nothing and new controls could be
    // created afterwards.
    while (s_controls != nullptr)
    {
        CameraControl *t_control = s_controls;
        s_controls = t_control->next;
        t_control->camera->ClosePreview();
        ZVCameraPreviewRemove(t_control->camera);
        t_control->camera->Detach();
        delete t_control->camera;
        delete t_control;
    }
}
