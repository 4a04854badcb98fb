// CHtmlDoc over a document that answers as the browser's would: the page's element ids, texts and
// display, the language list, the location, the document awaited until it has loaded, and every
// reference it took given back.
#include "html_doc.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fake_document.h"

namespace q7 {
namespace {

// Replaces just the fetching of the document, so the rest of CHtmlDoc runs as it is. Turning
// present off plays a page that is still loading. The document pointer is borrowed, so the
// fixture's own reference must outlast this object.
class FixedDocument : public CHtmlDoc {
 public:
  explicit FixedDocument(IUnknown* document) : document_(document) {}
  bool present = true;
  int fetched = 0;

 protected:
  ComRef<IHTMLDocument2> FetchDocument() override {
    // Counted before the outcome is known, so attempts that yield nothing are seen as well.
    ++fetched;
    return present ? Query<IHTMLDocument2>(document_, IID_IHTMLDocument2) : ComRef<IHTMLDocument2>();
  }

 private:
  IUnknown* document_;
};

// A std::wstring cannot be built from null; the marker also keeps "never set" apart from an empty
// text when a comparison fails.
std::wstring Text(const wchar_t* text) { return text ? text : L"(nothing)"; }

class HtmlDoc : public ::testing::Test {
 protected:
  // Three of the eight elements have no id, which lets the tests see that such elements are passed
  // over.
  void SetUp() override {
    fake = FakeDocumentCreate();
    for (auto [tag, id] : std::vector<std::pair<const wchar_t*, const wchar_t*>>{{L"html", L""},
                                                                                 {L"body", L""},
                                                                                 {L"h1", L"t1"},
                                                                                 {L"p", L"t12"},
                                                                                 {L"p", L""},
                                                                                 {L"select", L"lang"},
                                                                                 {L"p", L"acrobat"},
                                                                                 {L"a", L"tx"}})
      FakeDocumentAdd(fake, tag, id);
    object = FakeDocumentObject(fake);
  }
  void TearDown() override {
    // The fixture's own reference goes first, so what remains was kept by the code under test; the
    // count has to be read before the document is freed.
    object->Release();
    EXPECT_EQ(FakeDocumentReferences(fake), 0) << "a reference was not given back";
    FakeDocumentDestroy(fake);
  }

  FakeDocument* fake = nullptr;
  IUnknown* object = nullptr;
};

TEST_F(HtmlDoc, ElementsTheirTextsAndDisplay) {
  {
    // The inner block ends the object before the results are read, so they come from the document
    // alone.
    FixedDocument doc(object);
    EXPECT_EQ(doc.ElementIds(), (std::vector<std::string>{"t1", "t12", "lang", "acrobat", "tx"}));
    // UTF-8 goes in and the document must hold UTF-16: the bytes C3 B6 become the single character
    // 00F6.
    doc.SetInnerHtml("t1", "Zw\xC3\xB6lf <b>zw\xC3\xB6lf</b>");
    doc.SetInnerHtml("t99", "nowhere");
    doc.ShowElement("acrobat", true);
    doc.ShowElement("tx", false);
    doc.ShowElement("kx2270", false);  // not on this page
    EXPECT_TRUE(doc.GetElement("t12"));
    EXPECT_FALSE(doc.GetElement("t99"));
    doc.Navigate("notwain.html");
    // Ids, texts, display, lookups and navigation together needed one fetch.
    EXPECT_EQ(doc.fetched, 1) << "the document is kept";
  }
  EXPECT_EQ(Text(FakeDocumentInnerHtml(fake, L"t1")), L"Zw\u00f6lf <b>zw\u00f6lf</b>");
  EXPECT_EQ(Text(FakeDocumentInnerHtml(fake, L"t12")), L"(nothing)");
  EXPECT_EQ(Text(FakeDocumentDisplay(fake, L"acrobat")), L"block");
  EXPECT_EQ(Text(FakeDocumentDisplay(fake, L"tx")), L"none");
  EXPECT_EQ(Text(FakeDocumentLocation(fake)), L"notwain.html");
}

TEST_F(HtmlDoc, TheLanguageList) {
  FixedDocument doc(object);
  ASSERT_TRUE(doc.HasLanguageList());
  doc.AddLanguage("English", "enu", false);
  // English is the value after the first add, since a list starts on its first option; the true
  // here must move it to "deu".
  doc.AddLanguage("Deutsch", "deu", true);
  EXPECT_EQ(Text(FakeDocumentOptions(fake, L"lang")), L"English=enu;Deutsch=deu;");
  EXPECT_EQ(doc.LanguageValue(), "deu");
  // Changes the list behind CHtmlDoc's back, so the next read must come from the document and not
  // from a remembered value.
  FakeDocumentChoose(fake, L"lang", L"enu");  // the user picks another
  EXPECT_EQ(doc.LanguageValue(), "enu");
  doc.SetLanguageValue("deu");
  EXPECT_EQ(Text(FakeDocumentValue(fake, L"lang")), L"deu");
}

// The id exists but belongs to a "p", so the query for the select interface fails and the language
// calls must do nothing.
TEST_F(HtmlDoc, APageWithoutTheList) {
  FakeDocument* other = FakeDocumentCreate();
  FakeDocumentAdd(other, L"p", L"t1");
  FakeDocumentAdd(other, L"p", L"lang");  // not a select list
  IUnknown* page = FakeDocumentObject(other);
  {
    FixedDocument doc(page);
    EXPECT_FALSE(doc.HasLanguageList());
    doc.AddLanguage("English", "enu", true);
    EXPECT_EQ(doc.LanguageValue(), "");
  }
  EXPECT_EQ(FakeDocumentOptions(other, L"lang"), nullptr);
  page->Release();
  EXPECT_EQ(FakeDocumentReferences(other), 0);
  FakeDocumentDestroy(other);
}

// No document while the page loads: fetched again until there is one, and not taken as there
// until it has loaded completely; a new page lets it go.
TEST_F(HtmlDoc, TheDocumentOnceItHasLoaded) {
  FixedDocument doc(object);
  doc.present = false;
  EXPECT_FALSE(doc.HasDocument());
  EXPECT_TRUE(doc.ElementIds().empty());
  doc.Navigate("index.html");
  EXPECT_EQ(FakeDocumentLocation(fake), nullptr);
  // One failed fetch each for HasDocument, ElementIds and Navigate: a miss is not remembered.
  EXPECT_EQ(doc.fetched, 3);
  doc.present = true;
  FakeDocumentSetReadyState(fake, L"interactive");
  EXPECT_FALSE(doc.HasDocument());
  FakeDocumentSetReadyState(fake, L"complete");
  EXPECT_TRUE(doc.HasDocument());
  // The fourth fetch came with the "interactive" check. That document was kept although it was not
  // ready, and it served again once its state was "complete".
  EXPECT_EQ(doc.fetched, 4);
  doc.Clear();
  EXPECT_TRUE(doc.HasDocument());
  EXPECT_EQ(doc.fetched, 5);
}

}  // namespace
}  // namespace q7
