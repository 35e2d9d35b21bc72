/*
 * Checks what the Linux backend reports about the machine by pointing it at a temporary folder
 * that holds made-up system files. Each test writes the files, builds a device on that root and
 * compares its answers, including those for files that are absent, damaged or unreadable. The
 * device id is kept in the data folder instead, whose path is shared static state, so the tests
 * that set it also reset it. The last test swaps in a fake device behind the static Device calls
 * for the length of a scope.
 */
#include "engine/device/Device.h"

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

using namespace Engine;
using TestSupport::TempDir;
namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::string>;

// A fake system root: relative file names to contents.
class FakeRoot {
 public:
  // Parent folders are made first because the names are nested paths. The check is a non-fatal
  // one, as gtest's fatal ones cannot be used in a constructor.
  explicit FakeRoot(const Tree& files) {
    for (auto& [name, text] : files) {
      fs::create_directories((dir_ / name).parent_path());
      EXPECT_TRUE(WriteFileAtomically(dir_ / name, text));
    }
  }
  const fs::path& Path() const { return dir_.Path(); }

 private:
  TempDir dir_;
};

const char* kRouteHeader = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// Builds one line in the column order of the header above. Destination and flags are hexadecimal
// text; an all-zero destination is the default route, and the lowest flag bit means the route is
// up.
std::string Route(const char* iface, const char* destination, const char* flags) {
  return std::string(iface) + "\t" + destination + "\t0102A8C0\t" + flags + "\t0\t0\t600\t00000000\t0\t0\t0\n";
}

// The IPv6 table has no header and puts the interface last. The leading zeros with prefix length
// 00 make it a default route.
std::string Route6(const char* iface, const char* flags) {
  return std::string(32, '0') + " 00 " + std::string(32, '0') + " 00 " + std::string(32, '0') +
         " 00000400 00000001 00000000 " + flags + " " + iface + "\n";
}

