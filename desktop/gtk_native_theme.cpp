/*
 * Paints the engine's widgets in the look of the current GTK theme without making a GTK widget:
 * style contexts built by hand stand for the nodes a real widget would have. The last function
 * puts four entries into the engine's theme services. Of these, OpenNative has to succeed first,
 * since the other three answer false until it has set s_open. A draw request goes from DrawWidget
 * to Render, which picks the nodes for the widget type and paints them into a cairo surface;
 * DrawWidget then hands the pixels to the engine as an image. False from a drawing or colour entry
 * means nothing was drawn or set.
 */
#include "desktop/gtk_native_theme.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "desktop/gtk_display_loss.h"
#include "desktop/gtk_library.h"
#include "engine/drawing/context.h"
#include "engine/objects/theme_services.h"
#include "engine/objects/theme_widget.h"
#include "graphics/image.h"

namespace
{

// The list is expanded twice, once to declare the slots and once to fill them, so a function
// called through f has to be named here. One name that GTK lacks makes Find false, and the native
// theme then stays closed.
#define ZVD_THEME_FUNCTIONS(X)                                                                                 \
    X(gdk_display_get_default) X(gtk_style_context_new) X(gtk_style_context_set_path)                         \
    X(gtk_style_context_get_path) X(gtk_style_context_set_parent) X(gtk_style_context_set_state)              \
    X(gtk_style_context_get_margin) X(gtk_widget_path_new) X(gtk_widget_path_copy)                            \
    X(gtk_widget_path_append_type) X(gtk_widget_path_iter_set_object_name) X(gtk_widget_path_iter_add_class)  \
    X(gtk_widget_path_free) X(gtk_render_background) X(gtk_render_frame) X(gtk_render_check)                  \
    X(gtk_render_option) X(gtk_render_arrow) X(g_object_unref) X(gtk_button_get_type)                         \
    X(gtk_check_button_get_type) X(gtk_radio_button_get_type) X(gtk_entry_get_type) X(gtk_notebook_get_type) \
    X(gtk_scrollbar_get_type) X(gtk_progress_bar_get_type) X(gtk_scale_get_type) X(gtk_combo_box_get_type) X(gtk_frame_get_type) X(gtk_window_get_type) X(gtk_label_get_type) \
    X(gtk_spin_button_get_type) X(gtk_menu_get_type) X(gtk_menu_item_get_type) X(gtk_menu_bar_get_type)       \
    X(gtk_separator_menu_item_get_type)                                                                       \
    X(gtk_style_context_get_color) X(cairo_image_surface_create) X(cairo_image_surface_get_data)                   \
    X(cairo_image_surface_get_stride) X(cairo_surface_flush) X(cairo_surface_destroy) X(cairo_create)         \
    X(cairo_destroy)

struct Functions
{
    ZVD_THEME_FUNCTIONS(ZVD_FUNCTION_SLOT)
};

// The name is fixed by ZVD_FIND_INTO_F, which assigns to a table called f.
Functions f;
ZVDesktopTableState s_table;
// Set once by OpenNative and not cleared when the display goes; the entries ask
// ZVDesktopDisplayLost for that themselves. While it is false the slots of f may be null, so each
// entry tests it before using them.
bool s_open = false;

// Answers false without using up its one attempt while GTK is unopened. After the first real
// attempt it repeats that result.
bool Find()
{
    return ZVDesktopFindTableOnce(s_table, [] {
        bool t_found = true;
        // The macro expects a local t_found. It goes on past a missing function, so the remaining
        // slots are still filled, but the result stays false.
        ZVD_THEME_FUNCTIONS(ZVD_FIND_INTO_F)
        return t_found;
    });
}

// One node of the theme's tree of widgets: its type, its name in the theme's style sheets, its classes.
struct Node
{
    // A function rather than a type number, because a GType exists only once GTK has registered
    // it; the call waits until Contexts builds the path.
    GType (*type)();
    const char *name;
    // Unused places are null and skipped, so {} gives a node without classes.
    const char *classes[2];
};

// Stands in for the type of nodes that are parts of a widget and no widget themselves, such as
// "trough" or "arrow"; style sheets find those by name and class.
GType NoType()
{
    return G_TYPE_NONE;
}

// The style contexts of a path of nodes, each the parent of the next; the last takes the state.
class Contexts
{
  public:
    // Takes the nodes outermost first. The list must not be empty, as Last() reads the back of the
    // vector.
    Contexts(std::initializer_list<Node> p_nodes, GtkStateFlags p_state)
    {
        for (const Node &t_node : p_nodes)
        {
            GtkStyleContext *t_parent = m_contexts.empty() ? nullptr : m_contexts.back();
            // A context's path names each node from the root down, so a child starts from a copy
            // of its parent's path and adds itself. For a tab the four paths are notebook,
            // notebook/header, notebook/header/tabs and notebook/header/tabs/tab.
            GtkWidgetPath *t_path =
                t_parent != nullptr ? f.gtk_widget_path_copy(f.gtk_style_context_get_path(t_parent)) : f.gtk_widget_path_new();
            f.gtk_widget_path_append_type(t_path, t_node.type());
            // Position -1 means the element just appended.
            f.gtk_widget_path_iter_set_object_name(t_path, -1, t_node.name);
            for (const char *t_class : t_node.classes)
                if (t_class != nullptr)
                    f.gtk_widget_path_iter_add_class(t_path, -1, t_class);
            GtkStyleContext *t_context = f.gtk_style_context_new();
            f.gtk_style_context_set_path(t_context, t_path);
            // The parent link is what lets inherited properties, such as the text colour, come
            // down from the outer nodes.
            if (t_parent != nullptr)
                f.gtk_style_context_set_parent(t_context, t_parent);
            // The context keeps its own hold on the path, so this reference is given up here.
            f.gtk_widget_path_free(t_path);
            m_contexts.push_back(t_context);
        }
        // The outer nodes stay in the normal state: a theme rule that depends on the state of an
        // ancestor does not apply.
        f.gtk_style_context_set_state(Last(), p_state);
    }
    ~Contexts()
    {
        // Children go before their parents, the reverse of the order they were made in.
        for (auto t_at = m_contexts.rbegin(); t_at != m_contexts.rend(); ++t_at)
            f.g_object_unref(*t_at);
    }
    // A copy would release the same contexts twice. MenuContexts can still return one by value,
    // because each of its returns constructs the result in place.
    Contexts(const Contexts &) = delete;
    Contexts &operator=(const Contexts &) = delete;

