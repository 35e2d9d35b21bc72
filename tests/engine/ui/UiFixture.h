/*
 * Sets up a small UI scene for tests and offers shortcuts for placing widgets, sending touches and
 * seeing what lies under a point. The constructor builds the canvas and its raycaster, and later
 * widgets go below that canvas unless a parent is given. Recorders append the pointer events they
 * get to the fixture's one journal, so a test can compare the order of events across several
 * objects. Input takes effect when frames run, which Tap does itself and the other helpers leave
 * to the test.
 */
#pragma once
// A test world with one screen-space canvas of 1000 x 500 pixels (scale 1) and helpers to place
// widgets and drive pointers.
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/TestWorld.h"

namespace Engine::Testing {

// Records the pointer events its object receives as "name:Event" in a shared journal.
class PointerRecorder : public Component,
                        public IPointerEnterHandler,
                        public IPointerExitHandler,
                        public IPointerDownHandler,
                        public IPointerUpHandler,
                        public IPointerClickHandler,
                        public IInitializePotentialDragHandler,
                        public IBeginDragHandler,
                        public IDragHandler,
                        public IEndDragHandler,
                        public IDropHandler,
                        public IScrollHandler {
 public:
  // Not owned. While it is null, events are dropped.
  std::vector<std::string>* journal = nullptr;
  void OnPointerEnter(PointerEventData&) override { Note("Enter"); }
  void OnPointerExit(PointerEventData&) override { Note("Exit"); }
  void OnPointerDown(PointerEventData&) override { Note("Down"); }
  void OnPointerUp(PointerEventData&) override { Note("Up"); }
  void OnPointerClick(PointerEventData&) override { Note("Click"); }
  void OnInitializePotentialDrag(PointerEventData&) override { Note("InitDrag"); }
  void OnBeginDrag(PointerEventData&) override { Note("BeginDrag"); }
  void OnDrag(PointerEventData&) override { Note("Drag"); }
  void OnEndDrag(PointerEventData&) override { Note("EndDrag"); }
  void OnDrop(PointerEventData&) override { Note("Drop"); }
  void OnScroll(PointerEventData&) override { Note("Scroll"); }

 private:
  // Builds an entry from the object's name, so a recorder called "A" writes "A:Down". Objects
  // sharing a name cannot be told apart in the journal.
  void Note(const char* what) {
    if (journal) journal->push_back(Name() + ":" + what);
  }
};

class UiFixture {
 public:
  UiFixture() {
    // The test world already exists here, so this size replaces the one it started with, and it is
    // in force before the canvas is made.
    Screen::SetResolution(1000, 500, false);
    canvasRect = RectTransform::Create("Canvas");
    canvas = canvasRect->gameObject()->AddComponent<Canvas>();
    raycaster = canvasRect->gameObject()->AddComponent<GraphicRaycaster>();
  }

  World& world() { return tw.world(); }
  InputSystem& input() { return tw.world().GetSystem<InputSystem>(); }
  EventSystem& events() { return tw.world().GetSystem<EventSystem>(); }
  void Frame() { tw.Frames(1); }

  // A rect anchored at the parent's lower-left corner, pivot at its own lower-left.
  RectTransform* Place(const std::string& name, Rect r, RectTransform* parent = nullptr) {
    RectTransform* rt = RectTransform::Create(name, parent ? parent : canvasRect);
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetPivot({0, 0});
    // With both anchors on one point the span between them is zero, so the size delta is the full
    // size of the rect.
    rt->SetSizeDelta(r.Size());
    rt->SetAnchoredPosition({r.x, r.y});
    return rt;
  }
  template <class T = Image>
  T* Widget(const std::string& name, Rect r, RectTransform* parent = nullptr) {
    // T is the one component added besides the rect. A slider, toggle or input field that a test
    // wants to touch gets its Image from the test.
    return Place(name, r, parent)->gameObject()->template AddComponent<T>();
  }
  PointerRecorder* Recorder(const std::string& name, Rect r, RectTransform* parent = nullptr) {
    RectTransform* rt = Place(name, r, parent);
    // The recorder draws nothing, so the image gives the raycast something to hit.
    rt->gameObject()->AddComponent<Image>();
    auto* rec = rt->gameObject()->AddComponent<PointerRecorder>();
    rec->journal = &journal;
    return rec;
  }
  // The topmost object under a screen point, or "" for none.
  std::string TopAt(Vector2 p) {
    // A fresh event that carries just the position; asking this way sends no events and leaves the
    // journal alone.
    PointerEventData d;
    d.position = p;
    std::vector<RaycastResult> hits;
    events().RaycastAll(d, hits);
    // The hits come sorted with the topmost first.
    return hits.empty() ? std::string() : hits.front().gameObject->Name();
  }
  // Touch down, then up a frame later, at one point.
  void Tap(Vector2 p, int finger = 0) {
    input().TouchDown(finger, p);
    input().TouchUp(finger, p);
    // Two frames run, so the effects of both the down and the up are in place when this returns.
    Frame();
    Frame();
  }

  TestWorld tw;
  // The world's objects own these three; the fixture just keeps them at hand.
  RectTransform* canvasRect = nullptr;
  Canvas* canvas = nullptr;
  GraphicRaycaster* raycaster = nullptr;
  std::vector<std::string> journal;
};

}  // namespace Engine::Testing
