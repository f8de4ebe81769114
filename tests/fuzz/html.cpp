// HTML templates and the web text routines. The input is a template, read from a stream (as
// UTF-16) and from a file and converted with a handler that answers with its parameters; the
// same bytes go through the URL routines (an encoded text decodes back to itself) and the word
// count.
#include "qel/base/Qel_htmlsupport.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/streams.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string input(reinterpret_cast<const char*>(Data), Size);

  qel::THtmlProducer p;
  p.OnHTMLTag = [](qel::TObject*, const std::string& Tag, const std::string& Params, std::string& Replacement) {
    Replacement = Tag == "raise" ? throw qel::Exception("handler") : "[" + Tag + "|" + Params + "]";
  };
  qel::TStringStream s(input);
  p.ReadTemplateFromStream(&s);
  try {
    (void)p.Convert();
  } catch (const qel::Exception&) {
  }
  try {
    p.ReadTemplateFromFile(qelfuzz::PutFile("template.html", input));
  } catch (const qel::EInOutError&) {
  }
  try {
    const std::string page = p.Convert();
    qelfuzz::Check(p.ConvertedHTMLAsStream()->Size() == static_cast<int64_t>(page.size()), "the page stream differs");
  } catch (const qel::Exception&) {
  }

  const std::string decoded = qel::URLDecode(input);
  qelfuzz::Check(decoded.size() <= input.size(), "a decoded address longer than its text");
  // Decoding takes two passes, so only a text without "%" comes back through encoding.
  if (input.find('%') == std::string::npos)
    qelfuzz::Check(qel::URLDecode(qel::URLEncode(input)) == input, "an encoded address decodes to another text");
  (void)qel::ExtractHTTPPath(input);
  bool inTag = false;
  (void)qel::CountWordsHTML(input, true, inTag);
  inTag = true;
  (void)qel::CountWordsHTML(input, false, inTag);
  return 0;
}
