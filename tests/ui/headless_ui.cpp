/*
 * Runs the launcher's frame function in an ImGui context of its own and reads back what it drew.
 * While a scene is drawn, the item hook hands each labelled widget to the object, which publishes
 * the list once the frame is rendered; text is decoded later from the vertex buffers. Input is
 * written into ImGuiIO and takes effect in the frames that follow, so lookups describe the last
 * frame drawn. The draw data and ImGuiIO belong to the current context, which is the one that drew
 * last.
 */
#include "headless_ui.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdarg>
#include <map>
#include <utility>

#include "ui/fonts.h"
#include "ui/frame.h"
#include "ui/keyboard_navigation.h"
#include "ui/scale.h"
#include "ui/theme.h"

// ImGui's item hooks (compiled in with IMGUI_ENABLE_TEST_ENGINE): every
// labelled widget reports its id and label here, its rectangle is ImGui's
// last item.
void ImGuiTestEngineHook_ItemAdd(ImGuiContext*, const ImRect&, ImGuiID) {}
// The hooks are free functions, so the context's TestEngine pointer is the way back to the object;
// a context without one is skipped.
void ImGuiTestEngineHook_ItemInfo(ImGuiContext* context, ImGuiID id, const char* label, ImGuiItemStatusFlags) {
    if (context->TestEngine) static_cast<HeadlessUi*>(context->TestEngine)->record_item(*context, id, label);
}
// Nothing is gathered from these two, but ImGui built with its test hooks refers to them, so they
// must be defined.
void ImGuiTestEngineHook_Log(ImGuiContext*, const char*, ...) {}
const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext*, ImGuiID) { return nullptr; }

// The context has to be current before the style and fonts are touched, and the scale set before
// both, as their sizes are multiplied by it.
HeadlessUi::HeadlessUi(ImVec2 display, float scale) : context_(ImGui::CreateContext()) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(display.x * scale, display.y * scale);
    io.DeltaTime = 1.0f / 60.0f;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    // Each ImGuiKey maps to its own number, so press() can use the key itself as the index into
    // KeysDown.
    for (ImGuiKey key = 0; key < ImGuiKey_COUNT; ++key) io.KeyMap[key] = key;
    set_display_scale(scale);
    install_theme();
    load_fonts(*io.Fonts);
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    // Asking for the pixels builds the atlas, which NewFrame requires; the pixels themselves are
    // not used.
    io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    context_->TestEngineHookItems = true;
    context_->TestEngine = this;
    io.MousePos = ImVec2(-1, -1);
}

HeadlessUi::~HeadlessUi() {
    ImGui::DestroyContext(context_);
    // The scale lives outside the context and would otherwise carry over into the next test.
    set_display_scale(1.0f);
}

void HeadlessUi::record_item(ImGuiContext& context, ImGuiID id, const char* label) {
    // Disabled state and rectangle are those of ImGui's last item, so they must be read within the
    // hook, before another widget replaces them.
    const bool disabled = (context.LastItemData.InFlags & ImGuiItemFlags_Disabled) != 0;
    items_in_frame_.push_back({id, label ? label : "", context.LastItemData.Rect, disabled});
}

HeadlessUi::Scene HeadlessUi::whole_window(LauncherApp& app) {
    // The scene holds a reference, so the app must outlive it.
    return [&app] { update_frame(app); };
}

void HeadlessUi::frame(const Scene& scene) {
    // Several instances can exist at once, such as a fixture's and a test's own, so each frame
    // selects its context again.
    ImGui::SetCurrentContext(context_);
    items_in_frame_.clear();
    // As the window does around ImGui's frame; the backend clears the
    // navigation inputs before each.
    std::fill(std::begin(ImGui::GetIO().NavInputs), std::end(ImGui::GetIO().NavInputs), 0.0f);
    const KeyboardFrame keyboard = before_new_frame();
    ImGui::NewFrame();
    after_new_frame(keyboard);
    scene();
    ImGui::Render();
    // Replacing the list here ends the life of pointers that item() returned earlier.
    items_ = std::move(items_in_frame_);
}

std::optional<std::chrono::milliseconds> HeadlessUi::frame(LauncherApp& app) {
    std::optional<std::chrono::milliseconds> result;
    frame([&] { result = update_frame(app); });
    return result;
}

bool HeadlessUi::click(const Scene& scene, std::string_view label) {
    const SeenItem* target = item(label);
    if (!target) return false;
    ImGuiIO& io = ImGui::GetIO();
    // The centre is taken before the first frame, which invalidates target. That frame lets ImGui
    // see the hover; press and release follow. The result says that the widget was drawn, not that
    // it reacted: a disabled one also gives true.
    io.MousePos = target->rect.GetCenter();
    frame(scene);
    io.MouseDown[0] = true;
    frame(scene);
    io.MouseDown[0] = false;
    frame(scene);
    return true;
}

