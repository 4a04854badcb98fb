// CLayoutImport: brings a layout from outside into the data folder's "Imported\" folder, where
// the layout index finds it: a plain ".wdf" file is copied; a layout package ("WRC0") may carry
// a layout, its pictures (into "Imported\Views\") and a competition record.
//
//   CLayoutImport import(app, port);
//   const int result = import.ImportPackage(owner, path);
//   if (!import.GetPath().IsEmpty()) load it;  (bit 0 of result: a competition came with it)
//
// Package: a 16-byte header ("WRC0", a zero word, 8 bytes unread), then records of a 16-byte
// header (type, payload length, 8 bytes unread) and the payload. Types: 1 the next layout's file
// name, 2 the layout's bytes, 3 the next picture's file name, 4 the picture's bytes, 5 the
// 20-byte competition record; other types are skipped.
//
// Names come from outside: only the last component is kept, and a name that holds "..", a drive,
// is empty, "." or of 260 characters or more is refused and reported, so nothing is written
// outside "Imported\".
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/cstring.h"

class CAppData;

// The package as it is read, from its start.
class PackageStream {
 public:
  virtual ~PackageStream() = default;
  // Up to size bytes into out; fewer only at the end of the package (or when it fails).
  virtual std::size_t Read(void* out, std::size_t size) = 0;
};

// What the import needs of the program around it.
class LayoutImportPort {
 public:
  virtual ~LayoutImportPort() = default;
  // The package file for reading; none with the system's error number in error.
  virtual std::unique_ptr<PackageStream> OpenPackage(const CString& path, int* error) = 0;
  // A package's text from the thread's ANSI code page.
  virtual CString FromAnsi(std::string_view bytes) = 0;
  // The open-file dialog of the title and filter ('|' separated pairs); false when cancelled.
  virtual bool ChooseFile(void* owner, const CString& title, const CString& filter, CString* path) = 0;
  // Hands the competition record to the competition store with its layout; false when the store
  // already holds that competition.
  virtual bool AddCompetition(const std::uint8_t (&record)[20], const CString& layoutPath) = 0;
};

class CLayoutImport {
 public:
  static constexpr std::size_t kChunk = 16384;
  static constexpr int kCancelled = -1;

  CLayoutImport(CAppData& app, LayoutImportPort& port) : m_app(app), m_port(port) {}

  // The file dialog, then the copy (a ".wdf" file) or the package import; kCancelled when the
  // dialog is cancelled.
  int Import(void* owner);
  // 1 when the package held a competition record, else 0 (also after a failure, which a box
  // reports); the path is set when a layout was written.
  int ImportPackage(void* owner, const CString& packagePath);
  // 0 when copied (the path is set), else the system's error number.
  int CopyIntoImported(void* owner, const CString& filePath);

  const CString& GetPath() const { return m_path; }

 private:
  enum Icon : unsigned { kWarning = 0x30, kInformation = 0x40 };
  void ShowBox(void* owner, unsigned text, unsigned icon, const CString& item2, const CString& item3);
  // One text payload of length bytes; false when the package ends first. A text over 259
  // characters is skipped unread and gives false in fits.
  bool ReadPackageText(PackageStream& stream, std::uint32_t length, CString* text, bool* fits);
  // The payload into the target; 0, or the error number of writing the target (the payload is
  // read past then too).
  int WritePackagePayload(PackageStream& stream, std::uint32_t length, const CString& target);
  bool Skip(PackageStream& stream, std::uint64_t length);

  CAppData& m_app;
  LayoutImportPort& m_port;
  CString m_path;
  CString m_packagePath;
};

// The last component of a name from outside (split at '\' and '/'); empty when it is refused:
// empty, ".", "..", holding a ".." component or a drive, or of 260 characters or more.
CString ImportedFileName(const CString& name);
