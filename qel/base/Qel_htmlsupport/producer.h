// Turns an HTML template into a page by replacing its placeholders with the text of a handler.
#pragma once

#include <memory>
#include <string>

#include "qel/base/Qel_htmlsupport/unit.h"
#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/streams.h"

namespace qel {

class QELFUNDIX_EXPORT THtmlProducer : public TComponent {
 public:
  explicit THtmlProducer(TComponent* AOwner = nullptr);
  ~THtmlProducer() override;

  const std::string& Template() const { return FTemplate; }
  void SetTemplate(const std::string& Value) { FTemplate = Value; }
  // The page built by the last Convert.
  const std::string& ConvertedHTML() const { return FConvertedHTML; }

  // Every line of the text file, each followed by CR LF. A file that cannot be opened raises
  // EInOutError and leaves the template as it was; a failure while reading leaves the lines read.
  void ReadTemplateFromFile(const std::string& FName);
  // The whole stream from position 0, read as UTF-16 text (StreamAsString).
  void ReadTemplateFromStream(TStream* InStream);
  // Builds the page: a placeholder starts with "<#" and ends at the next ">" (or the end of the
  // template); its name runs to the first blank (lower-cased), its parameters follow (blanks at
  // both ends removed). Every other character is copied. Stores the page and returns it; when
  // the handler raises, ConvertedHTML keeps the text built so far.
  std::string Convert();
  // A string stream holding ConvertedHTML at position 0. The producer owns it; it stays valid
  // until the next call or the producer's destruction.
  TStream* ConvertedHTMLAsStream();
  // Creates or overwrites the file with ConvertedHTML as it is (no line end added).
  void WriteConvertedHTMLToFile(const std::string& FName) const;

  TOnHTMLTagEvent OnHTMLTag;

 private:
  std::string FTemplate;
  int FSPos = 0;  // reading position while Convert runs
  std::string FConvertedHTML;
  std::unique_ptr<TStringStream> FStrStream;
};

}  // namespace qel
