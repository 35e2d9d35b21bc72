/*
 * Checks the file helpers against real files; apart from the path-string test, each test works in
 * its own temporary folder. Outcomes are reported in different ways: an empty optional or false
 * when there is nothing suitable to act on, a filesystem_error when the operation fails, and an
 * invalid_argument for an unacceptable new name. Callers have to handle both the return value and
 * the exceptions.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "game/foundation/utils/IO.h"
#include "tests/support/TempDir.h"

using Game::Character::Utils::IO;
namespace fs = std::filesystem;

namespace {

std::string S(const fs::path& p) { return p.string(); }

void Touch(const fs::path& p, const std::string& text = "x") {
  // An output stream does not create folders, so the parents are made first. The temporary stream
  // closes at the end of its statement, so the text is on disk when Touch returns.
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

}  // namespace

TEST(KitIO, TextFilesRoundTripAndAMissingFileReadsAsNothing) {
  TestSupport::TempDir dir;
  const std::string file = S(dir / "Config.json");
  EXPECT_FALSE(IO::ReadTextFile(file));
  EXPECT_FALSE(IO::FileExists(file));
  IO::WriteTextFile(file, "{\"a\":1}");
  EXPECT_TRUE(IO::FileExists(file));
  EXPECT_EQ(IO::ReadTextFile(file).value(), "{\"a\":1}");
  // Shorter than the text before it: without truncation the file would read "short1}".
  IO::WriteTextFile(file, "short");
  EXPECT_EQ(IO::ReadTextFile(file).value(), "short");
  // A folder is not a file to read, nor is a FIFO, which is not waited on.
  EXPECT_FALSE(IO::ReadTextFile(S(dir.Path())));
  // Opening a FIFO for reading normally blocks until a writer appears, so a read that did not
  // check the file type first would hang here.
  ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
  EXPECT_FALSE(IO::ReadTextFile(S(dir / "fifo.json")));
  // A file over the cap of its kind is refused with the cap, not read into memory.
  EXPECT_EQ(IO::ReadTextFile(file, 5).value(), "short");
  // The cap is inclusive: the five bytes of "short" pass with a cap of 5 and are refused with 4. A
  // try block is used because the message is checked too.
  try {
    IO::ReadTextFile(file, 4);
    ADD_FAILURE() << "a file over its cap was read";
  } catch (const fs::filesystem_error& e) {
    EXPECT_NE(std::string(e.what()).find("larger than the 4-byte cap"), std::string::npos) << e.what();
  }

  const std::vector<std::uint8_t> bytes{0, 1, 2, 255};
  IO::WriteBinaryFile(S(dir / "blob.bin"), bytes);
  // The length is given because the text starts with a zero byte, where a plain C string would
  // end. The byte 255 comes back unchanged.
  EXPECT_EQ(IO::ReadTextFile(S(dir / "blob.bin")).value(), std::string("\0\1\2\xff", 4));
}

TEST(KitIO, WritingIntoAMissingFolderThrowsRatherThanReportingSuccess) {
  TestSupport::TempDir dir;
  EXPECT_THROW(IO::WriteTextFile(S(dir / "no" / "such" / "f.txt"), "x"), fs::filesystem_error);
  // Even with no bytes to write, the missing folder is an error.
  EXPECT_THROW(IO::WriteBinaryFile(S(dir / "no" / "f.bin"), {}), fs::filesystem_error);
}

TEST(KitIO, DeleteFileSaysWhetherThereWasOne) {
  TestSupport::TempDir dir;
  Touch(dir / "a.txt");
  EXPECT_TRUE(IO::DeleteFile(S(dir / "a.txt")));
  EXPECT_FALSE(IO::DeleteFile(S(dir / "a.txt")));
  fs::create_directories(dir / "folder");
  // A folder is left in place and answered with false, like a file that is not there.
  EXPECT_FALSE(IO::DeleteFile(S(dir / "folder")));
  EXPECT_TRUE(fs::exists(dir / "folder"));
}

TEST(KitIO, DeleteDirRemovesTheTreeButNotWhatALinkInsidePointsAt) {
  TestSupport::TempDir dir;
  Touch(dir / "tree" / "a.txt");
  Touch(dir / "tree" / "sub" / "deeper" / "b.txt");
  Touch(dir / "keep" / "precious.txt");
  // The link sits inside the tree but points outside it; following it would delete precious.txt.
  fs::create_directory_symlink(dir / "keep", dir / "tree" / "sub" / "link");
  IO::DeleteDir(S(dir / "tree"));
  EXPECT_FALSE(fs::exists(dir / "tree"));
  EXPECT_TRUE(fs::exists(dir / "keep" / "precious.txt"));

  Touch(dir / "single.txt");
  // A plain file is accepted too, but a path that does not exist throws, unlike in DeleteFile.
  IO::DeleteDir(S(dir / "single.txt"));
  EXPECT_FALSE(fs::exists(dir / "single.txt"));
  EXPECT_THROW(IO::DeleteDir(S(dir / "absent")), fs::filesystem_error);
}

TEST(KitIO, RenameStaysInTheFilesFolderAndRefusesAnythingButAPlainName) {
  TestSupport::TempDir dir;
  Touch(dir / "cams" / "old.json", "data");
  IO::RenameFile(S(dir / "cams" / "old.json"), "new.json");
  EXPECT_TRUE(fs::exists(dir / "cams" / "new.json"));
  EXPECT_FALSE(fs::exists(dir / "cams" / "old.json"));
  // The new name may hold no separator of either kind, be a dot name or be empty. The source must
  // still be there after each refusal.
  for (const char* bad : {"../escape.json", "sub/x.json", "..", ".", "", "a\\b"})
    EXPECT_THROW(IO::RenameFile(S(dir / "cams" / "new.json"), bad), std::invalid_argument) << bad;
  EXPECT_TRUE(fs::exists(dir / "cams" / "new.json"));
}

TEST(KitIO, CopyFileHonoursOverwriteAndCopyDirsCopiesTheTree) {
  TestSupport::TempDir dir;
  Touch(dir / "src.txt", "new");
  Touch(dir / "dst.txt", "old");
  // A missing source gives false, even when overwriting is allowed.
  EXPECT_FALSE(IO::CopyFile(S(dir / "missing.txt"), S(dir / "x.txt"), true));
  EXPECT_FALSE(IO::CopyFile(S(dir / "src.txt"), S(dir / "dst.txt"), false));
  EXPECT_EQ(IO::ReadTextFile(S(dir / "dst.txt")).value(), "old");
  EXPECT_TRUE(IO::CopyFile(S(dir / "src.txt"), S(dir / "dst.txt"), true));
  EXPECT_EQ(IO::ReadTextFile(S(dir / "dst.txt")).value(), "new");

  Touch(dir / "from" / "a.txt", "A");
  Touch(dir / "from" / "sub" / "b.txt", "B");
  Touch(dir / "to" / "a.txt", "stale");
  // Merges into the existing folder: the stale a.txt is replaced and the subfolder is created.
  IO::CopyDirs(S(dir / "from"), S(dir / "to"));
  EXPECT_EQ(IO::ReadTextFile(S(dir / "to" / "a.txt")).value(), "A");
  EXPECT_EQ(IO::ReadTextFile(S(dir / "to" / "sub" / "b.txt")).value(), "B");
}

TEST(KitIO, PathPartsAndSeparators) {
  struct Case {
    const char* path;
    const char* name;
    const char* stem;
    const char* extension;
  };
  // Only the last dot starts the extension, which comes back in lower case while name and stem
  // keep theirs.
  const Case cases[] = {
      {"/data/Camera/ThirdPerson.JSON", "ThirdPerson.JSON", "ThirdPerson", ".json"},
      {"/data/archive.tar.gz", "archive.tar.gz", "archive.tar", ".gz"},
      {"/data/README", "README", "README", ""},
      {"plain.txt", "plain.txt", "plain", ".txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IO::GetFileName(c.path), c.name);
    EXPECT_EQ(IO::GetFileNameWithoutExtension(c.path), c.stem);
    EXPECT_EQ(IO::GetExtension(c.path), c.extension);
  }
  EXPECT_EQ(IO::ConvertFileSeparators("C:\\cams\\a.json"), "C:/cams/a.json");
}
