/*
 * Answers questions about the machine by reading small kernel and system text files under a root
 * folder and parsing them leniently. Missing or unusable text turns into an "unknown" value rather
 * than an exception, so parsers and readers pass on empty strings and empty optionals. Screen
 * answers come instead from the values last given to SetScreen, and the device id is read or made
 * once and then cached under its own lock. The static Device functions reach all this through one
 * backend held behind a mutex, which is created on first use and can be swapped.
 */
#include "engine/device/Device.h"

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"

#include <sys/utsname.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

namespace Engine {
namespace fs = std::filesystem;

namespace {

// Text of nothing but whitespace gives an empty string. The result is a copy, so it may outlive
// the view.
std::string Trim(std::string_view text) {
  const char* space = " \t\r\n";
  size_t first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(space);
  return std::string(text.substr(first, last - first + 1));
}

std::optional<long long> ParseInteger(std::string_view text, int base = 10) {
  std::string trimmed = Trim(text);
  long long value = 0;
  auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value, base);
  // Parsing stops at the first character that is not a digit of the base, and what follows is
  // ignored: "42 kB" gives 42. No digits at all, or a number too large for long long, gives
  // nullopt.
  if (error != std::errc() || end == trimmed.data()) return std::nullopt;
  return value;
}

// One value of an os-release file: KEY=value, KEY="value" or KEY='value', with \-escapes in quotes.
std::string OsReleaseValue(const std::string& text, std::string_view key) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // The '=' must come right after the key, so a longer key with the same beginning does not
    // match. The size test comes first because it keeps line[key.size()] in range.
    if (line.size() <= key.size() || line.compare(0, key.size(), key) != 0 || line[key.size()] != '=') continue;
    std::string_view raw(line);
    raw.remove_prefix(key.size() + 1);
    std::string trimmed = Trim(raw);
    // The minimum of two characters keeps a lone quote from counting as both opening and closing.
    if (trimmed.size() >= 2 && (trimmed.front() == '"' || trimmed.front() == '\'') &&
        trimmed.back() == trimmed.front()) {
      std::string value;
      for (size_t i = 1; i + 1 < trimmed.size(); ++i) {
        // Skips the backslash and takes the next character as it stands. The bound keeps the
        // closing quote out: a backslash directly before it is kept as text.
        if (trimmed[i] == '\\' && i + 2 < trimmed.size()) ++i;
        value += trimmed[i];
      }
      return value;
    }
    return trimmed;
  }
  return {};
}

// Uppercase digits are refused, matching what NewDeviceId produces.
bool IsDeviceId(std::string_view text) {
  return text.size() == 32 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string NewDeviceId() {
  std::random_device random;
  static const char digits[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 4; ++i) {
    unsigned word = random();
    // Four words of eight hex digits make the 32 characters that IsDeviceId demands. The lowest
    // nibble comes first, so 0x1234abcd becomes "dcba4321".
    for (int nibble = 0; nibble < 8; ++nibble) id += digits[(word >> (nibble * 4)) & 0xf];
  }
  return id;
}

// The kernel's and the system's small text files; a route table of a busy router may be long.
constexpr std::uint64_t kMaxSystemFileBytes = 1 << 20;
constexpr std::uint64_t kMaxRouteTableBytes = 16 << 20;

// A system file that is missing reads as empty, the answer "unknown". One that is there but cannot
// be read (no regular file, over its cap, a driver's read error) reads so too, with one warning per
// file and run: the answer is a hint, and the game runs on without it.
std::string ReadOrEmpty(const fs::path& file, std::uint64_t maxBytes = kMaxSystemFileBytes) {
  std::string error;
  if (auto text = ReadWholeFile(file, &error, maxBytes)) return *text;
  // No text and no error message is the silent case; only a reported error leads to a warning.
  if (!error.empty()) {
    static std::mutex mutex;
    static std::set<std::string> warned;
    std::lock_guard lock(mutex);
    // insert reports true only for a path not yet in the set, which limits the warning to one per
    // file. The set is shared by all threads, hence the lock.
    if (warned.insert(file.string()).second)
      Log::Warning("LinuxDevice: cannot read {0}: {1}; its answer counts as unknown", file.string(), error);
  }
  return {};
}

std::vector<std::string> Fields(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  for (std::string field; in >> field;) fields.push_back(field);
  return fields;
}

// Decides by name prefix alone; any other name is treated as a local network by
// InternetReachability.
bool IsCarrierInterface(std::string_view name) {
  return name.starts_with("ww") || name.starts_with("rmnet") || name.starts_with("ppp");
}

struct DeviceState {
  std::mutex mutex;
  std::unique_ptr<DeviceInfo> backend;
};

// A function-local static is built on the first call, safely across threads, so the state is ready
// even if another static's initializer asks for it.
DeviceState& State() {
  static DeviceState state;
  return state;
}

}  // namespace