    GtkStyleContext *Last() const { return m_contexts.back(); }

  private:
    std::vector<GtkStyleContext *> m_contexts;
};

struct Box
{
    double x, y, width, height;
};

// The node's background and frame inside its margin (the whole box for a mark, whose box the control
// placed already); answers the box drawn.
Box DrawBox(GtkStyleContext *p_context, cairo_t *p_cairo, Box p_box, GtkStateFlags p_state, bool p_margin = true)
{
    // Stays zero when p_margin is false, which leaves the box as it was given.
    GtkBorder t_margin = {};
    if (p_margin)
        f.gtk_style_context_get_margin(p_context, p_state, &t_margin);
    // With margins of 2 on each side, a 100 by 30 box at (0, 0) becomes 96 by 26 at (2, 2).
    // Margins larger than the box give a size of 0, not a negative one.
    Box t_box = {p_box.x + t_margin.left, p_box.y + t_margin.top,
                 std::max(0.0, p_box.width - t_margin.left - t_margin.right),
                 std::max(0.0, p_box.height - t_margin.top - t_margin.bottom)};
    // The background comes first, so that the border lies on top of it.
    f.gtk_render_background(p_context, p_cairo, t_box.x, t_box.y, t_box.width, t_box.height);
    f.gtk_render_frame(p_context, p_cairo, t_box.x, t_box.y, t_box.width, t_box.height);
    return t_box;
}

// States combine: pressed under the mouse gives ACTIVE and PRELIGHT together. Hilited and default
// are not translated here; Render turns the first into CHECKED for marks and tabs and the second
// into a style class for push buttons.
GtkStateFlags StateFlags(uint32_t p_state)
{
    int t_flags = GTK_STATE_FLAG_NORMAL;
    if (p_state & kZVThemeStateDisabled)
        t_flags |= GTK_STATE_FLAG_INSENSITIVE;
    if (p_state & kZVThemeStatePressed)
        t_flags |= GTK_STATE_FLAG_ACTIVE;
    if (p_state & kZVThemeStateMouseOver)
        t_flags |= GTK_STATE_FLAG_PRELIGHT;
    if (p_state & kZVThemeStateFocused)
        t_flags |= GTK_STATE_FLAG_FOCUSED;
    return GtkStateFlags(t_flags);
}

// Gives the style class by which themes tell the two directions of a scrollbar, scale, progress
// bar or spin button apart. It goes by the attribute bit, not by the widget type.
const char *Orientation(const ZVThemeWidget &p_widget)
{
    return (p_widget.attributes & kZVThemeAttributeVertical) != 0 ? "vertical" : "horizontal";
}

// The path of a menu's part: a popup window's menu, and under it the item or separator (and an item's
// arrow); the menu bar lies in a plain window. The window gives the text its colour.
Contexts MenuContexts(const ZVThemeWidget &p_widget, GtkStateFlags p_state)
{
    const Node t_popup = {f.gtk_window_get_type, "window", {"background", "popup"}};
    const Node t_window = {f.gtk_window_get_type, "window", {"background", nullptr}};
    const Node t_menu = {f.gtk_menu_get_type, "menu", {}};
    const Node t_item = {f.gtk_menu_item_get_type, "menuitem", {}};
    const Node t_bar = {f.gtk_menu_bar_get_type, "menubar", {}};
    switch (p_widget.type)
    {
    case kZVThemeWidgetMenu:
        return Contexts({t_popup, t_menu}, p_state);
    case kZVThemeWidgetMenuItem:
        return Contexts({t_popup, t_menu, t_item}, p_state);
    case kZVThemeWidgetMenuSeparator:
        return Contexts({t_popup, t_menu, {f.gtk_separator_menu_item_get_type, "separator", {"horizontal", nullptr}}},
                        p_state);
    case kZVThemeWidgetMenuArrow:
        return Contexts({t_popup, t_menu, t_item, {NoType, "arrow", {}}}, p_state);
    case kZVThemeWidgetMenuBar:
        return Contexts({t_window, t_bar}, p_state);
    // Meant for the menu bar's item. Any other type would land here too, so callers pass menu
    // parts alone.
    default:
        return Contexts({t_window, t_bar, t_item}, p_state);
    }
}

// Relies on the menu types being consecutive, from the menu to the menu bar's item. A type
// inserted between them counts as a menu part and needs a case in MenuContexts.
bool IsMenuPart(uint32_t p_type)
{
    return p_type >= kZVThemeWidgetMenu && p_type <= kZVThemeWidgetMenuBarItem;
}

// Renders the widget into the surface's cairo context over (0, 0, width, height); false for a widget the
// theme has no drawing for.
bool Render(const ZVThemeWidget &p_widget, cairo_t *p_cairo, double p_width, double p_height)
{
    Box t_all = {0, 0, p_width, p_height};
    GtkStateFlags t_state = StateFlags(p_widget.state);
    bool t_hilited = (p_widget.state & kZVThemeStateHilited) != 0;
    // Used for check boxes, radio buttons and tabs, where the engine's hilite means "on" or
    // "current tab".
    GtkStateFlags t_checked = GtkStateFlags(t_state | (t_hilited ? GTK_STATE_FLAG_CHECKED : 0));
    const Node t_scrollbar = {f.gtk_scrollbar_get_type, "scrollbar", {Orientation(p_widget), nullptr}};
    const Node t_contents = {NoType, "contents", {}};
    switch (p_widget.type)
    {
    case kZVThemeWidgetPushButton:
    {
        Contexts t_button({{f.gtk_button_get_type, "button",
                            {"text-button", (p_widget.state & kZVThemeStateDefault) != 0 ? "default" : nullptr}}},
                          t_state);
        DrawBox(t_button.Last(), p_cairo, t_all, t_state);
        return true;
    }
    case kZVThemeWidgetCheckBox:
    case kZVThemeWidgetRadioButton:
    {
        bool t_check = p_widget.type == kZVThemeWidgetCheckBox;
        Contexts t_mark({{t_check ? f.gtk_check_button_get_type : f.gtk_radio_button_get_type,
                          t_check ? "checkbutton" : "radiobutton", {}},
                         {NoType, t_check ? "check" : "radio", {}}},
                        t_checked);
        Box t_box = DrawBox(t_mark.Last(), p_cairo, t_all, t_checked, false);
        // Drawn over the box just painted; whether a mark appears depends on the CHECKED flag in
        // the context's state.
        if (t_check)
            f.gtk_render_check(t_mark.Last(), p_cairo, t_box.x, t_box.y, t_box.width, t_box.height);
        else
            f.gtk_render_option(t_mark.Last(), p_cairo, t_box.x, t_box.y, t_box.width, t_box.height);
        return true;
    }
    case kZVThemeWidgetComboBox:
    {
        // The combo box's button with its arrow at the right, where the engine keeps its arrow box.
        Contexts t_button({{f.gtk_combo_box_get_type, "combobox", {}},
                           {NoType, "box", {"linked", nullptr}},
                           {f.gtk_button_get_type, "button", {"combo", nullptr}}},
                          t_state);
        Box t_box = DrawBox(t_button.Last(), p_cairo, t_all, t_state);
        // A second chain is needed because drawing goes through the last node, and the arrow is a
        // child of the button.
        Contexts t_arrow({{f.gtk_combo_box_get_type, "combobox", {}},
                          {NoType, "box", {"linked", nullptr}},
                          {f.gtk_button_get_type, "button", {"combo", nullptr}},
                          {NoType, "arrow", {}}},
                         t_state);
        // The gap to the right of the arrow is the one above it. For a button 30 high without
        // margins the size is min(16, 26) = 16 and the gap (30 - 16) / 2 = 7, so the arrow starts
        // 23 from the right edge. A box 4 high or less gives size 0.
        double t_size = std::max(0.0, std::floor(std::min(16.0, t_box.height - 4)));
        f.gtk_render_arrow(t_arrow.Last(), p_cairo, G_PI, t_box.x + t_box.width - t_size - (p_height - t_size) / 2,
                           t_box.y + (t_box.height - t_size) / 2, t_size);
        return true;
    }
    case kZVThemeWidgetGroupBox:
    {
        Contexts t_border({{f.gtk_frame_get_type, "frame", {}}, {NoType, "border", {}}}, t_state);
        DrawBox(t_border.Last(), p_cairo, t_all, t_state, false);
        return true;
    }
    case kZVThemeWidgetTooltip:
    {
        Contexts t_tip({{f.gtk_window_get_type, "tooltip", {"background", nullptr}}}, t_state);
        DrawBox(t_tip.Last(), p_cairo, t_all, t_state, false);
        return true;
    }
    case kZVThemeWidgetTextField:
    {
        Contexts t_entry({{f.gtk_entry_get_type, "entry", {}}}, t_state);
        DrawBox(t_entry.Last(), p_cairo, t_all, t_state);
        return true;
    }
    case kZVThemeWidgetTabPane:
    {
        Contexts t_notebook({{f.gtk_notebook_get_type, "notebook", {"frame", nullptr}}}, t_state);
        DrawBox(t_notebook.Last(), p_cairo, t_all, t_state);
        return true;
    }
    case kZVThemeWidgetTabButton:
    {
        Contexts t_tab({{f.gtk_notebook_get_type, "notebook", {"frame", nullptr}},
                        {NoType, "header", {"top", nullptr}},
                        {NoType, "tabs", {}},
                        {NoType, "tab", {}}},
                       t_checked);
        DrawBox(t_tab.Last(), p_cairo, t_all, t_checked);
        return true;
    }
    case kZVThemeWidgetScrollbar:
    {
        Contexts t_bar({t_scrollbar}, t_state);
        Box t_box = DrawBox(t_bar.Last(), p_cairo, t_all, t_state);
        Contexts t_trough({t_scrollbar, t_contents, {NoType, "trough", {}}}, t_state);
        // Takes the box the bar was drawn in, so the trough's margin is counted from inside the
        // bar's: margins of 1 and 2 put the trough 3 in from the edge.
        DrawBox(t_trough.Last(), p_cairo, t_box, t_state);
        return true;
    }
    case kZVThemeWidgetThumbVertical:
    case kZVThemeWidgetThumbHorizontal:
    {
        Contexts t_slider({t_scrollbar, t_contents, {NoType, "trough", {}}, {NoType, "slider", {}}}, t_state);
        // The slider's margin is kept, so a theme can show a thumb thinner than the rectangle the
        // engine gives it.
        DrawBox(t_slider.Last(), p_cairo, t_all, t_state);
        return true;
    }
    case kZVThemeWidgetSpinUp:
    case kZVThemeWidgetSpinDown:
    case kZVThemeWidgetSpinRight:
    case kZVThemeWidgetSpinLeft:
    {
        // The spin button's own buttons, arrows on them pointing the way each half moves.
        static const char *const kClasses[] = {"up", "down", "up", "down"};
        // GTK's arrow angles run clockwise from 0, which points up: half of pi is right, pi is
        // down, one and a half pi is left.
        static const double kAngles[] = {0, G_PI, 0.5 * G_PI, 1.5 * G_PI};
        // Index into both tables, whose order is that of the cases above: up, down, right, left.
        // SpinLeft gives 3, hence the "down" button with an arrow pointing left.
        uint32_t t_which = p_widget.type - kZVThemeWidgetSpinUp;
        Contexts t_button({{f.gtk_spin_button_get_type, "spinbutton", {Orientation(p_widget), nullptr}},
                           {NoType, "button", {kClasses[t_which], nullptr}}},
                          t_state);
        Box t_box = DrawBox(t_button.Last(), p_cairo, t_all, t_state);
        // Half the shorter side in whole pixels: a 20 by 15 box gives 7, placed 6 from its left
        // and 4 from its top.
        double t_size = std::floor(std::min(t_box.width, t_box.height) / 2);
        f.gtk_render_arrow(t_button.Last(), p_cairo, kAngles[t_which], t_box.x + std::floor((t_box.width - t_size) / 2),
                           t_box.y + std::floor((t_box.height - t_size) / 2), t_size);
        return true;
    }
    case kZVThemeWidgetMenuBar:
    {
        // The bar has no background of its own in most themes: the window's shows through it.
        Contexts t_window({{f.gtk_window_get_type, "window", {"background", nullptr}}}, GTK_STATE_FLAG_NORMAL);
        f.gtk_render_background(t_window.Last(), p_cairo, 0, 0, p_width, p_height);
        Contexts t_bar = MenuContexts(p_widget, t_state);
        DrawBox(t_bar.Last(), p_cairo, t_all, t_state, false);
        return true;
    }
    case kZVThemeWidgetMenu:
    case kZVThemeWidgetMenuItem:
    case kZVThemeWidgetMenuSeparator:
    case kZVThemeWidgetMenuBarItem:
    {
        // The engine lays the menu out: the theme's margins (room for a shadow) are not kept.
        Contexts t_part = MenuContexts(p_widget, t_state);
        DrawBox(t_part.Last(), p_cairo, t_all, t_state, false);
        return true;
    }
    case kZVThemeWidgetMenuArrow:
    {
        Contexts t_arrow = MenuContexts(p_widget, t_state);
        // At most 16, and no larger than the rectangle in either direction; the angle below points
        // it right.
        double t_size = std::max(0.0, std::floor(std::min({16.0, p_width, p_height})));
        f.gtk_render_arrow(t_arrow.Last(), p_cairo, 0.5 * G_PI, std::floor((p_width - t_size) / 2),
                           std::floor((p_height - t_size) / 2), t_size);
        return true;
    }
    case kZVThemeWidgetArrowUp:
    case kZVThemeWidgetArrowDown:
    case kZVThemeWidgetArrowLeft:
    case kZVThemeWidgetArrowRight:
    {
        static const char *const kClasses[] = {"up", "down", "left", "right"};
        // Left comes before right here, unlike in the spin buttons' tables, so the last two angles
        // are swapped. ArrowLeft gives index 2 and one and a half pi.
        static const double kAngles[] = {0, G_PI, 1.5 * G_PI, 0.5 * G_PI};
        uint32_t t_which = p_widget.type - kZVThemeWidgetArrowUp;
        Contexts t_button({t_scrollbar, t_contents, {NoType, "button", {kClasses[t_which], nullptr}}}, t_state);
        Box t_box = DrawBox(t_button.Last(), p_cairo, t_all, t_state);
        double t_size = std::floor(std::min(t_box.width, t_box.height) / 2);
        f.gtk_render_arrow(t_button.Last(), p_cairo, kAngles[t_which], t_box.x + (t_box.width - t_size) / 2,
                           t_box.y + (t_box.height - t_size) / 2, t_size);
        return true;
    }
    case kZVThemeWidgetProgressBar:
    case kZVThemeWidgetProgressBarVertical:
    case kZVThemeWidgetProgressChunk:
    case kZVThemeWidgetProgressChunkVertical:
    {
        const Node t_bar = {f.gtk_progress_bar_get_type, "progressbar", {Orientation(p_widget), nullptr}};
        const Node t_trough = {NoType, "trough", {}};
        if (p_widget.type == kZVThemeWidgetProgressBar || p_widget.type == kZVThemeWidgetProgressBarVertical)
        {
            Contexts t_contexts({t_bar, t_trough}, t_state);
            DrawBox(t_contexts.Last(), p_cairo, t_all, t_state, false);
        }
        else
        {
            // GTK sets "left" and "right" on a progress node that touches that end of the trough.
            // With both, the chunk is styled as touching both ends, however long it is.
            Contexts t_contexts({t_bar, t_trough, {NoType, "progress", {"left", "right"}}}, t_state);
            DrawBox(t_contexts.Last(), p_cairo, t_all, t_state, false);
        }
        return true;
    }
    case kZVThemeWidgetSliderTrack:
    case kZVThemeWidgetSliderTrackVertical:
    {
        // The groove runs along the middle of the track, as thin as the theme's trough is at its least.
        bool t_vertical = p_widget.type == kZVThemeWidgetSliderTrackVertical;
        // The style class follows the vertical attribute while the groove's direction follows the
        // widget type, so a vertical track needs both to match.
        Contexts t_trough({{f.gtk_scale_get_type, "scale", {Orientation(p_widget), nullptr}}, t_contents,
                           {NoType, "trough", {}}},
                          t_state);
        double t_thickness = std::min(4.0, t_vertical ? p_width : p_height);
        // A horizontal track of 200 by 21 gets a groove 4 thick at y = floor(17 / 2) = 8, over the
        // full width.
        Box t_groove = t_vertical ? Box{std::floor((p_width - t_thickness) / 2), 0, t_thickness, p_height}
                                  : Box{0, std::floor((p_height - t_thickness) / 2), p_width, t_thickness};
        DrawBox(t_trough.Last(), p_cairo, t_groove, t_state, false);
        return true;
    }
    case kZVThemeWidgetSliderThumb:
    case kZVThemeWidgetSliderThumbVertical:
    {
        // The theme's knob is round: the largest circle the thumb holds, at its centre.
        Contexts t_slider({{f.gtk_scale_get_type, "scale", {Orientation(p_widget), nullptr}}, t_contents,
                           {NoType, "trough", {}}, {NoType, "slider", {}}},
                          t_state);
        // A 20 by 30 thumb gives a 20 by 20 square, 5 down from the top.
        double t_side = std::min(p_width, p_height);
        DrawBox(t_slider.Last(), p_cairo,
                Box{std::floor((p_width - t_side) / 2), std::floor((p_height - t_side) / 2), t_side, t_side}, t_state,
                false);
        return true;
    }
    default:
        return false;
    }
}

bool OpenNative()
{
    // Find has to come first, as it fills the slot called next. A default display is required
    // because style contexts take their theme settings from its screen.
    if (!Find() || f.gdk_display_get_default() == nullptr || ZVDesktopDisplayLost())
        return false;
    s_open = true;
    return true;
}

// Refuses an empty rectangle and one with a side over 4096, which bounds the temporary surface to
// 64 MiB at 4 bytes a pixel and keeps the sizes within the 16 bits DrawImage is given.
bool DrawWidget(ZVContext *p_context, const ZVThemeWidget &p_widget, const ZVRectangle &p_rect)
{
    // A display that went away takes the theme with it: the engine's own look draws from then on.
    if (!s_open || ZVDesktopDisplayLost() || p_rect.width == 0 || p_rect.height == 0 || p_rect.width > 4096 || p_rect.height > 4096)
        return false;
    int t_width = p_rect.width, t_height = p_rect.height;
    // Starts fully transparent, so margins and rounded corners the theme leaves unpainted let what
    // lies beneath show through.
    cairo_surface_t *t_surface = f.cairo_image_surface_create(CAIRO_FORMAT_ARGB32, t_width, t_height);
    cairo_t *t_cairo = f.cairo_create(t_surface);
    bool t_drawn = Render(p_widget, t_cairo, t_width, t_height);
    f.cairo_destroy(t_cairo);
    // cairo may hold back drawing; its pixels are to be read directly only after a flush.
    f.cairo_surface_flush(t_surface);
    // The memory belongs to the surface, which is therefore destroyed last. A surface cairo could
    // not create gives null here.
    unsigned char *t_pixels = f.cairo_image_surface_get_data(t_surface);
    ZVGImageRef t_image = nullptr;
    // cairo's pixels are premultiplied ARGB words, as the engine's images are.
    ZVGRaster t_raster = {kZVGRasterFormatPremultipliedARGB, uint32_t(t_width), uint32_t(t_height),
                          uint32_t(f.cairo_image_surface_get_stride(t_surface)), t_pixels};
    // The order matters: an unknown widget or null pixels stop before an image is made, so the
    // branch below runs exactly when there is one to draw and release.
    t_drawn = t_drawn && t_pixels != nullptr && ZVGImageCreateWithRaster(t_raster, t_image);
    if (t_drawn)
    {
        ZVImageDescriptor t_descriptor;
        t_descriptor.image = t_image;
        p_context->DrawImage(t_descriptor, 0, 0, uint16_t(t_width), uint16_t(t_height), p_rect.x, p_rect.y);
        ZVGImageRelease(t_image);
    }
    f.cairo_surface_destroy(t_surface);
    return t_drawn;
}

// Sets the foreground to the theme's tooltip text colour; on false the context keeps the one it
// had.
bool PrepareTooltipText(ZVContext *p_context)
{
    if (!s_open || ZVDesktopDisplayLost())
        return false;
    // The label sits under the tooltip node, so it takes the tooltip's colour where the theme
    // gives labels none of their own.
    Contexts t_label({{f.gtk_window_get_type, "tooltip", {"background", nullptr}}, {f.gtk_label_get_type, "label", {}}},
                     GTK_STATE_FLAG_NORMAL);
    GdkRGBA t_rgba = {};
    f.gtk_style_context_get_color(t_label.Last(), GTK_STATE_FLAG_NORMAL, &t_rgba);
    // Maps 0 to 1 onto 16 bits: 0.5 becomes 32768 and 1 becomes 65535. The clamp keeps an
    // out-of-range theme value from wrapping in the conversion. The colour's alpha is dropped.
    auto t_channel = [](double p_value) { return uint16_t(std::lround(std::clamp(p_value, 0.0, 1.0) * 65535)); };
    p_context->SetForeground(ZVColor{t_channel(t_rgba.red), t_channel(t_rgba.green), t_channel(t_rgba.blue)});
    return true;
}

// Answers for menu parts alone; for other widgets, or without a usable display, it returns false
// and leaves r_color as it was.
bool GetWidgetTextColor(const ZVThemeWidget &p_widget, ZVColor &r_color)
{
    if (!s_open || ZVDesktopDisplayLost() || !IsMenuPart(p_widget.type))
        return false;
    // The same flags Render uses for menu parts, so an item's text colour belongs to the
    // background drawn for it.
    GtkStateFlags t_state = StateFlags(p_widget.state);
    Contexts t_part = MenuContexts(p_widget, t_state);
    GdkRGBA t_rgba = {};
    f.gtk_style_context_get_color(t_part.Last(), t_state, &t_rgba);
    auto t_channel = [](double p_value) { return uint16_t(std::lround(std::clamp(p_value, 0.0, 1.0) * 65535)); };
    r_color = ZVColor{t_channel(t_rgba.red), t_channel(t_rgba.green), t_channel(t_rgba.blue)};
    return true;
}

} // namespace

// Needs no open GTK: it just sets function pointers, and the table is filled when the engine calls
// open_native.
void ZVGtkNativeThemeInstallSeam()
{
    static ZVThemeServices s_services;
    // Starting from the services already there preserves the entries not replaced below.
    s_services = g_zv_theme_services.Get();
    s_services.open_native = OpenNative;
    s_services.draw_widget = DrawWidget;
    s_services.prepare_tooltip_text = PrepareTooltipText;
    s_services.get_widget_text_color = GetWidgetTextColor;
    g_zv_theme_services.Install(s_services);
}
