#pragma once
// A one-line text entry. Clicking it focuses it; while focused it takes the frame's typed characters,
// Backspace deletes the last one, and Return (or focus moving elsewhere) ends the edit. The content
// type filters what may be typed or set, and a character limit above 0 caps the length.
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace Engine {

class InputField : public Selectable, public IPointerClickHandler {
 public:
  enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress, Password, Pin };

  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;
  // Shows the text (masked for passwords and pins); the placeholder shows while the text is empty.
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;

  const std::string& GetText() const { return text_; }
  // Filtered by the content type and cut to the limit; raises onValueChanged when it changes.
  void SetText(std::string_view text) { Set(text, true); }
  void SetTextWithoutNotify(std::string_view text) { Set(text, false); }
  int CharacterLimit() const { return limit_; }
  void SetCharacterLimit(int limit);
  ContentType GetContentType() const { return contentType_; }
  void SetContentType(ContentType type);

  bool IsFocused() const { return focused_; }
  void ActivateInputField();
  // Ends the edit: raises onEndEdit with the text.
  void DeactivateInputField();

  void OnPointerClick(PointerEventData& data) override;
  void OnSelect() override { ActivateInputField(); }
  void OnDeselect() override { DeactivateInputField(); }
  void OnEnable() override { UpdateLabel(); }
  void OnDisable() override;
  void Update() override;

  // Whether the character may follow the text so far under the content type.
  static bool Accepts(ContentType type, std::string_view textSoFar, char32_t ch);

 private:
  void Set(std::string_view text, bool notify);
  std::string Filter(std::string_view text) const;
  void UpdateLabel();

  std::string text_;
  int limit_ = 0;
  ContentType contentType_ = ContentType::Standard;
  bool focused_ = false;
};

}  // namespace Engine
