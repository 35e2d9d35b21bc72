/*
 * Runs one Dear ImGui frame per engine frame and wraps its widgets for OnGUI hooks. Render copies
 * the engine's input into ImGui, opens the frame, lets the hooks submit widgets, then closes it
 * and leaves the draw lists in the context. Each widget call first goes through Enter, which makes
 * the current world's context current or refuses when no frame is open. ImGui's current context is
 * global state, so the system's own methods put the previous one back when they are done.
 */
#include "engine/ui/Gui.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <cstdarg>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"

namespace Engine {
namespace {

// The keys passed on to ImGui. The engine's key codes themselves index io.KeysDown, so a code
// listed here must be smaller than that array.
constexpr std::pair<ImGuiKey, KeyCode> kKeys[] = {
    {ImGuiKey_Tab, KeyCode::Tab},
    {ImGuiKey_LeftArrow, KeyCode::LeftArrow},
    {ImGuiKey_RightArrow, KeyCode::RightArrow},
    {ImGuiKey_UpArrow, KeyCode::UpArrow},
    {ImGuiKey_DownArrow, KeyCode::DownArrow},
    {ImGuiKey_PageUp, KeyCode::PageUp},
    {ImGuiKey_PageDown, KeyCode::PageDown},
    {ImGuiKey_Home, KeyCode::Home},
    {ImGuiKey_End, KeyCode::End},
    {ImGuiKey_Insert, KeyCode::Insert},
    {ImGuiKey_Delete, KeyCode::Delete},
    {ImGuiKey_Backspace, KeyCode::Backspace},
    {ImGuiKey_Space, KeyCode::Space},
    {ImGuiKey_Enter, KeyCode::Return},
    {ImGuiKey_Escape, KeyCode::Escape},
    {ImGuiKey_KeyPadEnter, KeyCode::KeypadEnter},
    {ImGuiKey_A, KeyCode::A},
    {ImGuiKey_C, KeyCode::C},
    {ImGuiKey_V, KeyCode::V},
    {ImGuiKey_X, KeyCode::X},
    {ImGuiKey_Y, KeyCode::Y},
    {ImGuiKey_Z, KeyCode::Z},
};

void LogRecovery(void*, const char* fmt, ...) {
  // A longer message is cut to 511 characters and the terminator.
  char buffer[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  Log::Warning("GUI: {0}", std::string(buffer));
}

// Sets the current world's GUI context for the call; false outside the GUI frame.
bool Enter() {
  World* w = World::Current();
  GuiSystem* g = w ? w->FindSystem<GuiSystem>() : nullptr;
  // Widgets need a frame between NewFrame and Render, and inFrame_ is set for just the stretch in
  // which the hooks run.
  if (!g || !g->InFrame()) return false;
  // The context stays current after the widget call; Render restores the earlier one once the
  // hooks are done.
  ImGui::SetCurrentContext(g->Context());
  return true;
}

// ImGui takes NUL-terminated strings, which a string_view does not promise. The temporary copy
// lives until the end of the full expression, long enough for the call it is passed to.
std::string Z(std::string_view s) { return std::string(s); }

}  // namespace

GuiSystem::GuiSystem(World& world) : world_(world) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no settings file: windows are placed by code
  io.LogFilename = nullptr;
  // Tells ImGui at which KeysDown index to look for each of its keys; Render fills those same
  // indexes.
  for (const auto& [imgui, key] : kKeys) io.KeyMap[imgui] = static_cast<int>(key);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // NewFrame requires a built atlas, and building it here lets frames run without a drawing
  // backend. The pixels remain the atlas's property.
  io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);  // builds the font atlas
  ImGui::SetCurrentContext(previous ? previous : context_);
}

GuiSystem::~GuiSystem() {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::DestroyContext(context_);
  // When this context was the current one, nothing is left to return to, so the current context
  // becomes null instead of dangling.
  ImGui::SetCurrentContext(previous == context_ ? nullptr : previous);
}

