// Geodesy and gazetteer beside their peers.
//
// LatLongToUTM and UTMToLatLong against GeographicLib's UTMUPS (Forward and Reverse, the exact
// transverse Mercator by Krueger's series of the 6th order), one point per iteration, cycling
// through 4096 random positions on WGS 84 prepared outside the timed region.
//
// TGeoDB look-ups against standard containers holding the same entries: SearchForItemID against
// std::map::find, the closest position in the LatLow index against std::multimap::lower_bound,
// and a range of LatLow bounds (search, then walk the index) against a multimap walk. The
// databases are made in a temporary folder before timing (towns at random positions).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <GeographicLib/UTMUPS.hpp>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "qel/geo/Qel_GeoDB.h"
#include "qel/geo/Qel_geobasics.h"

namespace {

// Length of the position table and of every probe list. All loops index with i++ % kPoints, so a
// list of another length would be overrun or only partly used; as a power of two the remainder
// costs just a bit mask inside the timed loops.
constexpr size_t kPoints = 4096;

// One position in both forms: the geographic pair feeds the forward conversions, while zone,
// hemisphere, easting and northing feed the reverse ones.
struct TPoint {
  double Lat, Lon;
  int Zone;
  bool North;
  double E, N;
};

// Built on the first call and then shared by all four conversion benchmarks, so both sides of a
// pair see the same points in the same order. The fixed seed repeats the points on the next run.
const std::vector<TPoint>& Points() {
  static const std::vector<TPoint> points = [] {
    std::mt19937_64 rng(20240611);
    // The latitudes stay inside the UTM band of -80 to 84 degrees. Beyond it UTMUPS would switch
    // to polar UPS coordinates with zone 0, which UTMToLatLong could not be compared on.
    std::uniform_real_distribution<double> lat(-79.9, 83.9), lon(-180.0, 179.999);
    std::vector<TPoint> p(kPoints);
    for (TPoint& t : p) {
      t.Lat = lat(rng);
      t.Lon = lon(rng);
      // The UTM side comes from GeographicLib, so both reverse benchmarks start from identical
      // coordinates, whatever LatLongToUTM returns.
      GeographicLib::UTMUPS::Forward(t.Lat, t.Lon, t.Zone, t.North, t.E, t.N);
    }
    return p;
  }();
  return points;
}

void BM_LatLongToUTM(benchmark::State& state) {
  const auto& pts = Points();
  size_t i = 0;
  for (auto _ : state) {
    const TPoint& p = pts[i++ % kPoints];
    int zone;
    double e, n;
    qel::LatLongToUTM(p.Lat, p.Lon, qel::gelWGS84, zone, e, n);
    benchmark::DoNotOptimize(e);
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_GeographicLib_UTMUPS_Forward(benchmark::State& state) {
  const auto& pts = Points();
  size_t i = 0;
  for (auto _ : state) {
    const TPoint& p = pts[i++ % kPoints];
    int zone;
    bool north;
    double e, n;
    GeographicLib::UTMUPS::Forward(p.Lat, p.Lon, zone, north, e, n);
    benchmark::DoNotOptimize(e);
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_UTMToLatLong(benchmark::State& state) {
  const auto& pts = Points();
  size_t i = 0;
  for (auto _ : state) {
    const TPoint& p = pts[i++ % kPoints];
    double lat, lon;
    // The hemisphere flag is negated here because this call takes it in the opposite sense to
    // UTMUPS::Reverse, which gets North as it is.
    qel::UTMToLatLong(p.E, p.N, p.Zone, !p.North, qel::gelWGS84, lat, lon);
    benchmark::DoNotOptimize(lat);
    benchmark::DoNotOptimize(lon);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_GeographicLib_UTMUPS_Reverse(benchmark::State& state) {
  const auto& pts = Points();
  size_t i = 0;
  for (auto _ : state) {
    const TPoint& p = pts[i++ % kPoints];
    double lat, lon;
    GeographicLib::UTMUPS::Reverse(p.Zone, p.North, p.E, p.N, lat, lon);
    benchmark::DoNotOptimize(lat);
    benchmark::DoNotOptimize(lon);
  }
  state.SetItemsProcessed(state.iterations());
}

// A database of n towns written straight to its summary and data files; opening builds the
// index files. The same entries go into the standard containers.
struct TGazetteer {
  // Both files must be complete before SetGDBName opens them. Each is written through a temporary
  // ofstream, which is flushed and closed at the end of its statement. The process id and n in the
  // folder name keep concurrent runs and the two sizes apart.
  explicit TGazetteer(int n) {
    Dir = std::filesystem::temp_directory_path() /
          ("qel_bench_geo_" + std::to_string(::getpid()) + "_" + std::to_string(n));
    std::filesystem::create_directories(Dir);
    const std::string base = (Dir / "gaz").string();
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> lat(-90.0f, 90.0f), lon(-180.0f, 180.0f);
    // Records are 120 bytes each, about 120 MiB for 2^20 towns. Bytes not set in the loop stay
    // zero.
    std::string sum(static_cast<size_t>(n) * 120, '\0');
    for (int i = 0; i < n; ++i) {
      char* r = sum.data() + static_cast<size_t>(i) * 120;
      const int32_t id = i + 1, none = -1;
      const float la = lat(rng), lo = lon(rng);
      std::memcpy(r, &id, 4);
      r[4] = 1;
      std::memset(r + 5, ' ', 59);
      r[5] = 'T';
      std::memcpy(r + 76, &none, 4);
      // Latitude goes to offsets 92 and 96 and longitude to 100 and 104, each value twice: a town
      // is a point, so its low and high bounds coincide.
      for (int k = 0; k < 2; ++k) std::memcpy(r + 92 + 4 * k, &la, 4);
      for (int k = 0; k < 2; ++k) std::memcpy(r + 100 + 4 * k, &lo, 4);
      r[108] = qel::gitTown;
      // Ids and record numbers both count from 1, so record i holds id i + 1. ByLatLow has to be a
      // multimap, since random floats may repeat and a map would drop the duplicates.
      ById.emplace(id, i + 1);
      ByLatLow.emplace(la, i + 1);
      Lats.push_back(la);
    }
    std::ofstream(base + ".qelgds", std::ios::binary).write(sum.data(), static_cast<std::streamsize>(sum.size()));
    std::string sys(260, '\0');
    const int32_t highest = n, version = 4;
    std::memcpy(sys.data(), &highest, 4);
    std::memcpy(sys.data() + 4, &version, 4);
    std::ofstream(base + ".qelgdd", std::ios::binary).write(sys.data(), 260);
    DB.SetGDBName(base);
  }
  ~TGazetteer() {
    DB.SetGDBName("");
    std::error_code ec;
    // The error_code overload reports file system errors through ec; the throwing one could end
    // the program from inside a destructor.
    std::filesystem::remove_all(Dir, ec);
  }

  std::filesystem::path Dir;
  qel::TGeoDB DB;
  std::map<int32_t, int32_t> ById;
  std::multimap<float, int32_t> ByLatLow;
  std::vector<float> Lats;
};

// The library may call a benchmark function several times to settle its iteration count, so each
// size is built once and kept until the program exits. Callers fetch it before their timed loop,
// which keeps the construction out of the measurement.
TGazetteer& Gazetteer(int n) {
  static std::map<int, std::unique_ptr<TGazetteer>> cache;
  auto& g = cache[n];
  if (!g) g = std::make_unique<TGazetteer>(n);
  return *g;
}

// Random probes, prepared outside the timed region.
std::vector<int32_t> IdProbes(int n) {
  std::mt19937 rng(11);
  std::vector<int32_t> p(kPoints);
  // The remainder plus 1 gives ids from 1 to n: with n = 16384, a draw of 16384 gives 1 and 16383
  // gives 16384. Every probe therefore hits an entry.
  for (auto& x : p) x = static_cast<int32_t>(rng() % static_cast<uint32_t>(n)) + 1;
  return p;
}

std::vector<float> LatProbes(const TGazetteer& g) {
  std::mt19937 rng(13);
  std::vector<float> p(kPoints);
  // Each probe lies just below a stored latitude, so lower_bound always finds an entry. The step
  // survives rounding, as floats near 90 are about 0.0000076 apart.
  for (auto& x : p) x = g.Lats[rng() % g.Lats.size()] - 0.0001f;
  return p;
}

void BM_SearchForItemID(benchmark::State& state) {
  auto& g = Gazetteer(static_cast<int>(state.range(0)));
  const auto probes = IdProbes(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(g.DB.SearchForItemID(probes[i++ % kPoints]));
  state.SetItemsProcessed(state.iterations());
}

void BM_std_map_find(benchmark::State& state) {
  auto& g = Gazetteer(static_cast<int>(state.range(0)));
  const auto probes = IdProbes(static_cast<int>(state.range(0)));
  size_t i = 0;
  // The iterator is dereferenced without a test against end(), which holds only because IdProbes
  // yields ids that exist.
  for (auto _ : state) benchmark::DoNotOptimize(g.ById.find(probes[i++ % kPoints])->second);
  state.SetItemsProcessed(state.iterations());
}

void BM_GetClosestLatLowIx(benchmark::State& state) {
  auto& g = Gazetteer(static_cast<int>(state.range(0)));
  const auto probes = LatProbes(g);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(g.DB.GetClosestLatLowIx(probes[i++ % kPoints]));
  state.SetItemsProcessed(state.iterations());
}

void BM_std_multimap_lower_bound(benchmark::State& state) {
  auto& g = Gazetteer(static_cast<int>(state.range(0)));
  const auto probes = LatProbes(g);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(g.ByLatLow.lower_bound(probes[i++ % kPoints]));
  state.SetItemsProcessed(state.iterations());
}

// Entries whose LatLow lies in a band 0.5 degrees wide.
void BM_LatLowRange(benchmark::State& state) {
  auto& g = Gazetteer(static_cast<int>(state.range(0)));
  const auto probes = LatProbes(g);
  size_t i = 0;
  for (auto _ : state) {
    // Half a degree of the 180 is 1/360 of the entries: about 45 of 16384 and about 2900 of
    // 1048576.
    const float lo = probes[i++ % kPoints], hi = lo + 0.5f;
    int64_t sum = 0;
    const int n = g.DB.NumEntries();
    // Index positions run from 1 to NumEntries() inclusive. Stopping at the first value above hi
    // relies on the index being in ascending order.
    for (int p = g.DB.GetClosestLatLowIx(lo); p <= n; ++p) {
      const qel::TIxLLRec r = g.DB.IxLatLow(p);
      if (r.LLValue > hi) break;
      sum += r.index;
    }
    benchmark::DoNotOptimize(sum);
  }
  // An item is one whole range, not one entry visited, here and in the multimap version.
  state.SetItemsProcessed(state.iterations());
}

void BM_std_multimap_range(benchmark::State& state) {
  auto& g = Gazetteer(static_cast<int>(state.range(0)));
  const auto probes = LatProbes(g);
  size_t i = 0;
  for (auto _ : state) {
    const float lo = probes[i++ % kPoints], hi = lo + 0.5f;
    // The sum makes the walk's result observable, so it cannot be optimised away. It has 64 bits
    // because some 2900 record numbers of up to 1048576 can exceed 2^31.
    int64_t sum = 0;
    for (auto it = g.ByLatLow.lower_bound(lo); it != g.ByLatLow.end() && it->first <= hi; ++it) sum += it->second;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_LatLongToUTM);
BENCHMARK(BM_GeographicLib_UTMUPS_Forward);
BENCHMARK(BM_UTMToLatLong);
BENCHMARK(BM_GeographicLib_UTMUPS_Reverse);
// Peers take the same two sizes, so they share one cached gazetteer per size.
BENCHMARK(BM_SearchForItemID)->Arg(1 << 14)->Arg(1 << 20);
BENCHMARK(BM_std_map_find)->Arg(1 << 14)->Arg(1 << 20);
BENCHMARK(BM_GetClosestLatLowIx)->Arg(1 << 14)->Arg(1 << 20);
BENCHMARK(BM_std_multimap_lower_bound)->Arg(1 << 14)->Arg(1 << 20);
BENCHMARK(BM_LatLowRange)->Arg(1 << 14)->Arg(1 << 20);
BENCHMARK(BM_std_multimap_range)->Arg(1 << 14)->Arg(1 << 20);