LinuxDevice::LinuxDevice(fs::path root) : root_(std::move(root)) {}

// Paths must be given without a leading slash: joining an absolute path would discard root_ and
// read the real system.
std::string LinuxDevice::ReadFile(const fs::path& relative) const { return ReadOrEmpty(root_ / relative); }
std::string LinuxDevice::ReadRouteTable(const fs::path& relative) const {
  return ReadOrEmpty(root_ / relative, kMaxRouteTableBytes);
}

int LinuxDevice::SystemMemoryMB() {
  std::istringstream lines(ReadFile("proc/meminfo"));
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.starts_with("MemTotal:")) continue;
    // 9 is the length of "MemTotal:". If "kB" is missing, the count stays huge and substr takes
    // the rest of the line. A value of 16384000 kB gives 16000 MB.
    auto kilobytes = ParseInteger(std::string_view(line).substr(9, line.find("kB") - 9));
    return kilobytes ? static_cast<int>(*kilobytes / 1024) : 0;
  }
  return 0;
}

int LinuxDevice::GraphicsMemoryMB() {
  // Only drivers with dedicated memory report it (amdgpu); others count as unknown.
  long long largest = 0;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty loop instead of an
  // exception, and the result stays 0.
  for (const auto& entry : fs::directory_iterator(root_ / "sys/class/drm", ec)) {
    std::string name = entry.path().filename().string();
    // Names with a hyphen, such as card0-HDMI-A-1, are a card's connectors rather than cards.
    if (!name.starts_with("card") || name.find('-') != std::string::npos) continue;
    if (auto bytes = ParseInteger(ReadOrEmpty(entry.path() / "device/mem_info_vram_total")))
      largest = std::max(largest, *bytes);
  }
  return static_cast<int>(largest / (1024 * 1024));
}

float LinuxDevice::BatteryLevel() {
  std::error_code ec;
  float sum = 0;
  int count = 0;
  for (const auto& entry : fs::directory_iterator(root_ / "sys/class/power_supply", ec)) {
    const fs::path& supply = entry.path();
    if (Trim(ReadOrEmpty(supply / "type")) != "Battery") continue;
    // Batteries of a mouse or a headset are not the machine's.
    if (Trim(ReadOrEmpty(supply / "scope")) == "Device") continue;
    // A missing "present" file reads as empty and so does not exclude the battery; only an
    // explicit 0 does.
    if (Trim(ReadOrEmpty(supply / "present")) == "0") continue;
    // The ready-made percentage is preferred; the continue keeps a battery from being counted
    // again by the fallback below.
    if (auto capacity = ParseInteger(ReadOrEmpty(supply / "capacity"))) {
      sum += std::clamp(static_cast<float>(*capacity) / 100.0f, 0.0f, 1.0f);
      ++count;
      continue;
    }
    auto now = ParseInteger(ReadOrEmpty(supply / "energy_now"));
    auto full = ParseInteger(ReadOrEmpty(supply / "energy_full"));
    // Both numbers are replaced together, so an energy reading is never divided by a charge
    // reading.
    if (!now || !full) {
      now = ParseInteger(ReadOrEmpty(supply / "charge_now"));
      full = ParseInteger(ReadOrEmpty(supply / "charge_full"));
    }
    if (now && full && *full > 0) {
      sum += std::clamp(static_cast<float>(*now) / static_cast<float>(*full), 0.0f, 1.0f);
      ++count;
    }
  }
  // A plain mean that ignores battery size: 0.8 and 0.4 give 0.6. The count test also avoids
  // dividing by zero.
  return count > 0 ? sum / static_cast<float>(count) : -1.0f;
}

std::string LinuxDevice::DeviceModel() {
  std::string vendor = Trim(ReadFile("sys/class/dmi/id/sys_vendor"));
  std::string product = Trim(ReadFile("sys/class/dmi/id/product_name"));
  if (!product.empty()) return vendor.empty() ? product : vendor + " " + product;
  utsname names{};
  if (uname(&names) == 0) return std::string("Linux ") + names.machine;
  return "Linux";
}