// Exactly 32 lowercase hexadecimal digits; capitals do not pass.
bool IsHexId(const std::string& id) {
  return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

TEST(LinuxDevice, ReadsTheSystemFiles) {
  FakeRoot root({
      {"proc/meminfo", "MemTotal:        8047892 kB\nMemFree:          123456 kB\n"},
      {"sys/class/drm/card0/device/mem_info_vram_total", "4294967296\n"},
      {"sys/class/drm/card0-HDMI-A-1/device/mem_info_vram_total", "999999999999\n"},
      {"sys/class/drm/card1/device/mem_info_vram_total", "536870912\n"},
      {"sys/class/power_supply/AC/type", "Mains\n"},
      {"sys/class/power_supply/BAT0/type", "Battery\n"},
      {"sys/class/power_supply/BAT0/capacity", "57\n"},
      {"sys/class/dmi/id/sys_vendor", "ACME\n"},
      {"sys/class/dmi/id/product_name", "Roadster 3\n"},
      {"proc/sys/kernel/ostype", "Linux\n"},
      {"proc/sys/kernel/osrelease", "6.1.0-test\n"},
      {"etc/os-release", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n"},
      {"proc/net/route", kRouteHeader + Route("wlan0", "00000000", "0003")},
  });
  LinuxDevice device(root.Path());
  // 8047892 kB / 1024 is 7859.27, cut down to whole megabytes.
  EXPECT_EQ(device.SystemMemoryMB(), 7859);
  // 4294967296 bytes are 4096 MB, the figure of card0 alone: the 512 MB of card1 are not added,
  // and the huge number under the connector entry card0-HDMI-A-1 is ignored.
  EXPECT_EQ(device.GraphicsMemoryMB(), 4096);
  EXPECT_FLOAT_EQ(device.BatteryLevel(), 0.57f);
  // Vendor and product are joined with a space, without the line ends of their files.
  EXPECT_EQ(device.DeviceModel(), "ACME Roadster 3");
  EXPECT_EQ(device.OperatingSystem(), "Linux 6.1.0-test Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(device.ApiLevel(), 0);
  EXPECT_EQ(device.InternetReachability(), NetworkReachability::ViaLocalAreaNetwork);
}

TEST(LinuxDevice, WhatItCannotFindReadsAsUnknown) {
  // The memory file is there but lacks the total, and the system name is single-quoted with
  // escaped quotes inside, which have to come out as plain ones.
  FakeRoot root({{"proc/meminfo", "MemFree: 1 kB\n"}, {"etc/os-release", "PRETTY_NAME='Single Quoted \\'OS\\''\n"}});
  LinuxDevice device(root.Path());
  EXPECT_EQ(device.SystemMemoryMB(), 0);
  EXPECT_EQ(device.GraphicsMemoryMB(), 0);
  // Unknown is -1, since 0 would mean an empty battery.
  EXPECT_EQ(device.BatteryLevel(), -1.0f);
  EXPECT_TRUE(device.DeviceModel().starts_with("Linux")) << device.DeviceModel();
  // The kernel part falls back to uname.
  EXPECT_TRUE(device.OperatingSystem().ends_with(" Single Quoted 'OS'")) << device.OperatingSystem();
  EXPECT_EQ(device.InternetReachability(), NetworkReachability::NotReachable);
}

TEST(LinuxDevice, BatteryLevel) {
  struct Case {
    const char* name;
    Tree files;
    float expected;
  };
  const std::string ps = "sys/class/power_supply/";
  // Without a capacity the level is now divided by full, as 30 / 40 = 0.75. Two batteries are
  // averaged, (100 + 50) / 2 = 75 %. A supply whose scope is Device or whose present file says 0
  // does not count, and a reading of 104 is held to 1. A full value of 0 with nothing else gives
  // unknown.
  const Case cases[] = {
      {"no supply", {}, -1.0f},
      {"mains only", {{ps + "AC/type", "Mains"}}, -1.0f},
      {"capacity", {{ps + "BAT0/type", "Battery"}, {ps + "BAT0/capacity", "20"}}, 0.2f},
      {"energy",
       {{ps + "BAT0/type", "Battery"}, {ps + "BAT0/energy_now", "30"}, {ps + "BAT0/energy_full", "40"}},
       0.75f},
      {"charge", {{ps + "BAT0/type", "Battery"}, {ps + "BAT0/charge_now", "1"}, {ps + "BAT0/charge_full", "4"}}, 0.25f},
      {"two batteries",
       {{ps + "BAT0/type", "Battery"},
        {ps + "BAT0/capacity", "100"},
        {ps + "BAT1/type", "Battery"},
        {ps + "BAT1/capacity", "50"}},
       0.75f},
      {"a mouse's battery is not the machine's",
       {{ps + "hid-mouse/type", "Battery"}, {ps + "hid-mouse/scope", "Device"}, {ps + "hid-mouse/capacity", "5"}},
       -1.0f},
      {"battery slot empty",
       {{ps + "BAT0/type", "Battery"}, {ps + "BAT0/present", "0"}, {ps + "BAT0/capacity", "0"}},
       -1.0f},
      {"over-full reading", {{ps + "BAT0/type", "Battery"}, {ps + "BAT0/capacity", "104"}}, 1.0f},
      {"no reading", {{ps + "BAT0/type", "Battery"}, {ps + "BAT0/energy_full", "0"}}, -1.0f},
  };
  for (auto& c : cases) {
    FakeRoot root(c.files);
    EXPECT_FLOAT_EQ(LinuxDevice(root.Path()).BatteryLevel(), c.expected) << c.name;
  }
}

TEST(LinuxDevice, InternetReachability) {
  struct Case {
    const char* name;
    std::string v4;
    std::string v6;
    NetworkReachability expected;
  };
  using R = NetworkReachability;
  // A route counts when it is a default one, is up and is not on loopback; the interface name then
  // tells a modem from a local network. Flags 0002 lack the up bit. In the last case eth1 is up,
  // but its flags 00200201 also carry the reject bit 0200, so it leads nowhere.
  const Case cases[] = {
      {"no routes", kRouteHeader, "", R::NotReachable},
      {"local network only", kRouteHeader + Route("eth0", "0002A8C0", "0001"), "", R::NotReachable},
      {"default over ethernet", kRouteHeader + Route("eth0", "00000000", "0003"), "", R::ViaLocalAreaNetwork},
      {"default over a modem", kRouteHeader + Route("wwan0", "00000000", "0003"), "", R::ViaCarrierDataNetwork},
      {"default route down", kRouteHeader + Route("eth0", "00000000", "0002"), "", R::NotReachable},
      {"default over loopback", kRouteHeader + Route("lo", "00000000", "0001"), "", R::NotReachable},
      {"IPv6 default", kRouteHeader, Route6("eth0", "00450003"), R::ViaLocalAreaNetwork},
      {"IPv6 reject route", kRouteHeader, Route6("lo", "00200200") + Route6("eth1", "00200201"), R::NotReachable},
  };
  for (auto& c : cases) {
    FakeRoot root({{"proc/net/route", c.v4}, {"proc/net/ipv6_route", c.v6}});
    EXPECT_EQ(LinuxDevice(root.Path()).InternetReachability(), c.expected) << c.name;
  }
}

TEST(LinuxDevice, ScreenComesFromThePlatformLayer) {
  // Screen values are handed in by the caller, so a root that does not exist is no hindrance.
  LinuxDevice device("/nonexistent");
  device.SetScreen(1080, 2340, 2.75f);
  EXPECT_EQ(device.SafeArea(), (ScreenRect{0, 0, 1080, 2340}));
  EXPECT_EQ(device.Orientation(), ScreenOrientation::Portrait);
  EXPECT_FLOAT_EQ(device.ScreenDensity(), 2.75f);
  // A density that is not positive falls back to 1, and a width above the height reads as
  // landscape.
  device.SetScreen(1920, 1080, -1);
  EXPECT_EQ(device.Orientation(), ScreenOrientation::LandscapeLeft);
  EXPECT_FLOAT_EQ(device.ScreenDensity(), 1.0f);
  // An empty screen has no orientation to tell.
  device.SetScreen(0, 0);
  EXPECT_EQ(device.Orientation(), ScreenOrientation::Unknown);
}

TEST(LinuxDevice, TheDeviceIdIsMadeOnceAndKept) {
  TempDir data;
  DataFolder::SetPath(data.Path());
  // Each call is made on a new device object, so an id that stays the same must have come from the
  // file.
  std::string id = LinuxDevice().UniqueDeviceId();
  EXPECT_TRUE(IsHexId(id)) << id;
  EXPECT_EQ(DataFolder::ReadText(LinuxDevice::DeviceIdFile), id + "\n");
  EXPECT_EQ(LinuxDevice().UniqueDeviceId(), id);

  // A damaged id file gets a new id rather than passing the damage on.
  ASSERT_TRUE(DataFolder::WriteText(LinuxDevice::DeviceIdFile, "not an id"));
  // Capturing has to begin before the call that logs the warning.
  LogCapture capture;
  std::string fresh = LinuxDevice().UniqueDeviceId();
  EXPECT_TRUE(IsHexId(fresh));
  EXPECT_NE(fresh, id);
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "device id is not valid"));
  // The path is shared by the whole process, so it is reset before the temporary folder goes out
  // of use.
  DataFolder::SetPath({});
}

// A device-id that cannot be read is answered at once with a new id, kept in its place where it
// can be, and one error naming the file and the reason.
TEST(LinuxDevice, ADeviceIdFileThatCannotBeReadGivesOneErrorAndANewId) {
  struct Case {
    const char* name;
    // A fatal check inside one of these functions leaves only that function, not the test.
    void (*make)(const fs::path& file);
    const char* reason;
    // Whether the new id can take the place of the bad file and be found again.
    bool kept;
  };
  // Opening a FIFO for reading normally blocks until a writer turns up, so a plain read of the
  // first case would hang the test.
  const Case cases[] = {
      {"a FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "it is not a regular file",
       true},
      {"a file over the cap",
       [](const fs::path& file) {
         // 32 + 4096 = 4128 bytes, over the cap, though the text starts with what looks like a
         // valid id. The later comparison with 32 times 'a' makes sure that this start is not
         // taken as the id.
         ASSERT_TRUE(WriteFileAtomically(file, std::string(32, 'a') + std::string(LinuxDevice::MaxDeviceIdBytes, ' ')));
       },
       "it is larger than the 4096-byte cap for such a file", true},
      {"a folder", [](const fs::path& file) { fs::create_directory(file); }, "it is not a regular file", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir data;
    DataFolder::SetPath(data.Path());
    const fs::path file = data / LinuxDevice::DeviceIdFile;
    c.make(file);
    LogCapture capture;
    const std::string id = LinuxDevice().UniqueDeviceId();
    EXPECT_TRUE(IsHexId(id)) << id;
    EXPECT_NE(id, std::string(32, 'a'));
    // A folder cannot be replaced by the new id's file either, which is an error of its own.
    EXPECT_EQ(capture.Count(LogLevel::Error), c.kept ? 1 : 2);
    EXPECT_TRUE(capture.Contains(
        LogLevel::Error, "LinuxDevice: cannot read " + file.string() + ": " + c.reason + "; making a new device id"));
    if (c.kept) {
      // A second device finds the replacement in the file and gives the same id.
      EXPECT_EQ(LinuxDevice().UniqueDeviceId(), id);
    }
    DataFolder::SetPath({});
  }
}

// A system file that is there but cannot be read answers "unknown" at once, with one warning.
TEST(LinuxDevice, ASystemFileThatCannotBeReadCountsAsUnknown) {
  FakeRoot root(Tree{{"sys/class/power_supply/BAT0/type", "Battery\n"}});
  // The type can be read and says battery, but the capacity cannot, so the level must come out as
  // unknown and not as 0.
  ASSERT_EQ(::mkfifo((root.Path() / "sys/class/power_supply/BAT0/capacity").c_str(), 0600), 0);
  fs::create_directories(root.Path() / "proc");
  ASSERT_EQ(::mkfifo((root.Path() / "proc/meminfo").c_str(), 0600), 0);
  LogCapture capture;
  LinuxDevice device(root.Path());
  EXPECT_EQ(device.SystemMemoryMB(), 0);
  // Asked twice on purpose: the count below allows one warning for this file and one for the
  // battery capacity.
  EXPECT_EQ(device.SystemMemoryMB(), 0);
  EXPECT_EQ(device.BatteryLevel(), -1.0f);
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "cannot read " + (root.Path() / "proc/meminfo").string() +
                                                      ": it is not a regular file; its answer counts as unknown"));
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "BAT0/capacity: it is not a regular file"));
  EXPECT_EQ(capture.Count(LogLevel::Warning), 2);  // once per file, however often it is asked
}

