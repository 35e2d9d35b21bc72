#include "game/foundation/serialization/JsonReader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Game::GlobalComponent {
namespace {

// The metadata members of an object node (the last of each name counts).
struct Meta {
  const JsonNode* ref = nullptr;
  const JsonNode* id = nullptr;
  const JsonNode* type = nullptr;
  const JsonNode* content = nullptr;
};

Meta ScanMeta(const JsonNode& node) {
  Meta m;
  for (const auto& [name, value] : node.get_ref<const JsonNode::object_t&>()) {
    if (name.empty() || name[0] != '$') continue;
    if (name == "$ref") m.ref = &value;
    else if (name == "$id") m.id = &value;
    else if (name == "$type") m.type = &value;
    else if (name == "$content") m.content = &value;
  }
  return m;
}

JsonScalar ScalarOf(const JsonNode& node) {
  JsonScalar s;
  switch (node.type()) {
    case JsonNode::value_t::null: s.kind = JsonScalar::Kind::Null; break;
    case JsonNode::value_t::boolean:
      s.kind = JsonScalar::Kind::Boolean;
      s.boolean = node.get<bool>();
      break;
    case JsonNode::value_t::number_integer:
      s.kind = JsonScalar::Kind::Integer;
      s.integer = node.get<std::int64_t>();
      break;
    case JsonNode::value_t::number_unsigned:
      s.kind = JsonScalar::Kind::Unsigned;
      s.unsignedValue = node.get<std::uint64_t>();
      break;
    case JsonNode::value_t::number_float:
      s.kind = JsonScalar::Kind::Float;
      s.number = node.get<double>();
      break;
    case JsonNode::value_t::string:
      s = JsonScalar::String(node.get_ref<const std::string&>());
      break;
    default: break;
  }
  return s;
}

// The registered type a "$type" member names; null for names that no type has.
const SerialType* NamedType(const JsonNode& name) {
  if (!name.is_string()) return nullptr;
  return SerialRegistry::Find(name.get_ref<const std::string&>());
}

struct Task {
  const SerialType* type;
  void* destination;
  const JsonNode* node;
  // Dictionary entries: the key is inserted when the task runs, in document order.
  const DictionaryType* dictionary = nullptr;
  const std::string* keyName = nullptr;
  const JsonNode* keyNode = nullptr;
};

class Reader {
 public:
  void Run(const JsonNode& root, const SerialType& slot, void* destination) {
    Fill(slot, destination, root);
    while (!tasks_.empty()) {
      const Task task = tasks_.back();
      tasks_.pop_back();
      if (task.dictionary) {
        FillEntry(task);
      } else {
        Fill(*task.type, task.destination, *task.node);
      }
    }
  }

 private:
  struct Defined {
    std::shared_ptr<void> instance;
    const RecordType* type;
  };

  void Fill(const SerialType& type, void* destination, const JsonNode& node) {
    switch (type.Kind()) {
      case TypeKind::Primitive:
      case TypeKind::Enum:
        if (const JsonNode* n = Unwrap(node)) static_cast<const LeafType&>(type).Read(ScalarOf(*n), destination);
        return;
      case TypeKind::Sequence:
        if (const JsonNode* n = Unwrap(node); n && n->is_array()) {
          FillSequence(static_cast<const SequenceType&>(type), destination, *n);
        }
        return;
      case TypeKind::Dictionary:
        if (const JsonNode* n = Unwrap(node)) FillDictionary(static_cast<const DictionaryType&>(type), destination, *n);
        return;
      case TypeKind::Record: FillRecordValue(static_cast<const RecordType&>(type), destination, node); return;
      case TypeKind::Pointer: FillPointer(static_cast<const PointerType&>(type), destination, node); return;
      case TypeKind::Object: FillObject(*static_cast<Object*>(destination), node); return;
    }
  }

  // The value node of a slot whose type is fixed: "$content" when the node wraps one. A
  // "$type" there may name another known type (it is read as the slot's type, then); an
  // unknown one, or a reference, leaves the slot unset.
  static const JsonNode* Unwrap(const JsonNode& node) {
    if (!node.is_object()) return &node;
    const Meta m = ScanMeta(node);
    if (m.ref) return nullptr;
    if (m.type && !NamedType(*m.type)) return nullptr;
    return m.content ? m.content : &node;
  }

