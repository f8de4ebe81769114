/*
 * Tells what kind of file system holds a directory, and keeps the table that gives a drive number
 * its directory. A type query canonicalises the path, parses /proc/self/mountinfo into entries,
 * picks the entry whose mount point is the longest match, and decides from its file system name
 * and the device's removable flag under /sys. The mount table is read again for each query, so
 * mounts made in between are seen. The drive table is state shared between threads and is reached
 * under its own mutex. The two halves do not call each other: a caller turns a number into a path
 * before asking about it.
 */
#include "qel/platform/sys/drives.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "qel/platform/rtl/chars.h"
#include "qel/platform/sys/internal/mounts.h"

namespace qel {

namespace sys_internal {

namespace {

// Mount points in mountinfo escape blanks, tabs, line feeds and backslashes as \ooo.
std::string UnescapeOctal(std::string_view S) {
  std::string r;
  r.reserve(S.size());
  for (size_t i = 0; i < S.size(); ++i) {
    // Needs three characters after the backslash; "\040" gives 0 + 32 + 0 = 32, a blank. The first
    // digit stops at 3 so that the value fits a byte (\377 is 255). Anything else keeps its
    // backslash as it stands.
    if (S[i] == '\\' && i + 3 < S.size()) {
      const char a = S[i + 1], b = S[i + 2], c = S[i + 3];
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        r += static_cast<char>(((a - '0') << 6) | ((b - '0') << 3) | (c - '0'));
        i += 3;
        continue;
      }
    }
    r += S[i];
  }
  return r;
}

// The views point into Line, whose characters must outlive them. Runs of blanks yield no empty
// field.
std::vector<std::string_view> Fields(std::string_view Line) {
  std::vector<std::string_view> f;
  size_t i = 0;
  while (i < Line.size()) {
    while (i < Line.size() && Line[i] == ' ') ++i;
    const size_t start = i;
    while (i < Line.size() && Line[i] != ' ') ++i;
    if (i > start) f.push_back(Line.substr(start, i - start));
  }
  return f;
}

bool ParseUnsigned(std::string_view S, unsigned& V) {
  // Nine digits reach at most 999,999,999, which fits 32 bits, so the loop needs no overflow
  // check.
  if (S.empty() || S.size() > 9) return false;
  V = 0;
  for (char c : S) {
    if (!ascii::IsDigit(c)) return false;
    V = V * 10 + static_cast<unsigned>(c - '0');
  }
  return true;
}

// The match must end at a path component: "/mnt/a" contains "/mnt/a/b" but not "/mnt/ab". The root
// is handled apart because it ends in the slash itself: in "/home" the character after it is 'h'.
bool ContainsPath(const std::string& MountPoint, const std::string& Path) {
  if (MountPoint == "/") return !Path.empty() && Path[0] == '/';
  return Path.compare(0, MountPoint.size(), MountPoint) == 0 &&
         (Path.size() == MountPoint.size() || Path[MountPoint.size()] == '/');
}

bool ReadFlag(const std::string& FileName) {
  std::ifstream f(FileName);
  int v = 0;
  return (f >> v) && v == 1;
}

// Whether the block device major:minor (or the disk it is a partition of) is removable.
bool DeviceRemovable(unsigned Major, unsigned Minor) {
  const std::string base = "/sys/dev/block/" + std::to_string(Major) + ":" + std::to_string(Minor);
  struct stat st {};
  // A partition has no such file in its own directory. The kernel follows the link base names
  // before it applies "..", which therefore leads to the disk's directory.
  if (::stat((base + "/removable").c_str(), &st) == 0) return ReadFlag(base + "/removable");
  return ReadFlag(base + "/../removable");
}

}  // namespace

bool ParseMountInfoLine(std::string_view Line, TMountEntry& Entry) {
  // id parent major:minor root mount-point options [optional fields...] - fstype source super
  const auto f = Fields(Line);
  // Six fixed fields, the dash and the type make eight, the least that is read here. On false,
  // Entry may be partly filled.
  if (f.size() < 8) return false;
  const size_t colon = f[2].find(':');
  if (colon == std::string_view::npos) return false;
  if (!ParseUnsigned(f[2].substr(0, colon), Entry.Major) || !ParseUnsigned(f[2].substr(colon + 1), Entry.Minor))
    return false;
  // The number of optional fields varies, so the type is found from the dash: with none, the dash
  // is f[6] and the type f[7].
  size_t dash = 6;
  while (dash < f.size() && f[dash] != "-") ++dash;
  if (dash + 1 >= f.size()) return false;
  Entry.MountPoint = UnescapeOctal(f[4]);
  Entry.FsType = std::string(f[dash + 1]);
  return !Entry.MountPoint.empty() && Entry.MountPoint[0] == '/';
}

std::vector<TMountEntry> ReadMountTable() {
  std::vector<TMountEntry> table;
  std::ifstream f("/proc/self/mountinfo");
  std::string line;
  while (std::getline(f, line)) {
    TMountEntry e;
    if (ParseMountInfoLine(line, e)) table.push_back(std::move(e));
  }
  return table;
}

// The comparison is textual, hence the canonical path. The result points into Table and holds only
// while that vector is unchanged; null when no mount point contains the path.
const TMountEntry* MountOfPath(const std::vector<TMountEntry>& Table, const std::string& CanonicalPath) {
  const TMountEntry* best = nullptr;
  // Later lines mount over earlier ones at the same point.
  for (const auto& e : Table)
    if (ContainsPath(e.MountPoint, CanonicalPath) &&
        (best == nullptr || e.MountPoint.size() >= best->MountPoint.size()))
      best = &e;
  return best;
}

// The name decides before Removable does: iso9660 on a removable device is still DRIVE_CDROM.
// Names must match in full, so a "fuse." type not listed counts as a local disk.
int DriveTypeOfFs(std::string_view FsType, bool Removable) {
  static constexpr std::string_view kRemote[] = {"nfs",    "nfs4",  "cifs",       "smb3",        "smbfs",
                                                 "9p",     "afs",   "ceph",       "ncpfs",       "glusterfs",
                                                 "lustre", "davfs", "fuse.sshfs", "fuse.rclone", "fuse.glusterfs"};
  static constexpr std::string_view kOptical[] = {"iso9660", "udf"};
  static constexpr std::string_view kRam[] = {"tmpfs", "ramfs"};
  for (auto t : kRemote)
    if (FsType == t) return DRIVE_REMOTE;
  for (auto t : kOptical)
    if (FsType == t) return DRIVE_CDROM;
  for (auto t : kRam)
    if (FsType == t) return DRIVE_RAMDISK;
  return Removable ? DRIVE_REMOVABLE : DRIVE_FIXED;
}

}  // namespace sys_internal

