/*
 * Checks how files are opened for reading by name when the path may not be a regular file. The
 * first test compares the error of the open itself for several kinds of path; the second runs the
 * higher-level readers on a FIFO and sorts their exceptions into small result codes. Each attempt
 * runs through InChildWithin, because opening a FIFO that has no writer can block.
 */
#include "qel/platform/rtl/fileopen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/streams.h"
#include "qel/platform/rtl/stringlist.h"
#include "qel/platform/rtl/textfile.h"
#include "tests/support/fifo.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

// errno of a failed open, 0 when it succeeds (and the descriptor reads the file).
int OpenError(const std::string& Name) {
  const int fd = OpenRegularFileToRead(Name);
  if (fd < 0) return errno;
  char c = 0;
  const bool reads = ::read(fd, &c, 1) == 1 && c == 'x';
  ::close(fd);
  // -1 equals no expected value below, so a descriptor that opens but does not deliver the 'x'
  // fails its case too.
  return reads ? 0 : -1;
}

TEST(OpenRegularFileToRead, TakesOnlyRegularFiles) {
  qeltest::TempDir dir;
  qeltest::WriteBytes(dir.File("file"), "x");
  ASSERT_TRUE(qeltest::MakeFifo(dir.File("fifo")));
  std::filesystem::create_symlink(dir.File("file"), dir.File("to-file"));
  std::filesystem::create_symlink(dir.File("fifo"), dir.File("to-fifo"));
  // A plain read-only open() succeeds on a directory and on /dev/null, so EISDIR and ENXIO there
  // need a check beyond it.
  struct {
    std::string Name;
    int Error;
  } const cases[] = {
      {dir.File("file"), 0},         {dir.File("to-file"), 0},
      {dir.File("missing"), ENOENT}, {dir.Path().string(), EISDIR},
      {dir.File("fifo"), ENXIO},     {dir.File("to-fifo"), ENXIO},
      {"/dev/null", ENXIO},          {"", ENOENT},
  };
  for (const auto& c : cases) EXPECT_EQ(qeltest::InChildWithin([&] { return OpenError(c.Name); }), c.Error) << c.Name;
}

// Every reader by name refuses a FIFO at once with its usual failure.
TEST(OpenRegularFileToRead, ReadersRefuseAFifo) {
  qeltest::TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_TRUE(qeltest::MakeFifo(fifo));
  const std::function<void()> readers[] = {
      [&] { TextFile(fifo).Reset(); },
      [&] { TFileStream(fifo, fmOpenRead); },
      [&] { TFileStream(fifo, fmOpenRead | fmShareDenyWrite); },
      [&] { TMemoryStream().LoadFromFile(fifo); },
      [&] { TStringList().LoadFromFile(fifo); },
  };
  for (size_t i = 0; i < std::size(readers); ++i) {
    const auto outcome = qeltest::InChildWithin([&] {
      try {
        readers[i]();
      } catch (const EInOutError& e) {
        // An EInOutError with another code gives 3, which no reader expects.
        return e.ErrorCode == 5 ? 1 : 3;
      } catch (const EFOpenError&) {
        return 2;
      }
      return 0;
    });
    // Reader 0 is the TextFile, which reports through EInOutError; the others raise EFOpenError.
    EXPECT_EQ(outcome, i == 0 ? 1 : 2) << i;
  }
}

}  // namespace
}  // namespace qel
