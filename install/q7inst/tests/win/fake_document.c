/*
 * Builds an in-memory HTML document out of plain C structs whose embedded interface members point
 * at hand-filled method tables. A call arrives on one of those members, the containing struct is
 * recovered from its address, and the call reads or records a field there. Tests build the page
 * with FakeDocumentCreate and FakeDocumentAdd, hand it on through FakeDocumentObject, and
 * afterwards read the recorded fields by element id. The document and its objects share one
 * reference count, which is kept for checking and frees nothing; FakeDocumentDestroy does that.
 * Creation also fills the unused table slots, so it has to come before any interface call.
 */
#include "fake_document.h"

#include <mshtml.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

/* The element limit applies separately to the page and to created elements. The text limit counts
   wide characters with the terminator, so 511 fit. */
enum { kMostElements = 64, kMostText = 512 };

/* One struct serves every tag: it carries the select and option interfaces whatever it is, and
   ElementQuery decides by tag which of them are handed out. It has no count of its own; references
   go to the document. */
typedef struct Element {
  IHTMLElement IHTMLElement_iface;
  IHTMLSelectElement IHTMLSelectElement_iface;
  IHTMLOptionElement IHTMLOptionElement_iface;
  IHTMLStyle IHTMLStyle_iface;
  FakeDocument* document;
  wchar_t tag[16], id[32];
  /* What was set: inner HTML, display, an option's text and value, a list's options and value. */
  wchar_t innerHtml[kMostText], display[16], text[64], value[64], options[kMostText];
  /* These tell "never set" from "set to empty": inner HTML set to an empty string reads back as an
     empty string, not as null. */
  int hasInnerHtml, hasDisplay, hasOptions, hasValue;
} Element;

/* The four interface members are parts of this one object, so the collection and the location cost
   no allocation and live exactly as long as the document. */
struct FakeDocument {
  IHTMLDocument2 IHTMLDocument2_iface;
  IHTMLDocument3 IHTMLDocument3_iface;
  IHTMLElementCollection IHTMLElementCollection_iface;
  IHTMLLocation IHTMLLocation_iface;
  /* Starts at zero and covers the elements and styles too, so a single number shows whether a
     caller kept anything. */
  LONG references;
  /* Lookup by id and the collection see just this array. */
  Element* page[kMostElements]; /* the page's elements in order */
  int pageCount;
  /* Kept so that they can be freed: an element from createElement does not join the page, even
     after a select list has taken it. */
  Element* made[kMostElements]; /* elements made by createElement */
  int madeCount;
  wchar_t readyState[16], location[kMostText];
  int hasLocation;
};

/* ---- Every slot that is not filled below ends the test. */

static void Unexpected(void) {
  fputs("fake document: the page host called a method the fake document does not answer\n", stderr);
  /* abort does not promise to flush streams, so the message is pushed out first. */
  fflush(stderr);
  abort();
}

/* Treats a method table as an array of function pointers and size as its bytes; the slots left out
   of the initialisers are null and get Unexpected. That function takes no arguments and does not
   return, so the differing signatures of the slots do not matter. */
static void FillRest(void* table, size_t size) {
  void (**slots)(void) = (void (**)(void))table;
  for (size_t i = 0; i < size / sizeof *slots; ++i)
    if (!slots[i]) slots[i] = Unexpected;
}

/* The size is in wide characters, not bytes. Longer text is cut: with size 16, a text of 20
   characters keeps its first 15. A null source counts as empty, which is how COM reads a null
   BSTR. */
static void Copy(wchar_t* to, size_t size, const wchar_t* from) {
  if (!from) from = L"";
  wcsncpy(to, from, size - 1);
  /* wcsncpy writes no terminator when the text fills the space it was given. */
  to[size - 1] = L'\0';
}

/* The string is a fresh allocation that the caller has to free with SysFreeString; the field
   itself is never lent out. */
static HRESULT Give(const wchar_t* text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocString(text);
  return S_OK;
}

