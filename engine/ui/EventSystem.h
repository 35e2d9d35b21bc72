#pragma once
// Pointer events for the UI. Each frame, after input, the event system follows every pointer (one per
// finger, and the left mouse button as pointer -1 when the mouse is present and not already acting
// as a touch), ray-casts the canvases at its position, and sends events to handler interfaces on
// components:
//
//   enter / exit        the objects under the pointer, each object of the chain from the hit up
//   down                the nearest object up from the hit that handles it
//   up, click           the object that took the down; click only when released over it undragged
//   initialize potential drag, begin drag, drag, end drag
//                       the nearest object up from the hit that handles drag; dragging starts once
//                       the pointer has moved EventSystem::pixelDragThreshold pixels from the press
//                       (at the first movement when the initialize handler clears useDragThreshold)
//   drop                the nearest handler up from where a drag is released
//   scroll              the nearest handler up from the hit, for the mouse wheel
//
// A handler that throws is logged, and the frame goes on.
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/World.h"
#include "engine/core/math/Vector.h"

namespace Engine {

class GraphicRaycaster;
class Canvas;

struct RaycastResult {
  Ref<GameObject> gameObject;
  Ref<GraphicRaycaster> module;
  int depth = 0;         // draw order within the canvas: larger is on top
  int sortingOrder = 0;  // of the canvas
  Vector2 screenPosition;
  bool IsValid() const { return static_cast<bool>(gameObject); }
};

// One pointer's state, kept by the event system while the pointer lives and updated every frame: a
// handler that keeps it (Keep()) sees the pointer's later positions.
class PointerEventData : public std::enable_shared_from_this<PointerEventData> {
 public:
  enum class InputButton { Left, Right, Middle };

  int pointerId = -1;  // finger id, or -1 for the mouse
  InputButton button = InputButton::Left;
  Vector2 position;       // screen pixels, origin bottom-left
  Vector2 delta;          // since the last frame
  Vector2 pressPosition;  // where the pointer went down
  Vector2 scrollDelta;
  float clickTime = 0;  // real time of the last press
  int clickCount = 0;   // presses on one object less than 0.3 s apart count up
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;

  Ref<GameObject> pointerEnter;     // the object under the pointer that got enter
  Ref<GameObject> pointerPress;     // the object that took the down
  Ref<GameObject> rawPointerPress;  // the object hit at the press, handler or not
  Ref<GameObject> lastPress;
  Ref<GameObject> pointerDrag;
  std::vector<Ref<GameObject>> hovered;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;

  void Use() { used_ = true; }
  bool IsUsed() const { return used_; }
  void Reset() { used_ = false; }
  bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
  // A handle that outlives the call; null for data the event system did not make.
  std::shared_ptr<PointerEventData> Keep() { return weak_from_this().lock(); }

 private:
  bool used_ = false;
};

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& data) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& data) = 0;
};
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& data) = 0;
};
class IDropHandler {
 public:
  virtual ~IDropHandler() = default;
  virtual void OnDrop(PointerEventData& data) = 0;
};
class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& data) = 0;
};

enum class PointerEventKind : std::uint8_t {
  Enter,
  Exit,
  Down,
  Up,
  Click,
  InitializePotentialDrag,
  BeginDrag,
  Drag,
  EndDrag,
  Drop,
  Scroll
};
std::string_view PointerEventKindName(PointerEventKind kind);

class ExecuteEvents {
 public:
  // Calls the handler on every active and enabled component of the object that implements it.
  // True when at least one did.
  static bool Execute(GameObject* target, PointerEventData& data, PointerEventKind kind);
  // Execute on the object, else its parent, and so on; the object that handled it, or null.
  static GameObject* ExecuteHierarchy(GameObject* root, PointerEventData& data, PointerEventKind kind);
  // The nearest object from root up that handles the kind, or null.
  static GameObject* GetEventHandler(GameObject* root, PointerEventKind kind);
  static bool CanHandle(const GameObject* go, PointerEventKind kind);
};

class EventSystem : public WorldSystem {
 public:
  explicit EventSystem(World& world);
  // The current world's event system, or null when no world runs.
  static EventSystem* Current();

  bool IsEnabled() const { return enabled_; }
  // Disabling lets go of every pointer, with up, end drag and exit sent as on release.
  void SetEnabled(bool enabled);
  int pixelDragThreshold = 10;

  void BeginFrame() override;

  // Every raycaster's hits at the data's position, topmost first.
  void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results);
  // Whether the pointer (a finger id, or -1 for the mouse) is over a UI object this frame.
  bool IsPointerOverGameObject(int pointerId = -1) const;
  // The live data of a pointer, or null.
  PointerEventData* Pointer(int pointerId) const;

  // Sends the event to each object the ray cast at the data's position hits (through the given
  // raycaster, or all of them), except the excluded object and its children: how an overlay passes
  // a touch through to the controls below it. Returns the objects where a handler ran.
  std::vector<Ref<GameObject>> ForwardToObjectsBelow(const GameObject* exclude, PointerEventData& data,
                                                     PointerEventKind kind, GraphicRaycaster* raycaster = nullptr);

  GameObject* CurrentSelectedGameObject() const { return selected_.Get(); }
  // Deselects the old object's selectables and selects the new one's.
  void SetSelectedGameObject(GameObject* go);

  void AddRaycaster(GraphicRaycaster* r);
  void RemoveRaycaster(GraphicRaycaster* r);

 private:
  using DataPtr = std::shared_ptr<PointerEventData>;
  void ProcessTouches();
  void ProcessMouse();
  void Raycast(PointerEventData& data);
  void ProcessPress(PointerEventData& data);
  void ProcessRelease(PointerEventData& data, bool isTouch);
  void ProcessMove(PointerEventData& data);
  void ProcessDrag(PointerEventData& data);
  void HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnter);
  void DeselectIfSelectionChanged(GameObject* currentOver);
  void ReleaseAll();

  World& world_;
  bool enabled_ = true;
  std::map<int, DataPtr> pointers_;
  std::vector<Ref<GraphicRaycaster>> raycasters_;
  Ref<GameObject> selected_;
  std::vector<RaycastResult> scratch_;
};

// Finds the graphics of its canvas under a pointer. One on a canvas makes the canvas answer pointers.
class GraphicRaycaster : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  Canvas* canvas() const;
  // Appends the hits at the data's position, topmost first: active, enabled graphics with
  // raycastTarget set whose canvas groups let raycasts through.
  void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results);
};

}  // namespace Engine