TEST(LinuxDevice, ThisMachineAnswers) {
  // Uses the real system, so only ranges and prefixes can be checked; a machine without a battery
  // gives -1.
  LinuxDevice device;
  EXPECT_GT(device.SystemMemoryMB(), 0);
  EXPECT_TRUE(device.OperatingSystem().starts_with("Linux ")) << device.OperatingSystem();
  EXPECT_FALSE(device.DeviceModel().empty());
  float battery = device.BatteryLevel();
  EXPECT_TRUE(battery == -1.0f || (battery >= 0 && battery <= 1)) << battery;
}

TEST(Device, AFakeReplacesTheRealBackend) {
  auto fake = std::make_unique<FakeDevice>();
  // Ownership moves into the scope below, so this pointer is for use inside that block only.
  FakeDevice* raw = fake.get();
  raw->systemMemoryMB = 2048;
  raw->batteryLevel = -1;
  raw->operatingSystem = "Android OS 11 / API-30";
  {
    ScopedDevice scope(std::move(fake));
    EXPECT_EQ(&Device::Current(), raw);
    EXPECT_EQ(Device::SystemMemoryMB(), 2048);
    EXPECT_EQ(Device::BatteryLevel(), -1.0f);
    EXPECT_EQ(Device::OperatingSystem(), "Android OS 11 / API-30");
    EXPECT_EQ(Device::UniqueDeviceId(), "fake-device-id");
    // Changing the fake while it is installed shows in the next call, so tests can alter values
    // midway.
    raw->internetReachability = NetworkReachability::NotReachable;
    EXPECT_EQ(Device::InternetReachability(), NetworkReachability::NotReachable);
    raw->safeArea = {0, 80, 1080, 2200};
    EXPECT_EQ(Device::SafeArea(), (ScreenRect{0, 80, 1080, 2200}));
  }
  // Leaving the scope puts the Linux backend in force again.
  EXPECT_NE(dynamic_cast<LinuxDevice*>(&Device::Current()), nullptr);
}