const ImDrawData* GuiSystem::DrawData() const {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context_);
  // Null until a first frame has been rendered. The data belongs to the context and is overwritten
  // by the next frame.
  const ImDrawData* d = ImGui::GetDrawData();
  ImGui::SetCurrentContext(previous);
  return d;
}

void GuiSystem::Render() {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  InputSystem& in = world_.GetSystem<InputSystem>();
  const Vector2 screen{static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
  io.DisplaySize = ImVec2(screen.x, screen.y);
  // ImGui requires a positive time step, so a zero delta, as in a paused or first frame, is raised
  // to 0.0001 s.
  io.DeltaTime = std::max(world_.GetTime().unscaledDeltaTime, 1e-4f);

  // The mouse, or on a phone the first finger, is ImGui's pointer.
  Vector2 pointer{-FLT_MAX, -FLT_MAX};
  // In ImGui's order: left, right, middle. A finger drives only the first.
  bool down[3] = {false, false, false};
  io.MouseWheel = io.MouseWheelH = 0;
  if (in.MousePresent()) {
    pointer = in.MousePosition();
    for (int b = 0; b < 3; ++b) down[b] = in.GetMouseButton(b);
    io.MouseWheel = in.MouseScrollDelta().y;
    io.MouseWheelH = in.MouseScrollDelta().x;
  } else if (in.TouchCount() > 0) {
    Touch t = in.GetTouch(0);
    pointer = t.position;
    // In the frame a finger lifts, its position is still passed on with the button up, so the
    // release lands on the widget it was over. Without a touch the pointer goes back to -FLT_MAX,
    // ImGui's mark for no mouse.
    down[0] = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
  }
  // Input counts y from the bottom and ImGui from the top: on a screen 1080 high, y 1000 becomes
  // 80. The no-pointer mark must pass through unflipped.
  io.MousePos = pointer.x == -FLT_MAX ? ImVec2(-FLT_MAX, -FLT_MAX) : ImVec2(pointer.x, screen.y - pointer.y);
  for (int b = 0; b < 3; ++b) io.MouseDown[b] = down[b];
  for (const auto& [imgui, key] : kKeys) io.KeysDown[static_cast<int>(key)] = in.GetKey(key);
  io.KeyCtrl = in.GetKey(KeyCode::LeftControl) || in.GetKey(KeyCode::RightControl);
  io.KeyShift = in.GetKey(KeyCode::LeftShift) || in.GetKey(KeyCode::RightShift);
  io.KeyAlt = in.GetKey(KeyCode::LeftAlt) || in.GetKey(KeyCode::RightAlt);
  // Typed text travels apart from the key states, which serve for editing and shortcuts.
  if (!in.InputString().empty()) io.AddInputCharactersUTF8(in.InputString().c_str());

  ImGui::NewFrame();
  inFrame_ = true;
  world_.CallGuiHooks();
  // A hook may have switched contexts, and the recovery and Render below must act on this one.
  ImGui::SetCurrentContext(context_);
  inFrame_ = false;
  // A hook that threw, or forgot an EndWindow, leaves windows open: close them rather than fail.
  ImGui::ErrorCheckEndFrameRecover(LogRecovery, nullptr);
  ImGui::Render();
  ImGui::SetCurrentContext(previous ? previous : context_);
}

// ---- widgets ------------------------------------------------------------------------------------

bool Gui::Active() { return Enter(); }

bool Gui::BeginWindow(std::string_view title, Rect area) {
  if (!Enter()) return false;
  ImGui::SetNextWindowPos(ImVec2(area.x, area.y), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(area.width, area.height), ImGuiCond_Always);
  // False can also mean that the window is clipped away, with ImGui's window still begun; that is
  // why EndWindow is needed either way. Outside a frame both calls do nothing, so the pair stays
  // balanced.
  return ImGui::Begin(Z(title).c_str(), nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse);
}

void Gui::EndWindow() {
  if (Enter()) ImGui::End();
}

bool Gui::BeginArea(std::string_view id, Rect area) {
  if (!Enter()) return false;
  ImGui::SetNextWindowPos(ImVec2(area.x, area.y), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(area.width, area.height), ImGuiCond_Always);
  return ImGui::Begin(Z(id).c_str(), nullptr,
                      ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove);
}

void Gui::EndArea() {
  if (Enter()) ImGui::End();
}

void Gui::Label(std::string_view text) {
  if (Enter()) ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

void Gui::Box(std::string_view text, Vector2 size) {
  if (!Enter()) return;
  // The text doubles as the child region's id.
  std::string id = "##box" + std::string(text);
  ImGui::BeginChild(id.c_str(), ImVec2(size.x, size.y), true);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::EndChild();
}

bool Gui::Button(std::string_view text) { return Enter() && ImGui::Button(Z(text).c_str()); }

bool Gui::Toggle(std::string_view label, bool& value) { return Enter() && ImGui::Checkbox(Z(label).c_str(), &value); }

bool Gui::Slider(std::string_view label, float& value, float min, float max) {
  return Enter() && ImGui::SliderFloat(Z(label).c_str(), &value, min, max);
}

bool Gui::SliderInt(std::string_view label, int& value, int min, int max) {
  return Enter() && ImGui::SliderInt(Z(label).c_str(), &value, min, max);
}

bool Gui::TextField(std::string_view label, std::string& text) {
  // The std::string overload from imgui_stdlib resizes the text as the player types, so there is
  // no fixed length limit here.
  return Enter() && ImGui::InputText(Z(label).c_str(), &text);
}

bool Gui::SelectionGrid(std::string_view id, int& selected, const std::vector<std::string>& items, int columns) {
  if (!Enter()) return false;
  // At least one column, since the count is a divisor below.
  columns = std::max(1, columns);
  bool changed = false;
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  // Shares the width left after the gaps: 320 pixels, 4 columns and a gap of 8 give (320 - 24) / 4
  // = 74. The floor of 1 matters because a Selectable takes width 0 as all the room there is.
  const float cell = std::max(
      1.0f, (ImGui::GetContentRegionAvail().x - gap * static_cast<float>(columns - 1)) / static_cast<float>(columns));
  ImGui::PushID(Z(id).c_str());
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i % static_cast<std::size_t>(columns) != 0) ImGui::SameLine();
    // The index as id keeps items with equal texts apart.
    ImGui::PushID(static_cast<int>(i));
    // Clicking the item already selected reports no change. A selected value outside the list,
    // such as -1, highlights nothing.
    if (ImGui::Selectable(items[i].c_str(), selected == static_cast<int>(i), 0, ImVec2(cell, 0)) &&
        selected != static_cast<int>(i)) {
      selected = static_cast<int>(i);
      changed = true;
    }
    ImGui::PopID();
  }
  ImGui::PopID();
  return changed;
}

