/*
 * Reads and changes the page shown in the browser through its document object. The document is
 * fetched on first use and kept; elements are looked up anew by id on each call. Text comes in and
 * goes out as UTF-8 and is converted to BSTR at the calls. When an element is missing, changes do
 * nothing and queries give empty results.
 */
#include "html_doc.h"

#include "win_profile.h"

namespace q7 {

namespace {

// The temporary lives until the end of the full expression, so Text(...).Get() may be used as a
// call argument but must not be stored.
Bstr Text(const std::string& utf8) { return Bstr(Wide(utf8)); }

}  // namespace

// A failed fetch isn't remembered: the next call tries again.
IHTMLDocument2* CHtmlDoc::Document() {
  if (!document_) document_ = FetchDocument();
  return document_.Get();
}

bool CHtmlDoc::HasDocument() {
  if (!Document()) return false;
  // Until then the elements may not all be there yet.
  Bstr state;
  return SUCCEEDED(document_->get_readyState(state.Out())) && state.Text() == L"complete";
}

ComRef<IHTMLElement> CHtmlDoc::GetElement(const std::string& id) {
  ComRef<IHTMLElement> element;
  // Lookup by id belongs to IHTMLDocument3, not to the interface kept here.
  auto document = Query<IHTMLDocument3>(Document(), IID_IHTMLDocument3);
  if (document) document->getElementById(Text(id).Get(), element.Out());
  return element;
}

ComRef<IHTMLSelectElement> CHtmlDoc::LanguageList() {
  // Null both when no element has the id and when the element isn't a select.
  return Query<IHTMLSelectElement>(GetElement("lang").Get(), IID_IHTMLSelectElement);
}

bool CHtmlDoc::HasLanguageList() { return static_cast<bool>(LanguageList()); }

void CHtmlDoc::AddLanguage(const std::string& display, const std::string& code, bool selected) {
  auto list = LanguageList();
  if (!list) return;
  ComRef<IHTMLElement> element;
  // document_ can't be null here: finding the list went through Document().
  if (FAILED(document_->createElement(Text("option").Get(), element.Out()))) return;
  auto option = Query<IHTMLOptionElement>(element.Get(), IID_IHTMLOptionElement);
  if (!option) return;
  option->put_text(Text(display).Get());
  option->put_value(Text(code).Get());
  VARIANT end;  // empty: after the last option
  VariantInit(&end);
  if (FAILED(list->add(element.Get(), end))) return;
  // Selected only after adding, as a value can be chosen only from options the list has.
  if (selected) list->put_value(Text(code).Get());
}

std::string CHtmlDoc::LanguageValue() {
  auto list = LanguageList();
  Bstr value;
  if (!list || FAILED(list->get_value(value.Out()))) return "";
  return Utf8(value.Text());
}

void CHtmlDoc::SetLanguageValue(const std::string& code) {
  if (auto list = LanguageList()) list->put_value(Text(code).Get());
}

std::vector<std::string> CHtmlDoc::ElementIds() {
  std::vector<std::string> ids;
  ComRef<IHTMLElementCollection> all;
  if (!Document() || FAILED(document_->get_all(all.Out())) || !all) return ids;
  long count = 0;
  all->get_length(&count);
  for (long i = 0; i < count; ++i) {
    VARIANT position, none;
    VariantInit(&position);
    VariantInit(&none);
    position.vt = VT_I4;
    position.lVal = i;
    ComRef<IDispatch> item;
    // An item that can't be fetched is skipped and the rest are still listed.
    if (FAILED(all->item(position, none, item.Out()))) continue;
    auto element = Query<IHTMLElement>(item.Get(), IID_IHTMLElement);
    Bstr id;
    if (element && SUCCEEDED(element->get_id(id.Out())) && !id.Text().empty()) ids.push_back(Utf8(id.Text()));
  }
  return ids;
}

void CHtmlDoc::SetInnerHtml(const std::string& id, const std::string& html) {
  if (auto element = GetElement(id)) element->put_innerHTML(Text(html).Get());
}

void CHtmlDoc::ShowElement(const std::string& id, bool show) {
  ComRef<IHTMLStyle> style;
  auto element = GetElement(id);
  // Showing sets "block" whatever display the element had before.
  if (element && SUCCEEDED(element->get_style(style.Out())) && style)
    style->put_display(Text(show ? "block" : "none").Get());
}

void CHtmlDoc::Navigate(const std::string& address) {
  ComRef<IHTMLLocation> location;
  if (Document() && SUCCEEDED(document_->get_location(location.Out())) && location)
    location->put_href(Text(address).Get());
}

}  // namespace q7