  void FillSequence(const SequenceType& type, void* destination, const JsonNode& array) {
    const auto& elements = array.get_ref<const JsonNode::array_t&>();
    type.Resize(destination, elements.size());
    const SerialType& element = type.ElementType();
    if (element.IsLeaf()) {
      for (std::size_t i = 0; i < elements.size(); ++i) {
        if (const JsonNode* n = Unwrap(elements[i])) type.ReadLeaf(destination, i, ScalarOf(*n));
      }
      return;
    }
    for (std::size_t i = elements.size(); i-- > 0;) {
      tasks_.push_back(Task{&element, type.At(destination, i), &elements[i]});
    }
  }

  void FillDictionary(const DictionaryType& type, void* destination, const JsonNode& node) {
    const std::size_t first = tasks_.size();
    if (node.is_object()) {
      type.Clear(destination);
      for (const auto& [name, value] : node.get_ref<const JsonNode::object_t&>()) {
        if (JsonText::IsMetadataName(name)) continue;
        tasks_.push_back(Task{nullptr, destination, &value, &type, &name});
      }
    } else if (node.is_array()) {
      type.Clear(destination);
      for (const JsonNode& pair : node.get_ref<const JsonNode::array_t&>()) {
        if (!pair.is_object()) continue;
        const JsonNode* key = nullptr;
        const JsonNode* value = nullptr;
        for (const auto& [name, member] : pair.get_ref<const JsonNode::object_t&>()) {
          if (name == "Key") key = &member;
          else if (name == "Value") value = &member;
        }
        if (key && value) tasks_.push_back(Task{nullptr, destination, value, &type, nullptr, key});
      }
    }
    std::reverse(tasks_.begin() + static_cast<std::ptrdiff_t>(first), tasks_.end());
  }

  void FillEntry(const Task& task) {
    JsonScalar key;
    if (task.keyName) {
      key = JsonScalar::String(*task.keyName);
    } else {
      const JsonNode* n = Unwrap(*task.keyNode);
      if (!n) return;
      key = ScalarOf(*n);
    }
    void* value = task.dictionary->Insert(task.destination, key);
    if (value) Fill(task.dictionary->ValueType(), value, *task.node);
  }

  // A record held by value: a "$type" of another known type is read as this one.
  void FillRecordValue(const RecordType& type, void* destination, const JsonNode& node) {
    if (!node.is_object()) return;
    const Meta m = ScanMeta(node);
    if (m.ref || (m.type && !NamedType(*m.type))) return;
    FillMembers(type, destination, node);
  }

  void FillMembers(const RecordType& type, void* record, const JsonNode& node) {
    const std::size_t first = tasks_.size();
    for (const auto& [name, value] : node.get_ref<const JsonNode::object_t&>()) {
      const std::ptrdiff_t i = type.FindMember(name);
      if (i < 0) continue;
      const auto index = static_cast<std::size_t>(i);
      const SerialType& member = type.Member(index).type();
      void* address = type.MemberAddress(record, index);
      if (member.IsLeaf()) {
        if (const JsonNode* n = Unwrap(value)) static_cast<const LeafType&>(member).Read(ScalarOf(*n), address);
      } else {
        tasks_.push_back(Task{&member, address, &value});
      }
    }
    std::reverse(tasks_.begin() + static_cast<std::ptrdiff_t>(first), tasks_.end());
  }

  const Defined* Resolve(const JsonNode& ref) const {
    if (!ref.is_string()) return nullptr;
    auto it = ids_.find(ref.get_ref<const std::string&>());
    return it == ids_.end() ? nullptr : &it->second;
  }

  // Registered before its members are read, so that they may refer back to it.
  void Define(const JsonNode* id, const std::shared_ptr<void>& instance, const RecordType& type) {
    if (id && id->is_string()) ids_[id->get_ref<const std::string&>()] = Defined{instance, &type};
  }

