#include "qel/base/Qel_htmlsupport/producer.h"

#include <algorithm>
#include <cstdint>

#include "qel/base/Qel_streams/streamio.h"
#include "qel/base/Qel_stringl/strings.h"
#include "qel/platform/rtl/strutils.h"
#include "qel/platform/rtl/textfile.h"

namespace qel {

THtmlProducer::THtmlProducer(TComponent* AOwner) : TComponent(AOwner) {}

THtmlProducer::~THtmlProducer() = default;

void THtmlProducer::ReadTemplateFromFile(const std::string& FName) {
  TextFile f(FName);
  f.Reset();  // raises before the template is touched
  FTemplate.clear();
  std::string line;
  while (!f.Eof()) {
    f.ReadLn(line);
    FTemplate += line;
    FTemplate += "\r\n";
  }
  f.CloseFile();
}

void THtmlProducer::ReadTemplateFromStream(TStream* InStream) {
  InStream->SetPosition(0);
  FTemplate = StreamAsString(InStream);
}

std::string THtmlProducer::Convert() {
  // A handler may set a new template; the walk goes on over the one it started with.
  const std::string tpl = FTemplate;
  const size_t n = tpl.size();
  struct ResetPos {
    int& Pos;
    ~ResetPos() { Pos = 0; }
  } reset{FSPos};
  FConvertedHTML.clear();
  size_t i = 0;  // next character to read
  while (i < n) {
    const size_t lt = tpl.find('<', i);
    if (lt == std::string::npos) {
      FConvertedHTML.append(tpl, i, std::string::npos);
      break;
    }
    FConvertedHTML.append(tpl, i, lt - i);
    if (lt + 1 >= n || tpl[lt + 1] != '#') {
      FConvertedHTML += '<';
      i = lt + 1;
      continue;
    }
    // A placeholder without its ">" runs to the end of the template, its last character
    // included in the name or the parameters.
    const size_t gt = tpl.find('>', lt);
    const size_t e = gt == std::string::npos ? n : gt;
    const size_t b = std::min(tpl.find(' ', lt), e);
    const std::string tagName = LowerCase(std::string_view(tpl).substr(lt + 2, b - (lt + 2)));
    const std::string params = b < e ? StripLTBlanks(std::string_view(tpl).substr(b + 1, e - b - 1)) : std::string();
    i = gt == std::string::npos ? n : gt + 1;
    FSPos = static_cast<int>(std::min<size_t>(i, INT32_MAX));
    std::string replacement = tpl.substr(lt, i - lt);
    if (OnHTMLTag) OnHTMLTag(this, tagName, params, replacement);
    FConvertedHTML += replacement;
  }
  return FConvertedHTML;
}

TStream* THtmlProducer::ConvertedHTMLAsStream() {
  FStrStream.reset();
  FStrStream = std::make_unique<TStringStream>(FConvertedHTML);
  FStrStream->SetPosition(0);
  return FStrStream.get();
}

void THtmlProducer::WriteConvertedHTMLToFile(const std::string& FName) const {
  TextFile f(FName);
  f.Rewrite();
  f.Write(FConvertedHTML);
  f.CloseFile();
}

}  // namespace qel
