#pragma once
// Device and OS queries behind one replaceable backend: the real Linux one by default, a fake with
// settable answers for tests.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace Engine {

// A screen rectangle in pixels, origin bottom-left.
struct ScreenRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  bool operator==(const ScreenRect&) const = default;
};

enum class NetworkReachability : std::uint8_t { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

enum class ScreenOrientation : std::uint8_t { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

class DeviceInfo {
 public:
  virtual ~DeviceInfo() = default;
  // 0 when the device does not tell.
  virtual int SystemMemoryMB() = 0;
  virtual int GraphicsMemoryMB() = 0;
  // 0 to 1; -1 when there is no battery or it does not tell.
  virtual float BatteryLevel() = 0;
  virtual std::string DeviceModel() = 0;
  virtual std::string OperatingSystem() = 0;
  // The OS's API level; 0 where the OS has none.
  virtual int ApiLevel() = 0;
  // Made once per installation and kept, so it is the same on every run.
  virtual std::string UniqueDeviceId() = 0;
  virtual NetworkReachability InternetReachability() = 0;
  // Pixels per density-independent unit (1 at 160 dots per inch).
  virtual float ScreenDensity() = 0;
  virtual ScreenRect SafeArea() = 0;
  virtual ScreenOrientation Orientation() = 0;
};

// The machine this runs on, read from /proc, /sys, /etc/os-release and the data folder. The root
// is "/" except in tests, which point it at a tree of their own.
class LinuxDevice : public DeviceInfo {
 public:
  explicit LinuxDevice(std::filesystem::path root = "/");

  int SystemMemoryMB() override;
  int GraphicsMemoryMB() override;
  float BatteryLevel() override;
  std::string DeviceModel() override;
  std::string OperatingSystem() override;
  int ApiLevel() override { return 0; }
  std::string UniqueDeviceId() override;
  NetworkReachability InternetReachability() override;
  float ScreenDensity() override { return density_; }
  ScreenRect SafeArea() override;
  ScreenOrientation Orientation() override;

  // A desktop has no sensors for these: the window that the platform layer opens tells them.
  void SetScreen(int width, int height, float density = 1.0f);

  // The file in the data folder that keeps the device id.
  static constexpr const char* DeviceIdFile = "device-id";
  // An id and a line end; the cap leaves room for an editor's stray whitespace.
  static constexpr std::uint64_t MaxDeviceIdBytes = 4096;

 private:
  std::string ReadFile(const std::filesystem::path& relative) const;
  std::string ReadRouteTable(const std::filesystem::path& relative) const;

  std::filesystem::path root_;
  std::mutex idMutex_;
  std::string id_;
  int width_ = 1280;
  int height_ = 720;
  float density_ = 1.0f;
};

// Answers whatever its fields say.
class FakeDevice : public DeviceInfo {
 public:
  int systemMemoryMB = 4096;
  int graphicsMemoryMB = 1024;
  float batteryLevel = 1.0f;
  std::string deviceModel = "Fake Device";
  std::string operatingSystem = "Android OS 12 / API-31";
  int apiLevel = 31;
  std::string uniqueDeviceId = "fake-device-id";
  NetworkReachability internetReachability = NetworkReachability::ViaLocalAreaNetwork;
  float screenDensity = 2.0f;
  ScreenRect safeArea{0, 0, 1920, 1080};
  ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;

  int SystemMemoryMB() override { return systemMemoryMB; }
  int GraphicsMemoryMB() override { return graphicsMemoryMB; }
  float BatteryLevel() override { return batteryLevel; }
  std::string DeviceModel() override { return deviceModel; }
  std::string OperatingSystem() override { return operatingSystem; }
  int ApiLevel() override { return apiLevel; }
  std::string UniqueDeviceId() override { return uniqueDeviceId; }
  NetworkReachability InternetReachability() override { return internetReachability; }
  float ScreenDensity() override { return screenDensity; }
  ScreenRect SafeArea() override { return safeArea; }
  ScreenOrientation Orientation() override { return orientation; }
};

// What the game calls. The backend is a LinuxDevice until something else is installed.
class Device {
 public:
  static DeviceInfo& Current();
  // Installs a backend and hands back the one it replaces; null goes back to a LinuxDevice.
  static std::unique_ptr<DeviceInfo> SetBackend(std::unique_ptr<DeviceInfo> backend);

  static int SystemMemoryMB() { return Current().SystemMemoryMB(); }
  static int GraphicsMemoryMB() { return Current().GraphicsMemoryMB(); }
  static float BatteryLevel() { return Current().BatteryLevel(); }
  static std::string DeviceModel() { return Current().DeviceModel(); }
  static std::string OperatingSystem() { return Current().OperatingSystem(); }
  static int ApiLevel() { return Current().ApiLevel(); }
  static std::string UniqueDeviceId() { return Current().UniqueDeviceId(); }
  static NetworkReachability InternetReachability() { return Current().InternetReachability(); }
  static float ScreenDensity() { return Current().ScreenDensity(); }
  static ScreenRect SafeArea() { return Current().SafeArea(); }
  static ScreenOrientation Orientation() { return Current().Orientation(); }
};

// Installs a backend for a scope (a test) and puts the previous one back afterwards.
class ScopedDevice {
 public:
  explicit ScopedDevice(std::unique_ptr<DeviceInfo> backend) : previous_(Device::SetBackend(std::move(backend))) {}
  ~ScopedDevice() { Device::SetBackend(std::move(previous_)); }
  ScopedDevice(const ScopedDevice&) = delete;
  ScopedDevice& operator=(const ScopedDevice&) = delete;

 private:
  std::unique_ptr<DeviceInfo> previous_;
};

}  // namespace Engine