void Gui::SameLine(float offsetFromStart) {
  // Zero tells ImGui to continue right after the last item; negative offsets are treated the same.
  if (Enter()) ImGui::SameLine(offsetFromStart > 0 ? offsetFromStart : 0.0f);
}

void Gui::Space(float pixels) {
  if (Enter()) ImGui::Dummy(ImVec2(0, pixels));
}

void Gui::SetNextItemWidth(float pixels) {
  if (Enter()) ImGui::SetNextItemWidth(pixels);
}

float Gui::AvailableWidth() { return Enter() ? ImGui::GetContentRegionAvail().x : 0.0f; }

bool Gui::BeginScrollView(std::string_view id, Vector2 size) {
  return Enter() && ImGui::BeginChild(Z(id).c_str(), ImVec2(size.x, size.y), false);
}

void Gui::EndScrollView() {
  if (Enter()) ImGui::EndChild();
}

Rect Gui::LastItemScreenRect() {
  if (!Enter()) return {};
  ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  float h = ImGui::GetIO().DisplaySize.y;
  // Flipping y swaps the edges: on a screen 600 high, an item from 100 to 130 below the top spans
  // 470 to 500 from the bottom, so hi.y yields the minimum.
  return Rect::MinMaxRect(lo.x, h - hi.y, hi.x, h - lo.y);
}

}  // namespace Engine
