/*
 * Keeps one line of UTF-8 text legal for its content type and character limit. Typed characters,
 * Backspace and the setters go through Set, which refilters the whole string, stores it only if it
 * differs, refreshes the label and can raise onValueChanged. Focus is kept in step with the event
 * system's selection: activating selects the object, and deactivating clears that selection and
 * raises onEndEdit. Update reads input only while the field is focused.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <cctype>

#include "engine/input/Input.h"

namespace Engine {
namespace {

// Decodes one UTF-8 character at i (advancing i); malformed bytes read as themselves.
char32_t Next(std::string_view s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i++]);
  // The lead byte's high bits tell how many continuation bytes follow, and the mask keeps its
  // payload: 0xC3 has one and leaves 0x03, so C3 A9 decodes to 0xE9.
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  char32_t c = extra == 0 ? b : b & (0x3F >> extra);
  for (int k = 0; k < extra && i < s.size(); ++k) {
    auto cont = static_cast<unsigned char>(s[i]);
    // A sequence cut short ends here without consuming the byte, so the next call starts on it.
    if ((cont & 0xC0) != 0x80) break;
    c = (c << 6) | (cont & 0x3F);
    ++i;
  }
  return c;
}

void Append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Continuation bytes are left out, so a multibyte character gets a single asterisk in the masked
// label.
std::size_t Characters(std::string_view s) {
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
}

void DropLast(std::string& s) {
  while (!s.empty()) {
    auto b = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((b & 0xC0) != 0x80) return;
  }
}

bool Digit(char32_t c) { return c >= '0' && c <= '9'; }
bool AsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Returns one byte, not a whole character. That is enough for comparing with ASCII, since the
// bytes of multibyte characters are all 0x80 or above.
char32_t Last(std::string_view s) {
  return s.empty() ? 0 : static_cast<char32_t>(static_cast<unsigned char>(s.back()));
}

}  // namespace

bool InputField::Accepts(ContentType type, std::string_view so, char32_t c) {
  if (c < 0x20 || c == 0x7F) return false;
  switch (type) {
    case ContentType::Standard:
    case ContentType::Password:
      return true;
    case ContentType::Pin:
      return Digit(c);
    case ContentType::IntegerNumber:
      return Digit(c) || (c == '-' && so.empty());
    case ContentType::DecimalNumber:
      return Digit(c) || (c == '-' && so.empty()) || (c == '.' && so.find('.') == std::string_view::npos);
    case ContentType::Alphanumeric:
      return Digit(c) || AsciiLetter(c);
    case ContentType::Name:
      if (AsciiLetter(c) || c >= 0x80) return true;
      if (c == ' ') return !so.empty() && Last(so) != ' ';
      if (c == '\'') return Last(so) != '\'';
      return false;
    case ContentType::EmailAddress: {
      if (Digit(c) || AsciiLetter(c)) return true;
      if (c == '@') return !so.empty() && so.find('@') == std::string_view::npos;
      if (c == '.') return !so.empty() && Last(so) != '.' && Last(so) != '@';
      static constexpr std::string_view kSpecial = "!#$%&'*+-/=?^_`{|}~";
      return c < 0x80 && kSpecial.find(static_cast<char>(c)) != std::string_view::npos;
    }
  }
  return false;
}

std::string InputField::Filter(std::string_view text) const {
  std::string out;
  std::size_t count = 0, i = 0;
  while (i < text.size()) {
    if (limit_ > 0 && count >= static_cast<std::size_t>(limit_)) break;
    char32_t c = Next(text, i);
    // The rules see the output so far, not the raw input, and rejected characters don't use up the
    // limit: as an IntegerNumber, "1-2" becomes "12".
    if (!Accepts(contentType_, out, c)) continue;
    if (contentType_ == ContentType::Name && c < 0x80 && AsciiLetter(c)) {
      // Only a space begins a new word, so "mary o'NEIL" becomes "Mary O'neil".
      bool wordStart = out.empty() || Last(out) == ' ';
      c = wordStart ? static_cast<char32_t>(std::toupper(static_cast<int>(c)))
                    : static_cast<char32_t>(std::tolower(static_cast<int>(c)));
    }
    Append(out, c);
    ++count;
  }
  return out;
}

void InputField::Set(std::string_view text, bool notify) {
  // Filter builds a separate string before text_ is touched, so text may be a view of text_
  // itself, as when the limit changes.
  std::string next = Filter(text);
  if (next == text_) return;
  text_ = std::move(next);
  UpdateLabel();
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::SetCharacterLimit(int limit) {
  limit_ = std::max(0, limit);
  Set(text_, true);
}

void InputField::SetContentType(ContentType type) {
  contentType_ = type;
  Set(text_, true);
  // Set returns early when the text passes unchanged, yet the masking may differ, so the label is
  // refreshed here too.
  UpdateLabel();
}

void InputField::UpdateLabel() {
  if (Text* label = textComponent.Get()) {
    bool masked = contentType_ == ContentType::Password || contentType_ == ContentType::Pin;
    label->text = masked ? std::string(Characters(text_), '*') : text_;
  }
  if (Graphic* p = placeholder.Get()) p->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
  if (focused_ || !IsActiveAndEnabled() || !IsInteractable()) return;
  // Set before selecting, so an OnSelect raised by the selection returns at the guard above.
  focused_ = true;
  if (auto* es = EventSystem::Current(); es && es->CurrentSelectedGameObject() != gameObject())
    es->SetSelectedGameObject(gameObject());
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared first, so a nested OnDeselect returns at the guard and onEndEdit is raised once per
  // edit.
  focused_ = false;
  if (World* w = World::Current())
    if (auto* es = w->FindSystem<EventSystem>(); es && es->CurrentSelectedGameObject() == gameObject())
      es->SetSelectedGameObject(nullptr);
  // Handlers get a copy, which stays the same if one of them changes the field.
  std::string text = text_;
  onEndEdit.Invoke(text);
}

void InputField::OnPointerClick(PointerEventData& data) {
  if (data.button != PointerEventData::InputButton::Left) return;
  ActivateInputField();
}

void InputField::OnDisable() {
  DeactivateInputField();
  Selectable::OnDisable();
}

void InputField::Update() {
  if (!focused_) return;
  if (!IsInteractable()) {
    DeactivateInputField();
    return;
  }
  std::string typed = Input::InputString();
  if (!typed.empty()) {
    // Line breaks typed as characters end the edit like Return.
    auto end = typed.find_first_of("\r\n");
    // Typing "ab\ncd" appends "ab" and drops the rest. Without a line break end is npos, and
    // substr takes the whole string.
    Set(text_ + typed.substr(0, end), true);
    if (end != std::string::npos) {
      DeactivateInputField();
      return;
    }
  }
  if (Input::GetKeyDown(KeyCode::Backspace) && !text_.empty()) {
    std::string shorter = text_;
    DropLast(shorter);
    Set(shorter, true);
  }
  if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter) ||
      Input::GetKeyDown(KeyCode::Escape))
    DeactivateInputField();
}

}  // namespace Engine
