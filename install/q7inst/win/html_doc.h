// CHtmlDoc: the page's HTML document as the pages' logic sees it (IPageHost): elements by id, their
// inner HTML and display, the "lang" select list and the document's location.
#pragma once

#include <windows.h>
#include <mshtml.h>

#include <string>
#include <vector>

#include "com_ref.h"
#include "install_pages.h"

namespace q7 {

class CHtmlDoc : public IPageHost {
 public:
  CHtmlDoc() = default;
  CHtmlDoc(const CHtmlDoc&) = delete;
  CHtmlDoc& operator=(const CHtmlDoc&) = delete;

  // Lets the document go: a new page starts loading.
  void Clear() { document_.Reset(); }
  // The element by id, or null.
  ComRef<IHTMLElement> GetElement(const std::string& id);

  // A document is there once it has been fetched and has loaded completely.
  bool HasDocument() override;
  bool HasLanguageList() override;
  void AddLanguage(const std::string& display, const std::string& code, bool selected) override;
  std::string LanguageValue() override;
  void SetLanguageValue(const std::string& code) override;
  std::vector<std::string> ElementIds() override;
  void SetInnerHtml(const std::string& id, const std::string& html) override;
  void ShowElement(const std::string& id, bool show) override;
  // Sets the document's location (relative to the page).
  void Navigate(const std::string& address) override;

 protected:
  // The current document, or null while there is none.
  virtual ComRef<IHTMLDocument2> FetchDocument() = 0;
  IHTMLDocument2* Document();  // fetched when missing

 private:
  ComRef<IHTMLSelectElement> LanguageList();

  ComRef<IHTMLDocument2> document_;
};

}  // namespace q7
