#pragma once
// The interface's icons, drawn by code: each is a shape given as a signed distance (negative inside),
// turned into anti-aliased coverage per pixel. A plain icon is white on clear, so an image's colour
// tints it; a button face puts the icon on a dark see-through disc inside a white rim. Textures are
// drawn on first use, once per icon and size, and shared after.
#include <array>
#include <memory>
#include <string_view>

#include "engine/render/Texture.h"

namespace Content {

enum class Icon {
  Ring,
  Dot,
  Star,
  Cross,
  Arrow,
  Car,
  DoorIn,
  DoorOut,
  Jump,
  Sprint,
  Crouch,
  Fly,
  Land,
  Rope,
  Aim,  // a ring with a dot: the crosshair too
  Fire,
  Reload,
  Coin,
  Gem,
  Pause,
  Fist,
  Pistol,
  Shotgun,
};

inline constexpr std::array kAllIcons{Icon::Ring,   Icon::Dot,     Icon::Star, Icon::Cross,  Icon::Arrow,  Icon::Car,
                                      Icon::DoorIn, Icon::DoorOut, Icon::Jump, Icon::Sprint, Icon::Crouch, Icon::Fly,
                                      Icon::Land,   Icon::Rope,    Icon::Aim,  Icon::Fire,   Icon::Reload, Icon::Coin,
                                      Icon::Gem,    Icon::Pause,   Icon::Fist, Icon::Pistol, Icon::Shotgun};

// The size icons and button faces are drawn at unless one is asked for.
inline constexpr int kIconPixels = 128;

// Lower case, e.g. "door_in"; the textures are named "icon/<name>" and "button/<name>".
std::string_view IconName(Icon icon);

// The icon drawn afresh: white, its coverage in alpha, square with the given side (at least 1).
Engine::PixelImage DrawIcon(Icon icon, int pixels = kIconPixels);
// The icon at a little over half size on a round button face: the disc dark and see-through, the
// rim and the icon white, so a tint colours the rim and the icon and leaves the disc dark.
Engine::PixelImage DrawButtonFace(Icon icon, int pixels = kIconPixels);

// The shared textures and whole-texture sprites of the above.
std::shared_ptr<Engine::Texture2D> IconTexture(Icon icon, int pixels = kIconPixels);
std::shared_ptr<Engine::Sprite> IconSprite(Icon icon, int pixels = kIconPixels);
std::shared_ptr<Engine::Texture2D> ButtonTexture(Icon icon, int pixels = kIconPixels);
std::shared_ptr<Engine::Sprite> ButtonSprite(Icon icon, int pixels = kIconPixels);

}  // namespace Content
