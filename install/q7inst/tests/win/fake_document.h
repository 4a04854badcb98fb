/* A page's HTML document as the web browser control would hand it out, for the page host's tests
   where the control shows no pages: the document, its elements, their styles, a select list and
   its options, the element collection and the location, each answering only what the page host
   asks of it. Written in C over the headers' C declarations of the interfaces, so that only the
   slots used need a body; a call of any other method ends the test program with a message. */
#pragma once

#include <windows.h>
#include <objbase.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct FakeDocument FakeDocument;

/* A document in the state "complete", without elements. */
FakeDocument* FakeDocumentCreate(void);
/* Frees everything, whatever references are still held. */
void FakeDocumentDestroy(FakeDocument* document);
/* Adds an element (id may be empty) at the end of the page. */
void FakeDocumentAdd(FakeDocument* document, const wchar_t* tag, const wchar_t* id);
void FakeDocumentSetReadyState(FakeDocument* document, const wchar_t* state);
/* The document's IHTMLDocument2, with a reference for the caller. */
IUnknown* FakeDocumentObject(FakeDocument* document);
/* References held on the document and all its objects. */
long FakeDocumentReferences(const FakeDocument* document);

/* What was done to an element (null when nothing was): its inner HTML, its display style, a
   select list's options ("text=value;" each) and value. */
const wchar_t* FakeDocumentInnerHtml(const FakeDocument* document, const wchar_t* id);
const wchar_t* FakeDocumentDisplay(const FakeDocument* document, const wchar_t* id);
const wchar_t* FakeDocumentOptions(const FakeDocument* document, const wchar_t* id);
const wchar_t* FakeDocumentValue(const FakeDocument* document, const wchar_t* id);
/* A select list's value as the user sets it: one of its options' values. */
void FakeDocumentChoose(FakeDocument* document, const wchar_t* id, const wchar_t* value);
/* The address the location was set to, or null. */
const wchar_t* FakeDocumentLocation(const FakeDocument* document);

#ifdef __cplusplus
}
#endif
