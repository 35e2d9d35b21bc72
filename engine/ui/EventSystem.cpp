/*
 * Turns touches and the mouse into pointer events on UI objects. In each frame BeginFrame takes
 * touches, then the mouse; a pointer is raycast first, and its topmost hit then drives press,
 * release, enter and exit, drag and, for the mouse, scroll. What must last between frames sits in
 * one PointerEventData per pointer id in pointers_, with the mouse under -1. ExecuteEvents finds
 * and calls the handlers, and GraphicRaycaster supplies the hits. Handlers may destroy objects, so
 * targets are held as Refs and read again after calls.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <exception>

#include "engine/core/HookCall.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace Engine {
namespace {

// Targets are gathered as Refs before any call, because a handler may add, destroy or disable
// components while this runs; each is checked again just before its turn. The result tells whether
// active handlers were found at the start, so it is true even if the first one switched the others
// off.
template <class H, class F>
bool Run(GameObject* go, const char* what, F&& call) {
  std::vector<Ref<Component>> targets;
  for (auto& c : go->Components())
    if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled()) targets.emplace_back(c.get());
  for (auto& r : targets) {
    Component* c = r.Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    CallHook(c, what, [&] { call(*dynamic_cast<H*>(c)); });
  }
  return !targets.empty();
}

template <class H>
bool Has(const GameObject* go) {
  for (auto& c : go->Components())
    if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled()) return true;
  return false;
}

GameObject* Parent(GameObject* go) {
  Transform* p = go->transform()->Parent();
  return p ? p->gameObject() : nullptr;
}

bool IsUnder(const GameObject* go, const GameObject* root) {
  for (const Transform* t = go->transform(); t; t = t->Parent())
    if (t->gameObject() == root) return true;
  return false;
}

// The nearest ancestor shared by both, where an object counts as its own ancestor: if a is a child
// of b, the result is b. Null when either is null or they sit in separate trees.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
  if (!a || !b) return nullptr;
  for (GameObject* x = a; x; x = Parent(x))
    for (GameObject* y = b; y; y = Parent(y))
      if (x == y) return x;
  return nullptr;
}

constexpr float kDoubleClickTime = 0.3f;

}  // namespace

std::string_view PointerEventKindName(PointerEventKind kind) {
  switch (kind) {
    case PointerEventKind::Enter:
      return "OnPointerEnter";
    case PointerEventKind::Exit:
      return "OnPointerExit";
    case PointerEventKind::Down:
      return "OnPointerDown";
    case PointerEventKind::Up:
      return "OnPointerUp";
    case PointerEventKind::Click:
      return "OnPointerClick";
    case PointerEventKind::InitializePotentialDrag:
      return "OnInitializePotentialDrag";
    case PointerEventKind::BeginDrag:
      return "OnBeginDrag";
    case PointerEventKind::Drag:
      return "OnDrag";
    case PointerEventKind::EndDrag:
      return "OnEndDrag";
    case PointerEventKind::Drop:
      return "OnDrop";
    case PointerEventKind::Scroll:
      return "OnScroll";
  }
  return "?";
}

// ---- ExecuteEvents ------------------------------------------------------------------------------

bool ExecuteEvents::Execute(GameObject* go, PointerEventData& d, PointerEventKind kind) {
  if (!go || !go->IsAlive()) return false;
  switch (kind) {
    case PointerEventKind::Enter:
      return Run<IPointerEnterHandler>(go, "OnPointerEnter", [&](auto& h) { h.OnPointerEnter(d); });
    case PointerEventKind::Exit:
      return Run<IPointerExitHandler>(go, "OnPointerExit", [&](auto& h) { h.OnPointerExit(d); });
    case PointerEventKind::Down:
      return Run<IPointerDownHandler>(go, "OnPointerDown", [&](auto& h) { h.OnPointerDown(d); });
    case PointerEventKind::Up:
      return Run<IPointerUpHandler>(go, "OnPointerUp", [&](auto& h) { h.OnPointerUp(d); });
    case PointerEventKind::Click:
      return Run<IPointerClickHandler>(go, "OnPointerClick", [&](auto& h) { h.OnPointerClick(d); });
    case PointerEventKind::InitializePotentialDrag:
      return Run<IInitializePotentialDragHandler>(go, "OnInitializePotentialDrag",
                                                  [&](auto& h) { h.OnInitializePotentialDrag(d); });
    case PointerEventKind::BeginDrag:
      return Run<IBeginDragHandler>(go, "OnBeginDrag", [&](auto& h) { h.OnBeginDrag(d); });
    case PointerEventKind::Drag:
      return Run<IDragHandler>(go, "OnDrag", [&](auto& h) { h.OnDrag(d); });
    case PointerEventKind::EndDrag:
      return Run<IEndDragHandler>(go, "OnEndDrag", [&](auto& h) { h.OnEndDrag(d); });
    case PointerEventKind::Drop:
      return Run<IDropHandler>(go, "OnDrop", [&](auto& h) { h.OnDrop(d); });
    case PointerEventKind::Scroll:
      return Run<IScrollHandler>(go, "OnScroll", [&](auto& h) { h.OnScroll(d); });
  }
  return false;
}

// Makes the same active-handler test as Execute but calls nothing, so GetEventHandler can search
// for a target without side effects.
bool ExecuteEvents::CanHandle(const GameObject* go, PointerEventKind kind) {
  if (!go || !go->IsAlive()) return false;
  switch (kind) {
    case PointerEventKind::Enter:
      return Has<IPointerEnterHandler>(go);
    case PointerEventKind::Exit:
      return Has<IPointerExitHandler>(go);
    case PointerEventKind::Down:
      return Has<IPointerDownHandler>(go);
    case PointerEventKind::Up:
      return Has<IPointerUpHandler>(go);
    case PointerEventKind::Click:
      return Has<IPointerClickHandler>(go);
    case PointerEventKind::InitializePotentialDrag:
      return Has<IInitializePotentialDragHandler>(go);
    case PointerEventKind::BeginDrag:
      return Has<IBeginDragHandler>(go);
    case PointerEventKind::Drag:
      return Has<IDragHandler>(go);
    case PointerEventKind::EndDrag:
      return Has<IEndDragHandler>(go);
    case PointerEventKind::Drop:
      return Has<IDropHandler>(go);
    case PointerEventKind::Scroll:
      return Has<IScrollHandler>(go);
  }
  return false;
}

GameObject* ExecuteEvents::GetEventHandler(GameObject* root, PointerEventKind kind) {
  for (GameObject* go = root; go; go = Parent(go))
    if (CanHandle(go, kind)) return go;
  return nullptr;
}

// Climbs to the first object with a handler for kind and stops there, so parents further up do not
// see the event. Null means either that nothing handled it or that the handling object was
// destroyed during the call.
GameObject* ExecuteEvents::ExecuteHierarchy(GameObject* root, PointerEventData& d, PointerEventKind kind) {
  for (GameObject* go = root; go; go = Parent(go)) {
    Ref<GameObject> keep(go);
    if (Execute(go, d, kind)) return keep.Get();
    if (!keep) return nullptr;
  }
  return nullptr;
}

// ---- raycasting ---------------------------------------------------------------------------------

Canvas* GraphicRaycaster::canvas() const { return GetComponent<Canvas>(); }

void GraphicRaycaster::OnEnable() { World::Require().GetSystem<EventSystem>().AddRaycaster(this); }

void GraphicRaycaster::OnDisable() {
  if (World* w = World::Current())
    if (auto* es = w->FindSystem<EventSystem>()) es->RemoveRaycaster(this);
}

namespace {

// Visits parents before children and numbers the enabled graphics as it goes, so a later one has a
// greater depth. Graphics that are missed by the point still take a number: with a background, a
// label and an icon in that order, hits on the first and last have depths 1 and 3.
struct Walker {
  Vector2 point;
  GraphicRaycaster* module;
  int sortingOrder;
  int depth = 0;
  std::vector<RaycastResult> hits;

  void Visit(Transform* t, bool blocks) {
    GameObject* go = t->gameObject();
    if (!go->ActiveInHierarchy()) return;
    for (auto* g : go->GetComponents<CanvasGroup>()) {
      if (!g->Enabled()) continue;
      // A group that ignores its parents replaces the inherited answer with its own flag; any
      // other group can only narrow it. blocks is passed by value, so the change reaches this
      // object and its descendants but not its siblings.
      blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
    }
    for (auto* g : go->GetComponents<Graphic>()) {
      if (!g->Enabled()) continue;
      ++depth;
      if (blocks && g->raycastTarget && g->Raycast(point)) hits.push_back({go, module, depth, sortingOrder, point});
    }
    for (int i = 0; i < t->ChildCount(); ++i) Visit(t->GetChild(i), blocks);
  }
};

}  // namespace

// Appends to results without clearing them. Layout is updated first so that the test uses current
// rects. Hits carry the root canvas's sorting order, even when this raycaster sits on a nested
// canvas.
void GraphicRaycaster::Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) {
  Canvas* c = canvas();
  if (!c || !c->IsActiveAndEnabled()) return;
  c->UpdateLayout();
  Walker w{data.position, this, c->RootCanvas()->sortingOrder};
  // Groups above the canvas count too.
  bool blocks = true;
  if (Transform* p = transform()->Parent()) blocks = CanvasGroup::AllowsRaycasts(p->gameObject());
  w.Visit(transform(), blocks);
  std::stable_sort(w.hits.begin(), w.hits.end(), [](const auto& a, const auto& b) { return a.depth > b.depth; });
  results.insert(results.end(), w.hits.begin(), w.hits.end());
}

// ---- the event system ---------------------------------------------------------------------------

EventSystem::EventSystem(World& world) : world_(world) {
  // Made first, so input is read before pointers are processed in each frame.
  world.GetSystem<InputSystem>();
}

EventSystem* EventSystem::Current() {
  World* w = World::Current();
  return w ? &w->GetSystem<EventSystem>() : nullptr;
}

void EventSystem::AddRaycaster(GraphicRaycaster* r) {
  for (auto& x : raycasters_)
    if (x.Get() == r) return;
  raycasters_.emplace_back(r);
}

void EventSystem::RemoveRaycaster(GraphicRaycaster* r) {
  std::erase_if(raycasters_, [r](const Ref<GraphicRaycaster>& x) { return !x || x.Get() == r; });
}

void EventSystem::RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) {
  results.clear();
  std::erase_if(raycasters_, [](const Ref<GraphicRaycaster>& x) { return !x; });
  // Later raycasters first, so that among equal sorting orders the later canvas wins.
  auto modules = raycasters_;
  for (auto it = modules.rbegin(); it != modules.rend(); ++it)
    if (GraphicRaycaster* r = it->Get(); r && r->IsActiveAndEnabled()) r->Raycast(data, results);
  // Each raycaster's hits come topmost first already; only the canvases' orders remain to sort.
  std::stable_sort(results.begin(), results.end(),
                   [](const RaycastResult& a, const RaycastResult& b) { return a.sortingOrder > b.sortingOrder; });
}

PointerEventData* EventSystem::Pointer(int id) const {
  auto it = pointers_.find(id);
  return it == pointers_.end() ? nullptr : it->second.get();
}

bool EventSystem::IsPointerOverGameObject(int id) const {
  PointerEventData* d = Pointer(id);
  return d && d->pointerCurrentRaycast.IsValid();
}

// selected_ changes before any callback, so an OnDeselect handler already sees the new selection.
// An object without an active Selectable can be selected too; it just gets no OnSelect.
void EventSystem::SetSelectedGameObject(GameObject* go) {
  if (selected_.Get() == go) return;
  Ref<GameObject> old = selected_;
  selected_ = go;
  if (GameObject* o = old.Get())
    for (auto* s : o->GetComponents<Selectable>())
      if (s->IsActiveAndEnabled()) s->OnDeselect();
  if (GameObject* n = selected_.Get())
    for (auto* s : n->GetComponents<Selectable>())
      if (s->IsActiveAndEnabled()) s->OnSelect();
}

// Looks upwards for the nearest active Selectable, so a press on a button's label counts as the
// button. The selection is only cleared here, when the press lands on another control or on none;
// the new control is not selected by this call.
void EventSystem::DeselectIfSelectionChanged(GameObject* currentOver) {
  GameObject* selectable = nullptr;
  for (GameObject* go = currentOver; go && !selectable; go = Parent(go))
    for (auto* s : go->GetComponents<Selectable>())
      if (s->IsActiveAndEnabled()) {
        selectable = go;
        break;
      }
  if (selectable != selected_.Get()) SetSelectedGameObject(nullptr);
}

void EventSystem::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!enabled) ReleaseAll();
}

// The map is emptied before handlers run, so Pointer finds none of these ids during the releases.
// The mouse is released as a touch as well, because its entry goes away and only that path sends
// exit to what it hovers.
void EventSystem::ReleaseAll() {
  auto pointers = std::move(pointers_);
  pointers_.clear();
  for (auto& [id, d] : pointers) {
    ProcessRelease(*d, true);
  }
}

// Delivers to the hit objects themselves, topmost first, without climbing to their parents.
// Objects at or below exclude are skipped, and so are those an earlier handler destroyed. A null
// raycaster means all of them are asked.
std::vector<Ref<GameObject>> EventSystem::ForwardToObjectsBelow(const GameObject* exclude, PointerEventData& data,
                                                                PointerEventKind kind, GraphicRaycaster* raycaster) {
  std::vector<RaycastResult> hits;
  if (raycaster) {
    raycaster->Raycast(data, hits);
  } else {
    RaycastAll(data, hits);
  }
  std::vector<Ref<GameObject>> reached;
  for (auto& h : hits) {
    GameObject* go = h.gameObject.Get();
    if (!go || (exclude && IsUnder(go, exclude))) continue;
    if (ExecuteEvents::Execute(go, data, kind)) reached.push_back(h.gameObject);
  }
  return reached;
}

void EventSystem::BeginFrame() {
  // Done before the enabled_ test, so a hidden object loses the selection even while pointer
  // processing is off.
  if (GameObject* s = selected_.Get(); s && !s->ActiveInHierarchy()) SetSelectedGameObject(nullptr);
  if (!enabled_) return;
  ProcessTouches();
  ProcessMouse();
}

void EventSystem::Raycast(PointerEventData& data) {
  RaycastAll(data, scratch_);
  data.pointerCurrentRaycast = scratch_.empty() ? RaycastResult{} : scratch_.front();
  scratch_.clear();
}

void EventSystem::ProcessTouches() {
  InputSystem& input = world_.GetSystem<InputSystem>();
  std::vector<int> seen;
  for (const Touch& t : input.Touches()) {
    seen.push_back(t.fingerId);
    auto [it, created] = pointers_.try_emplace(t.fingerId);
    if (created) it->second = std::make_shared<PointerEventData>();
    // This extra shared pointer keeps the data alive if a handler disables the system, since
    // ReleaseAll then empties pointers_ in the middle of this touch.
    DataPtr data = it->second;
    PointerEventData& d = *data;
    d.Reset();
    d.pointerId = t.fingerId;
    d.button = PointerEventData::InputButton::Left;
    d.delta = created ? Vector2{} : t.position - d.position;
    d.position = t.position;
    d.scrollDelta = {};
    // A finger first seen after its Began phase still gets a press. One that is new and already
    // Ended is pressed and released in the same pass, so a quick tap is not lost.
    bool pressed = created || t.phase == TouchPhase::Began;
    bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    Raycast(d);
    if (pressed) ProcessPress(d);
    if (released) {
      ProcessRelease(d, true);
      pointers_.erase(t.fingerId);
    } else {
      ProcessMove(d);
      ProcessDrag(d);
    }
  }
  // A finger that vanished without an end (the input was reset) is let go.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    // The mouse entry at -1 is not a touch; without the sign test it would be released here every
    // frame.
    if (it->first >= 0 && std::find(seen.begin(), seen.end(), it->first) == seen.end()) {
      DataPtr d = it->second;
      it = pointers_.erase(it);
      ProcessRelease(*d, true);
    } else {
      ++it;
    }
  }
}

void EventSystem::ProcessMouse() {
  InputSystem& input = world_.GetSystem<InputSystem>();
  if (!input.MousePresent() || input.SimulatesTouchWithMouse()) return;
  auto [it, created] = pointers_.try_emplace(-1);
  if (created) {
    it->second = std::make_shared<PointerEventData>();
    // Without this the first delta would be the whole distance from the default position to the
    // mouse.
    it->second->position = input.MousePosition();
  }
  DataPtr data = it->second;
  PointerEventData& d = *data;
  d.Reset();
  d.pointerId = -1;
  d.button = PointerEventData::InputButton::Left;
  d.delta = input.MousePosition() - d.position;
  d.position = input.MousePosition();
  d.scrollDelta = input.MouseScrollDelta();
  Raycast(d);
  if (input.GetMouseButtonDown(0)) ProcessPress(d);
  if (input.GetMouseButtonUp(0)) {
    ProcessRelease(d, false);
    // The pointer stays: what is under it now gets enter.
    HandlePointerExitAndEnter(d, d.pointerCurrentRaycast.gameObject.Get());
  }
  ProcessMove(d);
  ProcessDrag(d);
  if (d.scrollDelta.x != 0 || d.scrollDelta.y != 0) {
    // The wheel goes to the nearest scroll handler at or above the hit object, so a list can
    // scroll while the pointer is over one of its rows.
    GameObject* target =
        ExecuteEvents::GetEventHandler(d.pointerCurrentRaycast.gameObject.Get(), PointerEventKind::Scroll);
    if (target) ExecuteEvents::Execute(target, d, PointerEventKind::Scroll);
  }
}

void EventSystem::ProcessPress(PointerEventData& d) {
  GameObject* over = d.pointerCurrentRaycast.gameObject.Get();
  d.eligibleForClick = true;
  d.delta = {};
  d.dragging = false;
  d.useDragThreshold = true;
  d.pressPosition = d.position;
  d.pointerPressRaycast = d.pointerCurrentRaycast;
  DeselectIfSelectionChanged(over);
  // For a new finger ProcessMove has not run yet, so enter is sent here to arrive before down.
  if (d.pointerEnter.Get() != over) HandlePointerExitAndEnter(d, over);
  over = d.pointerCurrentRaycast.gameObject.Get();  // a handler may have destroyed it

  GameObject* pressed = ExecuteEvents::ExecuteHierarchy(over, d, PointerEventKind::Down);
  // An object that handles click but not down must still become pointerPress, because
  // ProcessRelease clicks only an object that was pressed.
  if (!pressed) pressed = ExecuteEvents::GetEventHandler(over, PointerEventKind::Click);
  float now = static_cast<float>(world_.GetTime().realtimeSinceStartup);
  // Mouse clicks on one object pressed at 1.0, 1.25 and 1.75 seconds count 1, 2 and 1, as the gaps
  // are 0.25 and 0.5 against 0.3. If a drag took the last press away, lastPress is null and the
  // count starts over.
  if (pressed && pressed == d.lastPress.Get() && now - d.clickTime < kDoubleClickTime) {
    ++d.clickCount;
  } else {
    d.clickCount = 1;
  }
  d.clickTime = now;
  d.pointerPress = pressed;
  d.rawPointerPress = over;
  // Chosen apart from the press target, so it may be a parent of it. The drag itself waits for
  // ProcessDrag to see enough movement.
  d.pointerDrag = ExecuteEvents::GetEventHandler(over, PointerEventKind::Drag);
  if (GameObject* drag = d.pointerDrag.Get())
    ExecuteEvents::Execute(drag, d, PointerEventKind::InitializePotentialDrag);
}

// Up comes first, then click or drop, then end drag, and for a touch exit comes last. Drop runs
// while pointerDrag is still set, so its handler can tell what was dragged.
void EventSystem::ProcessRelease(PointerEventData& d, bool isTouch) {
  GameObject* over = d.pointerCurrentRaycast.gameObject.Get();
  if (GameObject* press = d.pointerPress.Get()) ExecuteEvents::Execute(press, d, PointerEventKind::Up);
  GameObject* clickHandler = ExecuteEvents::GetEventHandler(over, PointerEventKind::Click);
  GameObject* press = d.pointerPress.Get();
  // Click needs the release to find the same click handler that was pressed, so sliding from one
  // button to another gives none. Drop is considered only when there is no click.
  if (press && press == clickHandler && d.eligibleForClick) {
    ExecuteEvents::Execute(press, d, PointerEventKind::Click);
  } else if (d.pointerDrag && d.dragging) {
    ExecuteEvents::ExecuteHierarchy(over, d, PointerEventKind::Drop);
  }
  d.eligibleForClick = false;
  d.lastPress = d.pointerPress;
  d.pointerPress = nullptr;
  d.rawPointerPress = nullptr;
  if (GameObject* drag = d.pointerDrag.Get(); drag && d.dragging)
    ExecuteEvents::Execute(drag, d, PointerEventKind::EndDrag);
  d.dragging = false;
  d.pointerDrag = nullptr;
  if (isTouch) HandlePointerExitAndEnter(d, nullptr);
}

void EventSystem::ProcessMove(PointerEventData& d) {
  HandlePointerExitAndEnter(d, d.pointerCurrentRaycast.gameObject.Get());
}

void EventSystem::ProcessDrag(PointerEventData& d) {
  GameObject* drag = d.pointerDrag.Get();
  if (!drag || !d.IsPointerMoving() || world_.GetSystem<InputSystem>().CursorLockState() == CursorLockMode::Locked)
    return;
  if (!d.dragging) {
    float threshold = static_cast<float>(pixelDragThreshold);
    // Measured from the press position, so slow movement adds up over frames. With a threshold of
    // 10, a move of (6, 8) gives 36 + 64 = 100, which reaches 10 * 10 and starts the drag.
    bool far = (d.pressPosition - d.position).SqrMagnitude() >= threshold * threshold;
    if (!d.useDragThreshold || far) {
      ExecuteEvents::Execute(drag, d, PointerEventKind::BeginDrag);
      d.dragging = true;
    }
  }
  if (!d.dragging) return;
  // When the drag belongs to a different object, the press is given up: a button inside a
  // draggable list gets its up event, and no click, once the list starts to move.
  if (GameObject* press = d.pointerPress.Get(); press && press != d.pointerDrag.Get()) {
    ExecuteEvents::Execute(press, d, PointerEventKind::Up);
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
  }
  // Read again because the handlers above may have destroyed the target. The frame that begins a
  // drag also sends its first OnDrag.
  if (GameObject* target = d.pointerDrag.Get()) ExecuteEvents::Execute(target, d, PointerEventKind::Drag);
}

// Keeps d.hovered to the objects entered and not yet left. Moving from C in A/B/C to D in A/D, the
// common root is A: C and then B get exit, D gets enter, and A stays hovered without an event.
void EventSystem::HandlePointerExitAndEnter(PointerEventData& d, GameObject* newEnter) {
  std::erase_if(d.hovered, [](const Ref<GameObject>& r) { return !r; });
  // Reached when the pointer is over nothing now, or when the object it was over is gone and there
  // is no old path to climb. Whatever is still hovered gets exit, from a list moved out first so
  // that handlers cannot change it during the loop.
  if (!newEnter || !d.pointerEnter) {
    auto hovered = std::move(d.hovered);
    d.hovered.clear();
    for (auto& r : hovered)
      if (GameObject* h = r.Get()) ExecuteEvents::Execute(h, d, PointerEventKind::Exit);
    if (!newEnter) {
      d.pointerEnter = nullptr;
      return;
    }
  }
  if (d.pointerEnter.Get() == newEnter) return;
  GameObject* common = CommonRoot(d.pointerEnter.Get(), newEnter);
  // Exit from the old object up to (not including) the common root, then enter down from it.
  for (GameObject* go = d.pointerEnter.Get(); go && go != common; go = Parent(go)) {
    // The exit handler may destroy go, and then its parent can no longer be asked for.
    Ref<GameObject> keep(go);
    ExecuteEvents::Execute(go, d, PointerEventKind::Exit);
    std::erase_if(d.hovered, [go](const Ref<GameObject>& r) { return r.Get() == go; });
    if (!keep) break;
  }
  d.pointerEnter = newEnter;
  // Built from the new object upwards, so that object gets enter before its parents do. Collecting
  // the chain before any call keeps handlers that move or destroy objects from upsetting the
  // climb.
  std::vector<Ref<GameObject>> chain;
  for (GameObject* go = newEnter; go && go != common; go = Parent(go)) chain.emplace_back(go);
  for (auto& r : chain) {
    if (GameObject* go = r.Get()) ExecuteEvents::Execute(go, d, PointerEventKind::Enter);
    if (r) d.hovered.push_back(r);
  }
}

}  // namespace Engine