std::string LinuxDevice::OperatingSystem() {
  std::string type = Trim(ReadFile("proc/sys/kernel/ostype"));
  std::string release = Trim(ReadFile("proc/sys/kernel/osrelease"));
  // If either part is missing, both are taken from uname, so they describe the same kernel.
  if (type.empty() || release.empty()) {
    utsname names{};
    if (uname(&names) == 0) {
      type = names.sysname;
      release = names.release;
    }
  }
  std::string osRelease = ReadFile("etc/os-release");
  if (osRelease.empty()) osRelease = ReadFile("usr/lib/os-release");
  std::string pretty = OsReleaseValue(osRelease, "PRETTY_NAME");
  std::string text = type + " " + release;
  if (!pretty.empty()) text += " " + pretty;
  return Trim(text);
}

std::string LinuxDevice::UniqueDeviceId() {
  // Held through reading, making and writing, so two first calls at once cannot end up with
  // different ids.
  std::lock_guard lock(idMutex_);
  if (!id_.empty()) return id_;
  // Kept in the data folder rather than the preference store, so clearing the preferences
  // does not make the device a new one.
  std::string error;
  if (auto stored = DataFolder::ReadText(DeviceIdFile, MaxDeviceIdBytes, &error)) {
    std::string text = Trim(*stored);
    if (IsDeviceId(text)) return id_ = text;
    Log::Warning("LinuxDevice: the stored device id is not valid; making a new one");
  } else if (!error.empty()) {
    Log::Error("LinuxDevice: {0}; making a new device id", error);
  }
  // Cached before the write, so even if saving fails, later calls on this object return the same
  // id.
  id_ = NewDeviceId();
  if (!DataFolder::WriteText(DeviceIdFile, id_ + "\n"))
    Log::Warning("LinuxDevice: the device id could not be kept; it holds for this run only");
  return id_;
}

NetworkReachability LinuxDevice::InternetReachability() {
  // Reachable means a usable default route; its interface tells carrier data from a local network.
  constexpr long long kRouteUp = 0x0001;
  constexpr long long kRouteReject = 0x0200;
  std::string route;
  std::istringstream v4(ReadRouteTable("proc/net/route"));
  for (std::string line; std::getline(v4, line);) {
    auto f = Fields(line);
    // Column 1 is the destination, all zeros for a default route. The heading line drops out here
    // too, as its second word is not that.
    if (f.size() < 4 || f[1] != "00000000" || f[0] == "lo") continue;
    // Flags are in hex: "0003" parses to 3, which has the up bit set. The first matching line
    // wins.
    auto flags = ParseInteger(f[3], 16);
    if (flags && (*flags & kRouteUp)) {
      route = f[0];
      break;
    }
  }
  // IPv6 is consulted only when IPv4 offered no route.
  if (route.empty()) {
    std::istringstream v6(ReadRouteTable("proc/net/ipv6_route"));
    for (std::string line; std::getline(v6, line);) {
      auto f = Fields(line);
      // Here a default route is 32 zeros with prefix length "00"; the flags are in column 8 and
      // the interface in column 9, hence at least ten fields.
      if (f.size() < 10 || f[0] != std::string(32, '0') || f[1] != "00" || f[9] == "lo") continue;
      auto flags = ParseInteger(f[8], 16);
      if (flags && (*flags & kRouteUp) && !(*flags & kRouteReject)) {
        route = f[9];
        break;
      }
    }
  }
  if (route.empty()) return NetworkReachability::NotReachable;
  return IsCarrierInterface(route) ? NetworkReachability::ViaCarrierDataNetwork
                                   : NetworkReachability::ViaLocalAreaNetwork;
}

void LinuxDevice::SetScreen(int width, int height, float density) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  // Zero, negative and NaN densities all fail the comparison and become 1.
  density_ = density > 0 ? density : 1.0f;
}

ScreenRect LinuxDevice::SafeArea() {
  // A desktop window has no notch or rounded corners: all of it is safe.
  return ScreenRect{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
}

ScreenOrientation LinuxDevice::Orientation() {
  if (width_ == 0 || height_ == 0) return ScreenOrientation::Unknown;
  // A square window counts as landscape, and the reversed orientations are never reported.
  return width_ >= height_ ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}

DeviceInfo& Device::Current() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.backend) s.backend = std::make_unique<LinuxDevice>();
  // The lock covers only the lookup, not the use of the reference. It stays valid until the
  // backend is swapped out and its new owner destroys it.
  return *s.backend;
}

std::unique_ptr<DeviceInfo> Device::SetBackend(std::unique_ptr<DeviceInfo> backend) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // After the swap the parameter holds the old backend. It is null if none was ever created;
  // installing that null again makes the next Current() build a new LinuxDevice.
  std::swap(s.backend, backend);
  return backend;
}

}  // namespace Engine
