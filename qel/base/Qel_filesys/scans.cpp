/*
 * Lists or counts files through one shared walk. Scan splits the expanded mask, fills a TScan and
 * starts Walk on the opened directory; Walk then calls itself for subdirectories, with Count as
 * the running total across the whole tree. Counting is the same walk without a list.
 */
#include "qel/base/Qel_filesys/scans.h"

#include <fcntl.h>

#include <vector>

#include "qel/base/Qel_filesys/internal/fsutil.h"
#include "qel/platform/rtl/stringlist.h"

namespace qel {

using namespace filesys_internal;

namespace {

struct TScan {
  std::string NameMask;
  bool Recursive = false;
  TStringList* List = nullptr;
  TScanFilesFeedback FeedBack = nullptr;
  int Count = 0;

  void Walk(int DirFd, const std::string& Dir, int Depth) {
    // Reports before listing: with two matches in /d/ and one in /d/s/, the calls carry 0 for /d/
    // and 2 for /d/s/, and the final count is 3.
    if (FeedBack != nullptr) FeedBack(Dir, Count);
    std::vector<TDirEntry> entries;
    if (!ListDirectory(DirFd, entries)) return;
    for (const auto& e : entries) {
      if (e.Kind == TEntryKind::Directory || e.Kind == TEntryKind::DirLink || !MatchesMask(e.Name, NameMask)) continue;
      if (List != nullptr) List->Add(Dir + e.Name);
      ++Count;
    }
    // The depth limit bounds both the recursion and the number of descriptors held open, since
    // each level keeps its own until its subtree is done.
    if (!Recursive || Depth >= kMaxTreeDepth) return;
    for (const auto& e : entries) {
      if (e.Kind != TEntryKind::Directory) continue;
      TFd sub(::openat(DirFd, e.Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (sub.Valid()) Walk(sub.Get(), Dir + e.Name + "/", Depth + 1);
    }
  }
};

int Scan(const std::string& Mask, bool Recursive, TStringList* List, TScanFilesFeedback FeedBack) {
  TScan scan;
  std::string dir;
  SplitMask(ExpandPath(Mask), dir, scan.NameMask);
  scan.Recursive = Recursive;
  scan.List = List;
  scan.FeedBack = FeedBack;
  TFd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A start directory that cannot be opened gives a count of 0, without a call to FeedBack.
  if (d.Valid()) scan.Walk(d.Get(), dir, 0);
  return scan.Count;
}

}  // namespace

void ScanFilesToStrList(const std::string& Mask, bool Recursive, TStringList* List, TScanFilesFeedback FeedBack) {
  if (List == nullptr) return;
  Scan(Mask, Recursive, List, FeedBack);
}

int CountFiles(const std::string& Mask, bool Recursive, TScanFilesFeedback FeedBack) {
  return Scan(Mask, Recursive, nullptr, FeedBack);
}

}  // namespace qel