/* Gives the first page element whose id matches exactly, case included. A null or empty id finds
   nothing; otherwise it would match the elements added without an id. No reference is taken, so
   callers that hand the element out must add one. */
static Element* Find(const FakeDocument* document, const wchar_t* id) {
  for (int i = 0; i < document->pageCount; ++i)
    if (id && id[0] && wcscmp(document->page[i]->id, id) == 0) return document->page[i];
  return NULL;
}

static ULONG AddRefDocument(FakeDocument* document) { return (ULONG)InterlockedIncrement(&document->references); }
/* Reaching zero frees nothing, so the tests can still read what was recorded after the last
   reference has gone. */
static ULONG ReleaseDocument(FakeDocument* document) { return (ULONG)InterlockedDecrement(&document->references); }

/* ---- The element and its interfaces */

#define ELEMENT(iface, member) CONTAINING_RECORD(iface, Element, member)

/* Shared by the element, select and option interfaces, so a query through any of them reaches the
   same set and gets the same pointer for IUnknown, as COM's identity rule asks. The tag must match
   in lower case: a "p" asked for the select interface answers E_NOINTERFACE, which is how a page
   without a real list is played. */
static HRESULT ElementQuery(Element* element, REFIID iid, void** object) {
  *object = NULL;
  if (IsEqualIID(iid, &IID_IUnknown) || IsEqualIID(iid, &IID_IDispatch) || IsEqualIID(iid, &IID_IHTMLElement))
    *object = &element->IHTMLElement_iface;
  else if (IsEqualIID(iid, &IID_IHTMLSelectElement) && wcscmp(element->tag, L"select") == 0)
    *object = &element->IHTMLSelectElement_iface;
  else if (IsEqualIID(iid, &IID_IHTMLOptionElement) && wcscmp(element->tag, L"option") == 0)
    *object = &element->IHTMLOptionElement_iface;
  if (!*object) return E_NOINTERFACE;
  /* Counted after the refusal above, so a failed query leaves nothing to give back. */
  AddRefDocument(element->document);
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE ElementQueryInterface(IHTMLElement* This, REFIID iid, void** object) {
  return ElementQuery(ELEMENT(This, IHTMLElement_iface), iid, object);
}
static ULONG STDMETHODCALLTYPE ElementAddRef(IHTMLElement* This) {
  return AddRefDocument(ELEMENT(This, IHTMLElement_iface)->document);
}
static ULONG STDMETHODCALLTYPE ElementRelease(IHTMLElement* This) {
  return ReleaseDocument(ELEMENT(This, IHTMLElement_iface)->document);
}
static HRESULT STDMETHODCALLTYPE ElementGetId(IHTMLElement* This, BSTR* id) {
  return Give(ELEMENT(This, IHTMLElement_iface)->id, id);
}
static HRESULT STDMETHODCALLTYPE ElementPutInnerHtml(IHTMLElement* This, BSTR html) {
  Element* element = ELEMENT(This, IHTMLElement_iface);
  Copy(element->innerHtml, kMostText, html);
  element->hasInnerHtml = 1;
  return S_OK;
}
/* The style is a member of the element, so asking twice gives the same pointer, with one more
   reference each time. */
static HRESULT STDMETHODCALLTYPE ElementGetStyle(IHTMLElement* This, IHTMLStyle** style) {
  Element* element = ELEMENT(This, IHTMLElement_iface);
  *style = &element->IHTMLStyle_iface;
  AddRefDocument(element->document);
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE SelectQueryInterface(IHTMLSelectElement* This, REFIID iid, void** object) {
  return ElementQuery(ELEMENT(This, IHTMLSelectElement_iface), iid, object);
}
static ULONG STDMETHODCALLTYPE SelectAddRef(IHTMLSelectElement* This) {
  return AddRefDocument(ELEMENT(This, IHTMLSelectElement_iface)->document);
}
static ULONG STDMETHODCALLTYPE SelectRelease(IHTMLSelectElement* This) {
  return ReleaseDocument(ELEMENT(This, IHTMLSelectElement_iface)->document);
}
/* As a browser does: a value that no option has selects nothing. */
static void Choose(Element* list, const wchar_t* value) {
  wchar_t wanted[80];
  /* The equals sign and semicolon make the match cover a whole value. In
     "English=enu;Deutsch=deu;" the value "deu" is found as "=deu;", while "en" looks for "=en;"
     and does not match "=enu;". */
  _snwprintf(wanted, 80, L"=%ls;", value ? value : L"");
  /* _snwprintf leaves the buffer unterminated when the text is cut. */
  wanted[79] = L'\0';
  const int found = value && value[0] && wcsstr(list->options, wanted) != NULL;
  Copy(list->value, 64, found ? value : L"");
  /* Set even when nothing matched, so that a failed choice reads as an empty value and not as an
     untouched list. */
  list->hasValue = 1;
}
/* Succeeds whether or not an option matched; the outcome shows in the value read afterwards. */
static HRESULT STDMETHODCALLTYPE SelectPutValue(IHTMLSelectElement* This, BSTR value) {
  Choose(ELEMENT(This, IHTMLSelectElement_iface), value);
  return S_OK;
}
static HRESULT STDMETHODCALLTYPE SelectGetValue(IHTMLSelectElement* This, BSTR* value) {
  return Give(ELEMENT(This, IHTMLSelectElement_iface)->value, value);
}
/* Appends an option. Inserting before another one is not offered: anything but an empty variant in
   before is refused. */
static HRESULT STDMETHODCALLTYPE SelectAdd(IHTMLSelectElement* This, IHTMLElement* added, VARIANT before) {
  Element* list = ELEMENT(This, IHTMLSelectElement_iface);
  if (!added || V_VT(&before) != VT_EMPTY) return E_INVALIDARG;
  /* This steps from the interface pointer back to the struct around it, so the added element must
     be one that this fake made. */
  Element* option = ELEMENT(added, IHTMLElement_iface);
  if (wcscmp(option->tag, L"option") != 0) return E_INVALIDARG;
  const size_t used = wcslen(list->options);
  /* Writes at the end of what is there: after "English=enu;" used is 12, and the next option
     starts at index 12. Text and value are copied now, so they must be set before the option is
     added; later changes to the option do not reach the list. */
  _snwprintf(list->options + used, kMostText - used, L"%ls=%ls;", option->text, option->value);
  list->options[kMostText - 1] = L'\0';
  list->hasOptions = 1;
  /* The first option is the list's value until another is chosen. */
  if (!list->value[0]) Copy(list->value, 64, option->value);
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE OptionQueryInterface(IHTMLOptionElement* This, REFIID iid, void** object) {
  return ElementQuery(ELEMENT(This, IHTMLOptionElement_iface), iid, object);
}
static ULONG STDMETHODCALLTYPE OptionAddRef(IHTMLOptionElement* This) {
  return AddRefDocument(ELEMENT(This, IHTMLOptionElement_iface)->document);
}
static ULONG STDMETHODCALLTYPE OptionRelease(IHTMLOptionElement* This) {
  return ReleaseDocument(ELEMENT(This, IHTMLOptionElement_iface)->document);
}
/* Goes into the element and is picked up when SelectAdd copies it; the same holds for the value
   below. */
static HRESULT STDMETHODCALLTYPE OptionPutText(IHTMLOptionElement* This, BSTR text) {
  Copy(ELEMENT(This, IHTMLOptionElement_iface)->text, 64, text);
  return S_OK;
}
static HRESULT STDMETHODCALLTYPE OptionPutValue(IHTMLOptionElement* This, BSTR value) {
  Copy(ELEMENT(This, IHTMLOptionElement_iface)->value, 64, value);
  return S_OK;
}

/* The style is an object of its own here: it answers for itself and does not lead back to its
   element. */
static HRESULT STDMETHODCALLTYPE StyleQueryInterface(IHTMLStyle* This, REFIID iid, void** object) {
  Element* element = ELEMENT(This, IHTMLStyle_iface);
  *object = NULL;
  if (!IsEqualIID(iid, &IID_IUnknown) && !IsEqualIID(iid, &IID_IDispatch) && !IsEqualIID(iid, &IID_IHTMLStyle))
    return E_NOINTERFACE;
  *object = This;
  AddRefDocument(element->document);
  return S_OK;
}
static ULONG STDMETHODCALLTYPE StyleAddRef(IHTMLStyle* This) {
  return AddRefDocument(ELEMENT(This, IHTMLStyle_iface)->document);
}
static ULONG STDMETHODCALLTYPE StyleRelease(IHTMLStyle* This) {
  return ReleaseDocument(ELEMENT(This, IHTMLStyle_iface)->document);
}
/* The flag makes a display set to an empty string count as a change. */
static HRESULT STDMETHODCALLTYPE StylePutDisplay(IHTMLStyle* This, BSTR display) {
  Element* element = ELEMENT(This, IHTMLStyle_iface);
  Copy(element->display, 16, display);
  element->hasDisplay = 1;
  return S_OK;
}

/* The tables are writable because FakeDocumentCreate puts Unexpected into the slots not named
   here, the IDispatch methods among them. */
static IHTMLElementVtbl g_element = {
    .QueryInterface = ElementQueryInterface,
    .AddRef = ElementAddRef,
    .Release = ElementRelease,
    .get_id = ElementGetId,
    .put_innerHTML = ElementPutInnerHtml,
    .get_style = ElementGetStyle,
};
static IHTMLSelectElementVtbl g_select = {
    .QueryInterface = SelectQueryInterface,
    .AddRef = SelectAddRef,
    .Release = SelectRelease,
    .put_value = SelectPutValue,
    .get_value = SelectGetValue,
    .add = SelectAdd,
};
static IHTMLOptionElementVtbl g_option = {
    .QueryInterface = OptionQueryInterface,
    .AddRef = OptionAddRef,
    .Release = OptionRelease,
    .put_text = OptionPutText,
    .put_value = OptionPutValue,
};
static IHTMLStyleVtbl g_style = {
    .QueryInterface = StyleQueryInterface,
    .AddRef = StyleAddRef,
    .Release = StyleRelease,
    .put_display = StylePutDisplay,
};

/* Zeroed memory gives empty texts and cleared flags. The caller has to store the result in page or
   made, since FakeDocumentDestroy frees what those two hold. Running out of memory ends the
   program, so callers need no null check. */
static Element* MakeElement(FakeDocument* document, const wchar_t* tag, const wchar_t* id) {
  Element* element = (Element*)calloc(1, sizeof(Element));
  if (!element) Unexpected();
  element->IHTMLElement_iface.lpVtbl = &g_element;
  element->IHTMLSelectElement_iface.lpVtbl = &g_select;
  element->IHTMLOptionElement_iface.lpVtbl = &g_option;
  element->IHTMLStyle_iface.lpVtbl = &g_style;
  element->document = document;
  Copy(element->tag, 16, tag);
  Copy(element->id, 32, id);
  return element;
}

/* ---- The document, its collection of elements and its location */

#define DOCUMENT(iface, member) CONTAINING_RECORD(iface, FakeDocument, member)

/* IUnknown is answered with the IHTMLDocument2 pointer whichever interface was asked, which keeps
   the identity the same. IHTMLDocument shares that pointer because IHTMLDocument2 derives from it;
   IHTMLDocument3 has a table of its own. */
static HRESULT DocumentQuery(FakeDocument* document, REFIID iid, void** object) {
  *object = NULL;
  if (IsEqualIID(iid, &IID_IUnknown) || IsEqualIID(iid, &IID_IDispatch) || IsEqualIID(iid, &IID_IHTMLDocument) ||
      IsEqualIID(iid, &IID_IHTMLDocument2))
    *object = &document->IHTMLDocument2_iface;
  else if (IsEqualIID(iid, &IID_IHTMLDocument3))
    *object = &document->IHTMLDocument3_iface;
  if (!*object) return E_NOINTERFACE;
  AddRefDocument(document);
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE Document2QueryInterface(IHTMLDocument2* This, REFIID iid, void** object) {
  return DocumentQuery(DOCUMENT(This, IHTMLDocument2_iface), iid, object);
}
static ULONG STDMETHODCALLTYPE Document2AddRef(IHTMLDocument2* This) {
  return AddRefDocument(DOCUMENT(This, IHTMLDocument2_iface));
}
static ULONG STDMETHODCALLTYPE Document2Release(IHTMLDocument2* This) {
  return ReleaseDocument(DOCUMENT(This, IHTMLDocument2_iface));
}
static HRESULT STDMETHODCALLTYPE Document2GetAll(IHTMLDocument2* This, IHTMLElementCollection** all) {
  FakeDocument* document = DOCUMENT(This, IHTMLDocument2_iface);
  *all = &document->IHTMLElementCollection_iface;
  AddRefDocument(document);
  return S_OK;
}
/* Read from the field at each call, so a later FakeDocumentSetReadyState shows through interfaces
   already handed out. */
static HRESULT STDMETHODCALLTYPE Document2GetReadyState(IHTMLDocument2* This, BSTR* state) {
  return Give(DOCUMENT(This, IHTMLDocument2_iface)->readyState, state);
}
static HRESULT STDMETHODCALLTYPE Document2GetLocation(IHTMLDocument2* This, IHTMLLocation** location) {
  FakeDocument* document = DOCUMENT(This, IHTMLDocument2_iface);
  *location = &document->IHTMLLocation_iface;
  AddRefDocument(document);
  return S_OK;
}
static HRESULT STDMETHODCALLTYPE Document2CreateElement(IHTMLDocument2* This, BSTR tag, IHTMLElement** made) {
  FakeDocument* document = DOCUMENT(This, IHTMLDocument2_iface);
  *made = NULL;
  /* A caller's creation fails with a COM error here, unlike FakeDocumentAdd, where a full array
     ends the program. */
  if (document->madeCount == kMostElements) return E_OUTOFMEMORY;
  Element* element = MakeElement(document, tag, L"");
  /* Recorded before it is handed out, so it is freed even when the caller never adds it to a list. */
  document->made[document->madeCount++] = element;
  *made = &element->IHTMLElement_iface;
  AddRefDocument(document);
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE Document3QueryInterface(IHTMLDocument3* This, REFIID iid, void** object) {
  return DocumentQuery(DOCUMENT(This, IHTMLDocument3_iface), iid, object);
}
static ULONG STDMETHODCALLTYPE Document3AddRef(IHTMLDocument3* This) {
  return AddRefDocument(DOCUMENT(This, IHTMLDocument3_iface));
}
static ULONG STDMETHODCALLTYPE Document3Release(IHTMLDocument3* This) {
  return ReleaseDocument(DOCUMENT(This, IHTMLDocument3_iface));
}
/* As a browser does: no such element is a success without an element. */
static HRESULT STDMETHODCALLTYPE Document3GetElementById(IHTMLDocument3* This, BSTR id, IHTMLElement** found) {
  FakeDocument* document = DOCUMENT(This, IHTMLDocument3_iface);
  Element* element = Find(document, id);
  *found = element ? &element->IHTMLElement_iface : NULL;
  /* No element means no reference; counting one would leave the caller something it cannot
     release. */
  if (element) AddRefDocument(document);
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE CollectionQueryInterface(IHTMLElementCollection* This, REFIID iid, void** object) {
  FakeDocument* document = DOCUMENT(This, IHTMLElementCollection_iface);
  *object = NULL;
  if (!IsEqualIID(iid, &IID_IUnknown) && !IsEqualIID(iid, &IID_IDispatch) &&
      !IsEqualIID(iid, &IID_IHTMLElementCollection))
    return E_NOINTERFACE;
  *object = This;
  AddRefDocument(document);
  return S_OK;
}
static ULONG STDMETHODCALLTYPE CollectionAddRef(IHTMLElementCollection* This) {
  return AddRefDocument(DOCUMENT(This, IHTMLElementCollection_iface));
}
static ULONG STDMETHODCALLTYPE CollectionRelease(IHTMLElementCollection* This) {
  return ReleaseDocument(DOCUMENT(This, IHTMLElementCollection_iface));
}
static HRESULT STDMETHODCALLTYPE CollectionGetLength(IHTMLElementCollection* This, LONG* length) {
  *length = DOCUMENT(This, IHTMLElementCollection_iface)->pageCount;
  return S_OK;
}
/* Only by position: name holds the index, index is empty. */
static HRESULT STDMETHODCALLTYPE CollectionItem(IHTMLElementCollection* This, VARIANT name, VARIANT index,
                                                IDispatch** item) {
  FakeDocument* document = DOCUMENT(This, IHTMLElementCollection_iface);
  *item = NULL;
  /* The position must come as a 32-bit integer variant; a lookup by name is refused, so a caller
     that tries it sees an error. */
  if (V_VT(&name) != VT_I4 || V_VT(&index) != VT_EMPTY) return E_INVALIDARG;
  /* Past the end is a success without an item: with eight elements, position 8 gives null. Callers
     must test the pointer, not just the result. */
  if (V_I4(&name) < 0 || V_I4(&name) >= document->pageCount) return S_OK;
  *item = (IDispatch*)&document->page[V_I4(&name)]->IHTMLElement_iface;
  /* The item points into the page's element, and the reference for it is counted on the document. */
  AddRefDocument(document);
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE LocationQueryInterface(IHTMLLocation* This, REFIID iid, void** object) {
  FakeDocument* document = DOCUMENT(This, IHTMLLocation_iface);
  *object = NULL;
  if (!IsEqualIID(iid, &IID_IUnknown) && !IsEqualIID(iid, &IID_IDispatch) && !IsEqualIID(iid, &IID_IHTMLLocation))
    return E_NOINTERFACE;
  *object = This;
  AddRefDocument(document);
  return S_OK;
}
static ULONG STDMETHODCALLTYPE LocationAddRef(IHTMLLocation* This) {
  return AddRefDocument(DOCUMENT(This, IHTMLLocation_iface));
}
static ULONG STDMETHODCALLTYPE LocationRelease(IHTMLLocation* This) {
  return ReleaseDocument(DOCUMENT(This, IHTMLLocation_iface));
}
/* Just notes the address: nothing is loaded, the page and ready state stay as they are, and a
   second assignment replaces the first. */
static HRESULT STDMETHODCALLTYPE LocationPutHref(IHTMLLocation* This, BSTR address) {
  FakeDocument* document = DOCUMENT(This, IHTMLLocation_iface);
  Copy(document->location, kMostText, address);
  document->hasLocation = 1;
  return S_OK;
}

/* Covers what is reached from the main interface: the elements, the ready state, the location and
   new elements. Lookup by id is in the IHTMLDocument3 table below. */
static IHTMLDocument2Vtbl g_document2 = {
    .QueryInterface = Document2QueryInterface,
    .AddRef = Document2AddRef,
    .Release = Document2Release,
    .get_all = Document2GetAll,
    .get_readyState = Document2GetReadyState,
    .get_location = Document2GetLocation,
    .createElement = Document2CreateElement,
};
static IHTMLDocument3Vtbl g_document3 = {
    .QueryInterface = Document3QueryInterface,
    .AddRef = Document3AddRef,
    .Release = Document3Release,
    .getElementById = Document3GetElementById,
};
static IHTMLElementCollectionVtbl g_collection = {
    .QueryInterface = CollectionQueryInterface,
    .AddRef = CollectionAddRef,
    .Release = CollectionRelease,
    .get_length = CollectionGetLength,
    .item = CollectionItem,
};
static IHTMLLocationVtbl g_location = {
    .QueryInterface = LocationQueryInterface,
    .AddRef = LocationAddRef,
    .Release = LocationRelease,
    .put_href = LocationPutHref,
};

FakeDocument* FakeDocumentCreate(void) {
  static int filled = 0;
  /* The tables are shared by all documents, so the first creation fills them and later ones find
     no null slot left. */
  if (!filled) {
    FillRest(&g_element, sizeof g_element);
    FillRest(&g_select, sizeof g_select);
    FillRest(&g_option, sizeof g_option);
    FillRest(&g_style, sizeof g_style);
    FillRest(&g_document2, sizeof g_document2);
    FillRest(&g_document3, sizeof g_document3);
    FillRest(&g_collection, sizeof g_collection);
    FillRest(&g_location, sizeof g_location);
    filled = 1;
  }
  /* Zeroed, so the document starts with no elements, no location and no references. */
  FakeDocument* document = (FakeDocument*)calloc(1, sizeof(FakeDocument));
  if (!document) Unexpected();
  document->IHTMLDocument2_iface.lpVtbl = &g_document2;
  document->IHTMLDocument3_iface.lpVtbl = &g_document3;
  document->IHTMLElementCollection_iface.lpVtbl = &g_collection;
  document->IHTMLLocation_iface.lpVtbl = &g_location;
  Copy(document->readyState, 16, L"complete");
  return document;
}

/* Goes by the two arrays and ignores the count, so interface pointers and texts obtained earlier
   must not be used afterwards. The tests read the count before they call this. */
void FakeDocumentDestroy(FakeDocument* document) {
  if (!document) return;
  for (int i = 0; i < document->pageCount; ++i) free(document->page[i]);
  for (int i = 0; i < document->madeCount; ++i) free(document->made[i]);
  free(document);
}

void FakeDocumentAdd(FakeDocument* document, const wchar_t* tag, const wchar_t* id) {
  /* There is no result to report a full page with, so the 65th element stops the test program. */
  if (document->pageCount == kMostElements) Unexpected();
  document->page[document->pageCount++] = MakeElement(document, tag, id);
}

void FakeDocumentSetReadyState(FakeDocument* document, const wchar_t* state) { Copy(document->readyState, 16, state); }

/* On a new document the count goes from 0 to 1; the caller's Release has to bring it back before
   the count can read zero. */
IUnknown* FakeDocumentObject(FakeDocument* document) {
  AddRefDocument(document);
  return (IUnknown*)&document->IHTMLDocument2_iface;
}

long FakeDocumentReferences(const FakeDocument* document) { return document->references; }

/* Null stands for an unknown id as well as for an element left alone. The text returned is the
   element's own buffer: it changes with the next assignment and ends with the document. */
const wchar_t* FakeDocumentInnerHtml(const FakeDocument* document, const wchar_t* id) {
  const Element* element = Find(document, id);
  return element && element->hasInnerHtml ? element->innerHtml : NULL;
}

const wchar_t* FakeDocumentDisplay(const FakeDocument* document, const wchar_t* id) {
  const Element* element = Find(document, id);
  return element && element->hasDisplay ? element->display : NULL;
}

const wchar_t* FakeDocumentOptions(const FakeDocument* document, const wchar_t* id) {
  const Element* element = Find(document, id);
  return element && element->hasOptions ? element->options : NULL;
}

const wchar_t* FakeDocumentValue(const FakeDocument* document, const wchar_t* id) {
  const Element* element = Find(document, id);
  /* Either flag is enough, because SelectAdd makes the first option the value without setting
     hasValue. */
  return element && (element->hasValue || element->hasOptions) ? element->value : NULL;
}

/* Takes the same path as a value set through the select interface, so an unknown value clears the
   choice here too. An unknown id is ignored. */
void FakeDocumentChoose(FakeDocument* document, const wchar_t* id, const wchar_t* value) {
  Element* element = Find(document, id);
  if (element) Choose(element, value);
}

const wchar_t* FakeDocumentLocation(const FakeDocument* document) {
  return document->hasLocation ? document->location : NULL;
}