void HeadlessUi::type(LauncherApp& app, std::string_view text) {
    for (char c : text) {
        // Every byte becomes one character, so the text has to be ASCII.
        ImGui::GetIO().AddInputCharacter(static_cast<unsigned char>(c));
        frame(app);
    }
}

void HeadlessUi::press(LauncherApp& app, ImGuiKey key, bool shift) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyShift = shift;
    io.KeysDown[key] = true;
    frame(app);
    io.KeysDown[key] = false;
    frame(app);
    io.KeyShift = false;
}

std::string HeadlessUi::focused() const {
    const ImGuiContext& g = *context_;
    // ImGui can keep a NavId while the focus frame is hidden, for instance after mouse use; that
    // counts as no focus.
    if (g.NavDisableHighlight) return "";
    for (const auto& seen : items_)
        if (seen.id == g.NavId) return seen.label;
    return "";
}

const SeenItem* HeadlessUi::item(std::string_view label) const {
    for (const auto& seen : items_)
        if (seen.label == label) return &seen;
    return nullptr;
}

namespace {

struct GlyphSource {
    const ImFont* font;
    const ImFontGlyph* glyph;
};

void append_utf8(std::string& out, unsigned int codepoint) {
    char buffer[5] = {};
    ImTextCharToUtf8(buffer, codepoint);
    out += buffer;
}

}  // namespace

std::vector<DrawnText> HeadlessUi::texts() const {
    // Every glyph of every font is known by the atlas corner of its quad.
    std::map<std::pair<float, float>, GlyphSource> by_corner;
    // Invisible glyphs such as the blank leave no quad behind and are not entered.
    for (const ImFont* font : ImGui::GetIO().Fonts->Fonts)
        for (const ImFontGlyph& glyph : font->Glyphs)
            if (glyph.Visible) by_corner[{glyph.U0, glyph.V0}] = {font, &glyph};

    std::vector<DrawnText> found;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int list = 0; list < data->CmdListsCount; ++list) {
        const ImVector<ImDrawVert>& vertices = data->CmdLists[list]->VtxBuffer;
        const ImFont* run_font = nullptr;
        float pen = 0.0f;
        // Advances one vertex at a time past other shapes; after a glyph, the other three corners
        // of its quad are skipped.
        for (int i = 0; i + 3 < vertices.Size; ++i) {
            const auto hit = by_corner.find({vertices[i].uv.x, vertices[i].uv.y});
            if (hit == by_corner.end()) continue;
            const auto [font, glyph] = hit->second;
            // The opposite corner must match too, so that a shape sharing one atlas coordinate is
            // not taken for a letter.
            if (vertices[i + 2].uv.x != glyph->U1 || vertices[i + 2].uv.y != glyph->V1) continue;
            // Taking off the glyph's own offset gives the pen position: a quad at x 101 with X0 of
            // 1 was drawn with the pen at 100.
            const float glyph_pen = vertices[i].pos.x - glyph->X0;
            const float line_top = vertices[i].pos.y - glyph->Y0;
            const bool continues = run_font && !found.empty() && font->ConfigData == run_font->ConfigData &&
                                   std::abs(line_top - found.back().position.y) < 0.5f && glyph_pen >= pen - 0.5f &&
                                   found.back().colour == vertices[i].col;
            if (continues) {
                // A gap of 8 pixels with a blank 4 wide gives two blanks. Separate texts on one
                // line in the same font and colour are joined this way as well.
                const float blank = font->FindGlyph(' ')->AdvanceX;
                for (int blanks = static_cast<int>(std::lround((glyph_pen - pen) / blank)); blanks > 0; --blanks)
                    found.back().text += ' ';
            } else {
                found.push_back({"", vertices[i].col, font->FontSize, font->ConfigData->Name[0] == 'm',
                                 ImVec2(glyph_pen, line_top), {}});
            }
            append_utf8(found.back().text, glyph->Codepoint);
            found.back().glyphs.push_back(glyph);
            run_font = font;
            pen = glyph_pen + glyph->AdvanceX;
            i += 3;
        }
    }
    return found;
}

std::optional<DrawnText> HeadlessUi::text(std::string_view contains) const {
    // Blanks at a line's ends leave no glyph to read back, so a search text that kept its own
    // could fail to match.
    const auto trimmed = [](std::string_view s) {
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
        return s;
    };
    for (auto& drawn : texts())
        if (drawn.text.find(trimmed(contains)) != std::string::npos) return drawn;
    return std::nullopt;
}
