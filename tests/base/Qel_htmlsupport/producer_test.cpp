/*
 * Takes THtmlProducer from template to page. A template comes in through SetTemplate, a file or a
 * stream; Convert hands its placeholders to OnHTMLTag and keeps the resulting page, which is then
 * fetched as a string, a stream or a file. Convert therefore has to run before the page is
 * fetched. A failed file read keeps the old template, and a raising handler keeps the part of the
 * page already built.
 */
#include "qel/base/Qel_htmlsupport/producer.h"

#include <gtest/gtest.h>

#include <string>

#include "qel/platform/rtl/exceptions.h"
#include "tests/support/fifo.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

using namespace std::string_literals;

// Marks every placeholder as [name|params].
void Bracket(TObject*, const std::string& TagName, const std::string& Params, std::string& Replacement) {
  Replacement = "[" + TagName + "|" + Params + "]";
}

TEST(HtmlProducer, ConvertsPlaceholders) {
  struct Case {
    std::string tpl;
    std::string bracketed;  // with the handler; without one the page equals the template
  } cases[] = {
      {"a<#Name x=1  >b", "a[name|x=1]b"},
      {"a<#date>b", "a[date|]b"},
      {"x<y<", "x<y<"},
      {"<#A><#b  c  d ><#>", "[a|][b|c  d][|]"},
      {"a<#n p>q>r", "a[n|p]q>r"},  // a placeholder ends at its first ">"
      {"a<#n <#m>>", "a[n|<#m]>"},  // and does not nest
      {"<<#x>", "<[x|]"},
      {"", ""},
      // Without its ">" a placeholder runs to the end of the template, nothing lost.
      {"a<#name rest", "a[name|rest]"},
      {"a<#name", "a[name|]"},
      {"a<#name  two words ", "a[name|two words]"},
      {"ab<#", "ab[|]"},
  };
  for (const auto& c : cases) {
    THtmlProducer p;
    p.SetTemplate(c.tpl);
    // Converting twice on one producer also shows that Convert leaves the template intact for the
    // next run.
    EXPECT_EQ(p.Convert(), c.tpl) << c.tpl;
    p.OnHTMLTag = Bracket;
    EXPECT_EQ(p.Convert(), c.bracketed) << c.tpl;
    EXPECT_EQ(p.ConvertedHTML(), c.bracketed);
  }
}

TEST(HtmlProducer, HandlerSeesTheProducerAndThePlaceholderText) {
  THtmlProducer p;
  p.SetTemplate("<#Who  is >");
  TObject* sender = nullptr;
  std::string incoming;
  // Replacement arrives holding the raw placeholder, with its case and trailing blank, so a
  // handler that leaves it alone puts the original text back into the page.
  p.OnHTMLTag = [&](TObject* Sender, const std::string&, const std::string&, std::string& Replacement) {
    sender = Sender;
    incoming = Replacement;
    p.SetTemplate("changed");  // the running walk keeps its template
  };
  EXPECT_EQ(p.Convert(), "<#Who  is >");
  EXPECT_EQ(sender, &p);
  EXPECT_EQ(incoming, "<#Who  is >");
  EXPECT_EQ(p.Template(), "changed");
}

TEST(HtmlProducer, RaisingHandlerKeepsThePageBuiltSoFar) {
  THtmlProducer p;
  p.SetTemplate("head <#ok> mid <#bad> tail");
  p.OnHTMLTag = [](TObject*, const std::string& TagName, const std::string&, std::string& Replacement) {
    if (TagName == "bad") throw EConvertError("no value");
    Replacement = "OK";
  };
  // The exception passes out of Convert. The page then ends just before <#bad>: "head ", "OK" and
  // " mid " are there, " tail" is not.
  EXPECT_THROW(p.Convert(), EConvertError);
  EXPECT_EQ(p.ConvertedHTML(), "head OK mid ");
}

