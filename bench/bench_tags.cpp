// The tag reader on tagged documents of 0.5 to 4 MB beside expat parsing the same bytes. Time per
// byte that stays flat from size to size shows the reading is linear.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "qel/base/Qel_streams.h"
#include "qel/platform/rtl/streams.h"
#include "qel/platform/rtl/textfile.h"

namespace {

constexpr std::string_view kTags[] = {"doc", "/doc", "row", "/row", "dummy"};

// Rows as the libraries write them: one element per line with attributes and a short content.
std::string Rows(size_t Bytes) {
  std::string s;
  s.reserve(Bytes + 100);
  for (int i = 0; s.size() < Bytes; ++i) {
    s += "  <row id=\"" + std::to_string(i) + "\" x=\"" + std::to_string(i * 0.25) + "\" name=\"r" + std::to_string(i) +
         "\">" + std::to_string(i % 977) + "</row>\r\n";
  }
  return s;
}

// <doc ...> rows </doc>, cached per size.
const std::string& Document(int64_t KiB) {
  static std::map<int64_t, std::string> docs;
  auto& d = docs[KiB];
  if (d.empty()) d = "<doc sig=\"Zavrellon\" vers=\"1.0\">\r\n" + Rows(static_cast<size_t>(KiB) << 10) + "</doc>\r\n";
  return d;
}

void Sizes(benchmark::internal::Benchmark* b) { b->Arg(512)->Arg(1024)->Arg(2048)->Arg(4096); }

// The root element in one call: the whole document is its content.
void BM_ReadRootElement(benchmark::State& state) {
  const std::string& doc = Document(state.range(0));
  qel::TStringStream s(doc);
  std::string attribs;
  std::string content;
  for (auto _ : state) {
    s.SetPosition(0);
    benchmark::DoNotOptimize(qel::ReadNextTagInStream(&s, kTags, attribs, content));
    benchmark::DoNotOptimize(content.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_ReadRootElement)->Apply(Sizes)->Unit(benchmark::kMillisecond);

// Rows one by one, each with an attribute taken out, as the document readers work.
void BM_ReadRowByRow(benchmark::State& state) {
  const std::string rows = Rows(static_cast<size_t>(state.range(0)) << 10);
  qel::TStringStream s(rows);
  std::string attribs;
  std::string content;
  for (auto _ : state) {
    s.SetPosition(0);
    int64_t n = 0;
    while (qel::ReadNextTagInStream(&s, kTags, attribs, content) == 2) n += qel::ScanForXMLAttrib(attribs, "id").size();
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(rows.size()));
}
BENCHMARK(BM_ReadRowByRow)->Apply(Sizes)->Unit(benchmark::kMillisecond);

// The root element from a text file.
void BM_ReadRootElementTextFile(benchmark::State& state) {
  const std::string& doc = Document(state.range(0));
  const std::string name =
      (std::filesystem::temp_directory_path() / ("qel_bench_tags_" + std::to_string(::getpid()) + ".xml")).string();
  {
    qel::TFileStream f(name, qel::fmCreate);
    f.WriteBuffer(doc.data(), static_cast<int64_t>(doc.size()));
  }
  qel::TextFile f(name);
  std::string attribs;
  std::string content;
  for (auto _ : state) {
    f.Reset();
    benchmark::DoNotOptimize(qel::ReadNextTagInTextFile(f, kTags, attribs, content));
  }
  f.CloseFile();
  std::remove(name.c_str());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_ReadRootElementTextFile)->Apply(Sizes)->Unit(benchmark::kMillisecond);

// Peer: expat parsing the same document, counting the elements.
void BM_ExpatParse(benchmark::State& state) {
  const std::string& doc = Document(state.range(0));
  for (auto _ : state) {
    XML_Parser p = XML_ParserCreate(nullptr);
    int64_t elements = 0;
    XML_SetUserData(p, &elements);
    XML_SetStartElementHandler(p,
                               [](void* data, const XML_Char*, const XML_Char**) { ++*static_cast<int64_t*>(data); });
    if (XML_Parse(p, doc.data(), static_cast<int>(doc.size()), 1) != XML_STATUS_OK) state.SkipWithError("expat");
    XML_ParserFree(p);
    benchmark::DoNotOptimize(elements);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_ExpatParse)->Apply(Sizes)->Unit(benchmark::kMillisecond);

}  // namespace