  void FillPointer(const PointerType& slot, void* destination, const JsonNode& node) {
    if (!node.is_object()) return;
    const Meta m = ScanMeta(node);
    if (m.ref) {
      if (const Defined* d = Resolve(*m.ref)) slot.Set(destination, d->instance, *d->type);
      return;
    }
    const RecordType* type = &slot.Pointee();
    if (m.type) {
      const SerialType* named = NamedType(*m.type);
      if (!named) return;
      if (named->Kind() == TypeKind::Record && static_cast<const RecordType*>(named)->IsA(*type)) {
        type = static_cast<const RecordType*>(named);
      }
    }
    std::shared_ptr<void> instance = type->Create();
    if (!instance) return;
    Define(m.id, instance, *type);
    // A weak slot does not own it; it lives through the rebuild for later references.
    if (slot.Weak()) alive_.push_back(instance);
    slot.Set(destination, instance, *type);
    FillMembers(*type, instance.get(), node);
  }

  void FillObject(Object& object, const JsonNode& start) {
    const JsonNode* node = &start;
    for (;;) {
      switch (node->type()) {
        case JsonNode::value_t::null: return;
        case JsonNode::value_t::boolean: object = Object::Box(node->get<bool>()); return;
        case JsonNode::value_t::number_integer: object = Object::Box(node->get<std::int64_t>()); return;
        case JsonNode::value_t::number_unsigned: object = Object::Box(node->get<std::uint64_t>()); return;
        case JsonNode::value_t::number_float: object = Object::Box(node->get<double>()); return;
        case JsonNode::value_t::string: object = Object::Box(node->get_ref<const std::string&>()); return;
        case JsonNode::value_t::array: {
          const SerialType& type = TypeOf<std::vector<Object>>();
          object = Object(type.Create(), type);
          FillSequence(static_cast<const SequenceType&>(type), object.Address(), *node);
          return;
        }
        case JsonNode::value_t::object: break;
        default: return;
      }
      const Meta m = ScanMeta(*node);
      if (m.ref) {
        if (const Defined* d = Resolve(*m.ref)) object = Object(d->instance, *d->type);
        return;
      }
      if (!m.type) {
        if (m.content) {
          node = m.content;  // a wrapper without a type: its content, however deep
          continue;
        }
        const SerialType& type = TypeOf<Dictionary<std::string, Object>>();
        object = Object(type.Create(), type);
        FillDictionary(static_cast<const DictionaryType&>(type), object.Address(), *node);
        return;
      }
      FillTyped(object, *node, m);
      return;
    }
  }

  void FillTyped(Object& object, const JsonNode& node, const Meta& m) {
    const SerialType* type = NamedType(*m.type);
    if (!type) return;
    std::shared_ptr<void> instance = type->Create();
    if (!instance) return;
    const JsonNode& content = m.content ? *m.content : node;
    switch (type->Kind()) {
      case TypeKind::Record: {
        const auto& record = static_cast<const RecordType&>(*type);
        Define(m.id, instance, record);
        object = Object(instance, record);
        FillMembers(record, instance.get(), node);
        return;
      }
      case TypeKind::Primitive:
      case TypeKind::Enum:
        // A value that cannot be read comes back null, not as a default value.
        if (const JsonNode* n = Unwrap(content);
            n && static_cast<const LeafType&>(*type).Read(ScalarOf(*n), instance.get())) {
          object = Object(instance, *type);
        }
        return;
      case TypeKind::Sequence:
      case TypeKind::Dictionary:
        object = Object(instance, *type);
        Fill(*type, instance.get(), content);
        return;
      case TypeKind::Pointer:
      case TypeKind::Object: return;
    }
  }

  std::vector<Task> tasks_;
  std::unordered_map<std::string_view, Defined> ids_;
  std::vector<std::shared_ptr<void>> alive_;
};

}  // namespace

void JsonReader::Read(const JsonNode& root, const SerialType& slot, void* destination) {
  Reader().Run(root, slot, destination);
}

}  // namespace Game::GlobalComponent
