#pragma once
// Multicast events. Handlers may add or remove handlers, or switch controllers, while the event is
// being raised: removed handlers are not called again, added ones wait for the next raise.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Engine {

using ListenerId = std::uint64_t;

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  ListenerId Add(Handler handler, const void* owner = nullptr) {
    ListenerId id = nextId_++;
    entries_.push_back({id, owner, std::move(handler)});
    return id;
  }
  ListenerId operator+=(Handler handler) { return Add(std::move(handler)); }

  bool Remove(ListenerId id) {
    for (auto& e : entries_) {
      if (e.id == id && e.handler) {
        Drop(e);
        CompactIfIdle();
        return true;
      }
    }
    return false;
  }
  // Removes every handler added with this owner.
  void RemoveAll(const void* owner) {
    for (auto& e : entries_)
      if (e.owner == owner && e.handler) Drop(e);
    CompactIfIdle();
  }
  void Clear() {
    for (auto& e : entries_)
      if (e.handler) Drop(e);
    CompactIfIdle();
  }

  bool Empty() const {
    for (auto& e : entries_)
      if (e.handler) return false;
    return true;
  }
  std::size_t Count() const {
    std::size_t n = 0;
    for (auto& e : entries_) n += static_cast<bool>(e.handler);
    return n;
  }

  // A handler that throws ends this raise; the exception goes on to the caller, and the event is
  // left as after a normal raise.
  void Invoke(Args... args) {
    const Raise raise(*this);
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (!entries_[i].handler) continue;
      // A copy, so a handler that removes itself keeps running to its end.
      Handler h = entries_[i].handler;
      h(args...);
    }
  }
  void operator()(Args... args) { Invoke(args...); }
  // True while handlers are being called, including nested raises.
  bool Raising() const { return depth_ > 0; }

 private:
  struct Entry {
    ListenerId id;
    const void* owner;
    Handler handler;
  };
  // Counts one raise for as long as it runs, however it ends.
  struct Raise {
    explicit Raise(Event& e) : event(e) { ++event.depth_; }
    ~Raise() {
      --event.depth_;
      event.CompactIfIdle();
    }
    Raise(const Raise&) = delete;
    Raise& operator=(const Raise&) = delete;
    Event& event;
  };
  void Drop(Entry& e) {
    e.handler = nullptr;
    ++dead_;
  }
  void CompactIfIdle() {
    if (depth_ == 0 && dead_ > 0) {
      std::erase_if(entries_, [](const Entry& x) { return !x.handler; });
      dead_ = 0;
    }
  }

  std::vector<Entry> entries_;
  ListenerId nextId_ = 1;
  int depth_ = 0;
  int dead_ = 0;
};

// A list of listener objects raised in turn, tolerant of changes while raised in the same way.
template <class Listener>
class ListenerList {
 public:
  void Add(Listener* l) {
    for (auto* x : items_)
      if (x == l) return;
    items_.push_back(l);
  }
  void Remove(Listener* l) {
    for (auto& x : items_)
      if (x == l) {
        x = nullptr;
        if (depth_ == 0) Compact();
        return;
      }
  }
  // As Event::Invoke: a listener that throws ends the pass and leaves the list as after a normal one.
  template <class F>
  void ForEach(F&& f) {
    const Pass pass(*this);
    const std::size_t n = items_.size();
    for (std::size_t i = 0; i < n; ++i)
      if (items_[i]) f(*items_[i]);
  }
  bool Raising() const { return depth_ > 0; }
  std::size_t Count() const {
    std::size_t n = 0;
    for (auto* x : items_) n += x != nullptr;
    return n;
  }

 private:
  struct Pass {
    explicit Pass(ListenerList& l) : list(l) { ++list.depth_; }
    ~Pass() {
      if (--list.depth_ == 0) list.Compact();
    }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    ListenerList& list;
  };
  void Compact() { std::erase(items_, nullptr); }
  std::vector<Listener*> items_;
  int depth_ = 0;
};

}  // namespace Engine