TEST(HtmlProducer, TemplateFromFile) {
  qeltest::TempDir dir;
  const std::string name = dir.File("t.html");
  THtmlProducer p;
  p.SetTemplate("old");
  EXPECT_THROW(p.ReadTemplateFromFile(dir.File("missing.html")), EInOutError);
  EXPECT_EQ(p.Template(), "old");
  // A FIFO is refused at once (a blocking open would wait for a writer).
  ASSERT_TRUE(qeltest::MakeFifo(dir.File("fifo.html")));
  // The lambda gives 1 only for the expected error code with the old template still in place; a
  // read that does not raise gives 0.
  EXPECT_EQ(qeltest::InChildWithin([&] {
              try {
                p.ReadTemplateFromFile(dir.File("fifo.html"));
              } catch (const EInOutError& e) {
                return e.ErrorCode == 5 && p.Template() == "old" ? 1 : 0;
              }
              return 0;
            }),
            1);
  struct Case {
    std::string file;
    std::string tpl;
  } cases[] = {
      {"<p>\r\n<#x>\r\n", "<p>\r\n<#x>\r\n"},
      {"one\ntwo", "one\r\ntwo\r\n"},  // every line ends with CR LF, the last one too
      {"\xE9t\xE9\r\n\r\n", "\xE9t\xE9\r\n\r\n"},
      {"", ""},
  };
  // File name and producer are reused, so each read has to replace the previous template
  // completely; the empty file must clear what the case before it left.
  for (const auto& c : cases) {
    qeltest::WriteBytes(name, c.file);
    p.ReadTemplateFromFile(name);
    EXPECT_EQ(p.Template(), c.tpl) << c.file;
  }
}

TEST(HtmlProducer, TemplateFromStreamIsReadFromTheStartAsUtf16) {
  // The s suffix keeps the embedded zero bytes. Low bytes come first: AC 20 is U+20AC, the euro
  // sign, which becomes the single byte 80. Reading on from position 6 would lose "<#x".
  TStringStream s("<\0#\0x\0>\0 \0\xAC\x20"s);
  s.SetPosition(6);
  THtmlProducer p;
  p.ReadTemplateFromStream(&s);
  EXPECT_EQ(p.Template(), "<#x> \x80");
}

TEST(HtmlProducer, PageAsStreamAndFile) {
  qeltest::TempDir dir;
  THtmlProducer p;
  p.SetTemplate("<b>\xE9</b>\r\n<#n>");
  p.OnHTMLTag = Bracket;
  p.Convert();
  TStream* first = p.ConvertedHTMLAsStream();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Position(), 0);
  EXPECT_EQ(static_cast<TStringStream*>(first)->DataString(), "<b>\xE9</b>\r\n[n|]");
  // Moving the first stream must not show in the second, which starts at 0 again. The first one is
  // not used after the second call.
  first->SetPosition(3);
  TStream* second = p.ConvertedHTMLAsStream();
  EXPECT_EQ(second->Position(), 0);
  EXPECT_EQ(static_cast<TStringStream*>(second)->DataString(), "<b>\xE9</b>\r\n[n|]");

  const std::string name = dir.File("page.html");
  p.WriteConvertedHTMLToFile(name);
  EXPECT_EQ(qeltest::ReadBytes(name), "<b>\xE9</b>\r\n[n|]");  // no line end added
  EXPECT_THROW(p.WriteConvertedHTMLToFile(dir.File("no/dir/page.html")), EInOutError);
}

TEST(HtmlProducer, OwnedByItsOwner) {
  TComponent owner;
  // There is no delete here because the owner frees the producer. The count of 1 shows that the
  // stream is not listed as a component.
  auto* p = new THtmlProducer(&owner);
  p->SetTemplate("x");
  p->Convert();
  p->ConvertedHTMLAsStream();  // freed with the producer
  EXPECT_EQ(owner.ComponentCount(), 1);
}

}  // namespace
}  // namespace qel
