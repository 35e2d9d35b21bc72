#include "game/foundation/serialization/GeneralObject.h"

#include <vector>

namespace Game::GlobalComponent {
namespace {

class ObjectSlot final : public SerialType {
 public:
  ObjectSlot() : SerialType(TypeKind::Object, "System.Object", typeid(GeneralObject)) {}
  std::shared_ptr<void> Create() const override { return std::make_shared<GeneralObject>(); }
};

// Releasing the head of a long chain (an array in an array in ...) would otherwise recurse
// through every level's destructor. Instances released while a release is under way wait in
// this list and are released by the outermost one, one after another.
thread_local bool releasing = false;
thread_local std::vector<std::shared_ptr<void>> waiting;

void ReleaseFlat(std::shared_ptr<void> instance) {
  if (releasing) {
    waiting.push_back(std::move(instance));
    return;
  }
  releasing = true;
  instance.reset();
  while (!waiting.empty()) {
    std::shared_ptr<void> next = std::move(waiting.back());
    waiting.pop_back();
    next.reset();
  }
  releasing = false;
}

}  // namespace

const SerialType& ObjectSlotType() {
  static const SerialType* type = [] {
    auto* t = new ObjectSlot();
    SerialRegistry::Add(*t);
    return t;
  }();
  return *type;
}

template <>
const SerialType& TypeOf<GeneralObject>() {
  return ObjectSlotType();
}

GeneralObject::GeneralObject(std::shared_ptr<void> instance, const SerialType& type) noexcept
    : instance_(std::move(instance)), type_(instance_ ? &type : nullptr) {}

GeneralObject::~GeneralObject() {
  // Leaves hold nothing, and a shared instance is not freed here.
  if (!instance_ || type_->IsLeaf() || instance_.use_count() > 1) return;
  ReleaseFlat(std::move(instance_));
}

std::optional<PrimitiveValue> GeneralObject::Primitive() const {
  if (!type_ || type_->Kind() != TypeKind::Primitive) return std::nullopt;
  return static_cast<const PrimitiveType*>(type_)->Value(instance_.get());
}

}  // namespace Game::GlobalComponent
