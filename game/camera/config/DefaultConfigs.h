#pragma once
// The store kinds of the game's camera modes, each building its default tables.
#include "game/camera/config/Config.h"

namespace Game::Character {

// Builds a kind's tables: the modes in order, every one with the default transition time, then the
// kind's parameter file, then the base part.
class DefaultConfig : public Config {
 public:
  void LoadDefault() override;

 protected:
  // Appends the kind's modes, "Default" first.
  virtual void BuildTables() = 0;
};

class ThirdPersonConfig : public DefaultConfig {
 public:
  const char* KindName() const override { return "ThirdPersonConfig"; }

 protected:
  void BuildTables() override;
};

// The same tables, for big player characters.
class ThirdPersonConfigBIG : public ThirdPersonConfig {
 public:
  const char* KindName() const override { return "ThirdPersonConfigBIG"; }
};

class CarConfig : public DefaultConfig {
 public:
  const char* KindName() const override { return "CarConfig"; }

 protected:
  void BuildTables() override;
};

class FlyConfig : public DefaultConfig {
 public:
  const char* KindName() const override { return "FlyConfig"; }

 protected:
  void BuildTables() override;
};

class FPSConfig : public DefaultConfig {
 public:
  const char* KindName() const override { return "FPSConfig"; }

 protected:
  void BuildTables() override;
};

class DeadConfig : public DefaultConfig {
 public:
  const char* KindName() const override { return "DeadConfig"; }

 protected:
  void BuildTables() override;
};

}  // namespace Game::Character