namespace {

struct TDriveTable {
  std::mutex Lock;
  std::array<std::string, 26> Roots;
  TDriveTable() { Roots[2] = "/"; }
};

TDriveTable& Drives() {
  static TDriveTable table;
  return table;
}

}  // namespace

std::string DriveRoot(int Drive) {
  if (Drive < 0 || Drive > 25) return {};
  auto& t = Drives();
  std::lock_guard<std::mutex> g(t.Lock);
  // The copy is made before the guard releases the lock, so a later SetDriveRoot cannot change
  // what the caller holds.
  return t.Roots[static_cast<size_t>(Drive)];
}

void SetDriveRoot(int Drive, const std::string& Root) {
  if (Drive < 0 || Drive > 25) return;
  auto& t = Drives();
  std::lock_guard<std::mutex> g(t.Lock);
  t.Roots[static_cast<size_t>(Drive)] = Root;
}

int DriveTypeOfPath(const std::string& Path) {
  // With a null buffer realpath allocates the result, which is freed once copied. It fails for a
  // path that does not exist.
  char* real = ::realpath(Path.c_str(), nullptr);
  if (real == nullptr) return DRIVE_NO_ROOT_DIR;
  const std::string canonical(real);
  std::free(real);
  struct stat st {};
  if (::stat(canonical.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DRIVE_NO_ROOT_DIR;
  const auto table = sys_internal::ReadMountTable();
  const auto* m = sys_internal::MountOfPath(table, canonical);
  if (m == nullptr) return DRIVE_UNKNOWN;
  // Major 0 marks file systems without a block device of their own, which have no entry under
  // /sys/dev/block, so the lookup is skipped for them.
  return sys_internal::DriveTypeOfFs(m->FsType, m->Major != 0 && sys_internal::DeviceRemovable(m->Major, m->Minor));
}

double FreeBytesOfPath(const std::string& Path) {
  struct statvfs sv {};
  if (Path.empty() || ::statvfs(Path.c_str(), &sv) != 0) return -1;
  // Both factors become double before the product, so it cannot overflow an integer type.
  return static_cast<double>(sv.f_bavail) * static_cast<double>(sv.f_frsize);
}

}  // namespace qel
