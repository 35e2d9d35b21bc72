/*
 * Pairs a vector of separately allocated entries with a hash map from key to position in that
 * vector. Lookups go through the map and then index the vector; iteration walks the vector alone.
 * New entries come in through try_emplace, which the other inserting methods and copying call. It,
 * erase and clear change both parts together, because lookups rely on the map holding i for the
 * key of entries_[i].
 */
#pragma once
// The list and dictionary whose stored texts name them as lists and dictionaries. A plain
// std::vector is stored as an array ("T[]") and a std::map as a sorted dictionary.
//
// Dictionary keeps its entries in insertion order, as stored parameter tables and profile
// records expect when they are written and read back, and finds keys through a hash index.
// Entries never move once inserted, so their addresses stay valid until they are erased.
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Game::GlobalComponent {

// A distinct type with no state of its own, so overloads and template specialisations can tell it
// from std::vector.
template <class T>
class List : public std::vector<T> {
 public:
  using std::vector<T>::vector;
};

// A key is stored twice, in its entry and in the index, so K must be copyable.
template <class K, class V, class Hash = std::hash<K>>
class Dictionary {
 public:
  using key_type = K;
  using mapped_type = V;
  using value_type = std::pair<const K, V>;
  using size_type = std::size_t;

 private:
  using Entries = std::vector<std::unique_ptr<std::pair<const K, V>>>;

 public:
  // Wraps the vector's iterator and dereferences twice, so callers see the pair and not the
  // pointer that owns it. Inserting can reallocate the vector and invalidate iterators, even
  // though references to the pairs stay good.
  template <bool Const>
  class Iterator {
    using Base = std::conditional_t<Const, typename Entries::const_iterator, typename Entries::iterator>;

   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::pair<const K, V>;
    using difference_type = std::ptrdiff_t;
    using reference = std::conditional_t<Const, const value_type&, value_type&>;
    using pointer = std::conditional_t<Const, const value_type*, value_type*>;

    Iterator() = default;
    explicit Iterator(Base it) : it_(it) {}
    // Converts one way only: a mutable iterator becomes a const one.
    template <bool C = Const, class = std::enable_if_t<C>>
    Iterator(const Iterator<false>& other) : it_(other.base()) {}

    reference operator*() const { return **it_; }
    pointer operator->() const { return it_->get(); }
    Iterator& operator++() {
      ++it_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator t = *this;
      ++it_;
      return t;
    }
    Iterator& operator--() {
      --it_;
      return *this;
    }
    Iterator operator--(int) {
      Iterator t = *this;
      --it_;
      return t;
    }
    Iterator& operator+=(difference_type n) {
      it_ += n;
      return *this;
    }
    Iterator operator+(difference_type n) const { return Iterator(it_ + n); }
    Iterator operator-(difference_type n) const { return Iterator(it_ - n); }
    difference_type operator-(const Iterator& o) const { return it_ - o.it_; }
    bool operator==(const Iterator& o) const { return it_ == o.it_; }
    const Base& base() const { return it_; }

   private:
    Base it_{};
  };
  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;

  Dictionary() = default;
  // A repeated key keeps its first place and takes its last value: {a,1}, {b,2}, {a,3} gives a =
  // 3, then b = 2.
  Dictionary(std::initializer_list<std::pair<K, V>> entries) {
    for (auto& e : entries) insert_or_assign(e.first, e.second);
  }
  // The entries are held by unique_ptr, which cannot be copied, so the copy is rebuilt pair by
  // pair in the assignment.
  Dictionary(const Dictionary& other) { *this = other; }
  Dictionary(Dictionary&&) noexcept = default;
  Dictionary& operator=(Dictionary&&) noexcept = default;
  Dictionary& operator=(const Dictionary& other) {
    // Without this check, clear would empty the source before it is read.
    if (this == &other) return *this;
    clear();
    entries_.reserve(other.entries_.size());
    for (const auto& e : other.entries_) try_emplace(e->first, e->second);
    return *this;
  }

  size_type size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  iterator begin() { return iterator(entries_.begin()); }
  iterator end() { return iterator(entries_.end()); }
  const_iterator begin() const { return const_iterator(entries_.begin()); }
  const_iterator end() const { return const_iterator(entries_.end()); }

  iterator find(const K& key) {
    auto it = index_.find(key);
    return it == index_.end() ? end() : begin() + static_cast<std::ptrdiff_t>(it->second);
  }
  const_iterator find(const K& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? end() : begin() + static_cast<std::ptrdiff_t>(it->second);
  }
  bool contains(const K& key) const { return index_.count(key) != 0; }
  size_type count(const K& key) const { return index_.count(key); }

  V& at(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) throw std::out_of_range("Dictionary: key not found");
    return entries_[it->second]->second;
  }
  const V& at(const K& key) const { return const_cast<Dictionary*>(this)->at(key); }
  // A missing key is inserted with a value-initialised V, so merely reading an absent int stores a
  // 0.
  V& operator[](const K& key) { return try_emplace(key).first->second; }

  template <class... Args>
  std::pair<iterator, bool> try_emplace(const K& key, Args&&... args) {
    auto it = index_.find(key);
    if (it != index_.end()) return {begin() + static_cast<std::ptrdiff_t>(it->second), false};
    // Builds key and value in place, so V needs neither a copy nor a move constructor here.
    entries_.push_back(std::make_unique<value_type>(std::piecewise_construct, std::forward_as_tuple(key),
                                                    std::forward_as_tuple(std::forward<Args>(args)...)));
    index_.emplace(key, entries_.size() - 1);
    return {end() - 1, true};
  }
  template <class M>
  std::pair<iterator, bool> insert_or_assign(const K& key, M&& value) {
    // try_emplace does not touch the value when the key exists, which is why it can be forwarded
    // again on the next line.
    auto [it, inserted] = try_emplace(key, std::forward<M>(value));
    if (!inserted) it->second = std::forward<M>(value);
    return {it, inserted};
  }

  // Later entries keep their order.
  size_type erase(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return 0;
    const std::size_t at = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    // The entries behind the gap moved down by one, so their positions are written anew: erasing b
    // from a, b, c, d takes c from 2 to 1 and d from 3 to 2. The cost grows with the number of
    // later entries.
    for (std::size_t i = at; i < entries_.size(); ++i) index_[entries_[i]->first] = i;
    return 1;
  }
  void clear() {
    index_.clear();
    entries_.clear();
  }

  // Order counts: the same pairs inserted in another order compare unequal.
  bool operator==(const Dictionary& other) const {
    if (size() != other.size()) return false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (!(*entries_[i] == *other.entries_[i])) return false;
    }
    return true;
  }

 private:
  Entries entries_;
  std::unordered_map<K, std::size_t, Hash> index_;
};

}  // namespace Game::GlobalComponent
