// FakeEngine: a stand-in for the engine library in native tests of the front-end. It is the
// binding's SimulatorPlatform: loading "VKGraph.dll" gives a library whose entries are recording
// functions of the fake (one per entry of VKGRAPH_ENTRIES, with the export's own type); each call
// is kept with its arguments (numbers, and the bytes a record pointer points at) and answered by
// a handler of the test, else by a scripted number (0; VKVersion 0x40045).
//
//   vk::testing::FakeEngine engine;                 // one at a time
//   engine.Remove(Entry::VKRenderEx);               // the library lacks it
//   engine.On<Entry::VKSimOpen>([](uint16_t mode, SimOpenRecord* r, SimEventCallback cb) {
//     r->imagerCount = 2;
//     return uint16_t(0);
//   });
//   CVKGraphFunc binding(app, engine);
//   binding.Load();
//   EXPECT_EQ(engine.Names(), (std::vector<std::string>{"VKSimOpen", ...}));
//
// It also posts window messages into a list, converts text to a code page of ASCII and Latin-1,
// tells the time the test sets, and holds profile files in memory by path.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "simulator/simulator_platform.h"
#include "simulator/vkgraph_entries.h"
#include "simulator_test_support.h"
#include "vkgraph.h"

namespace vk::testing {

enum class Entry {
#define VK_FAKE_ENUM(name, operation, required, forwarding) name,
  VKGRAPH_ENTRIES(VK_FAKE_ENUM)
#undef VK_FAKE_ENUM
      kCount
};

template <Entry E>
struct EntryTraits;
#define VK_FAKE_TRAITS(name, operation, required, forwarding) \
  template <>                                                 \
  struct EntryTraits<Entry::name> {                           \
    using Function = decltype(&::name);                       \
    static constexpr const char* kName = #name;               \
  };
VKGRAPH_ENTRIES(VK_FAKE_TRAITS)
#undef VK_FAKE_TRAITS

// One argument of a call as it was made.
struct FakeArg {
  std::uint64_t value = 0;          // integers, handles, addresses
  double real = 0;                  // floats
  std::vector<std::uint8_t> bytes;  // what a record pointer pointed at (its type's size)
  std::string text;                 // what a char pointer pointed at
};

struct FakeCall {
  Entry entry;
  std::string name;
  std::vector<FakeArg> args;
};

template <class T, class = void>
struct IsComplete : std::false_type {};
template <class T>
struct IsComplete<T, std::void_t<decltype(sizeof(T))>> : std::true_type {};

template <class T>
FakeArg DescribeArg(T v) {
  FakeArg a;
  if constexpr (std::is_floating_point_v<T>) {
    a.real = v;
  } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    a.value = static_cast<std::uint64_t>(v);
  } else if constexpr (std::is_pointer_v<T>) {
    a.value = reinterpret_cast<std::uintptr_t>(v);
    using P = std::remove_cv_t<std::remove_pointer_t<T>>;
    if constexpr (std::is_same_v<P, char>) {
      if (v) a.text = v;
    } else if constexpr (std::is_object_v<P> && IsComplete<P>::value) {
      if (v) {
        const auto* b = reinterpret_cast<const std::uint8_t*>(v);
        a.bytes.assign(b, b + sizeof(P));
      }
    }
  }
  return a;
}

class FakeEngine : public SimulatorPlatform {
 public:
  FakeEngine() {
    Current() = this;
    m_answers[static_cast<int>(Entry::VKVersion)] = 0x40045;
  }
  ~FakeEngine() override {
    if (Current() == this) Current() = nullptr;
  }
  FakeEngine(const FakeEngine&) = delete;
  FakeEngine& operator=(const FakeEngine&) = delete;

  static FakeEngine*& Current() {
    static FakeEngine* current = nullptr;
    return current;
  }

  // ---- the library ----
  CString programFolder = L"C:\\Program Files\\Velkora\\";
  bool loadFails = false;
  std::vector<CString> loads;  // the paths the loader was given
  int frees = 0;

  void Remove(Entry e) { m_removed[static_cast<int>(e)] = true; }
  void Answer(Entry e, std::uint32_t answer) { m_answers[static_cast<int>(e)] = answer; }
  // A handler with the export's own arguments; its result is the answer.
  template <Entry E, class F>
  void On(const F& handler) {
    using Fn = typename EntryTraits<E>::Function;
    m_handlers[static_cast<int>(E)] = std::make_shared<HandlerOf<Fn>>(std::function<Signature<Fn>>(handler));
  }

  std::vector<FakeCall> Calls() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_calls;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const FakeCall& c : Calls()) names.push_back(c.name);
    return names;
  }
  std::vector<FakeCall> CallsOf(Entry e) const {
    std::vector<FakeCall> out;
    for (const FakeCall& c : Calls())
      if (c.entry == e) out.push_back(c);
    return out;
  }
  void ClearCalls() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_calls.clear();
  }

  // ---- the platform ----
  RecordingPoster poster;
  SimulatorPlatform::LocalTime now{2026, 12, 13, 9, 5, 7};
  std::map<std::wstring, std::shared_ptr<MemoryProfileFile>> profiles;

  CString ProgramFolder() override { return programFolder; }
  void* LoadModule(const CString& path) override {
    loads.push_back(path);
    return loadFails ? nullptr : reinterpret_cast<void*>(&m_module);
  }
  void* ModuleEntry(void* module, const char* name) override {
    if (module != &m_module) return nullptr;
    for (int i = 0; i < static_cast<int>(Entry::kCount); ++i)
      if (std::strcmp(EntryNames()[i], name) == 0 && i != static_cast<int>(Entry::VKSimSaveMemory))
        return m_removed[i] ? nullptr : Addresses()[i];
    return nullptr;
  }
  void* ModuleEntryByOrdinal(void* module, unsigned ordinal) override {
    const int i = static_cast<int>(Entry::VKSimSaveMemory);
    if (module != &m_module || ordinal != kSaveMemoryOrdinal || m_removed[i]) return nullptr;
    return Addresses()[i];
  }
  void ReleaseModule(void*) override { ++frees; }
  bool PostWindowMessage(void* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override {
    return poster.PostWindowMessage(window, message, wParam, lParam);
  }
  // A code page of ASCII and Latin-1: other characters have no exact form.
  bool ToAnsi(const CString& text, std::string& bytes) override {
    bytes.clear();
    for (wchar_t c : text.View()) {
      if (static_cast<unsigned>(c) > 0xFF) return false;
      bytes += static_cast<char>(c);
    }
    return true;
  }
  // The engine's texts read as Latin-1, the code page ToAnsi writes.
  CString FromAnsi(const char* bytes) override {
    CString text;
    for (const char* p = bytes; p != nullptr && *p != 0; ++p)
      text += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return text;
  }
  LocalTime Now() override { return now; }
  std::unique_ptr<ProfileFile> OpenProfile(const CString& path) override {
    auto it = profiles.find(path.ToStdWString());
    if (it == profiles.end()) return std::make_unique<MemoryProfileFile>();
    return std::make_unique<SharedProfile>(it->second);
  }

  // ---- reached by the recording entries ----
  template <Entry E, class R, class... A>
  R Dispatch(A... a) {
    constexpr int i = static_cast<int>(E);
    std::shared_ptr<void> handler;
    std::uint32_t answer;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_calls.push_back({E, EntryTraits<E>::kName, {DescribeArg(a)...}});
      handler = m_handlers[i];
      answer = m_answers[i];
    }
    if (handler) return static_cast<HandlerOf<typename EntryTraits<E>::Function>*>(handler.get())->call(a...);
    return static_cast<R>(answer);
  }

 private:
  template <class Fn>
  struct SignatureOf;
  template <class R, class... A>
  struct SignatureOf<R(VKAPI*)(A...)> {
    using type = R(A...);
  };
  template <class Fn>
  using Signature = typename SignatureOf<Fn>::type;
  template <class Fn>
  struct HandlerOf;
  template <class R, class... A>
  struct HandlerOf<R(VKAPI*)(A...)> {
    explicit HandlerOf(std::function<R(A...)> f) : call(std::move(f)) {}
    std::function<R(A...)> call;
  };

  class SharedProfile : public ProfileFile {
   public:
    explicit SharedProfile(std::shared_ptr<MemoryProfileFile> file) : m_file(std::move(file)) {}
    CString ReadString(const wchar_t* s, const wchar_t* k, const wchar_t* f) override {
      return m_file->ReadString(s, k, f);
    }
    bool WriteString(const wchar_t* s, const wchar_t* k, const wchar_t* v) override {
      return m_file->WriteString(s, k, v);
    }
    bool RemoveKey(const wchar_t* s, const wchar_t* k) override { return m_file->RemoveKey(s, k); }
    std::vector<CString> SectionKeys(const wchar_t* s) override { return m_file->SectionKeys(s); }

   private:
    std::shared_ptr<MemoryProfileFile> m_file;
  };

  static const std::array<const char*, static_cast<int>(Entry::kCount)>& EntryNames();
  static const std::array<void*, static_cast<int>(Entry::kCount)>& Addresses();

  int m_module = 0;
  mutable std::mutex m_lock;
  std::vector<FakeCall> m_calls;
  std::array<bool, static_cast<int>(Entry::kCount)> m_removed{};
  std::array<std::uint32_t, static_cast<int>(Entry::kCount)> m_answers{};
  std::array<std::shared_ptr<void>, static_cast<int>(Entry::kCount)> m_handlers{};
};

// The recording entry of each export: the export's own type, reaching the current fake.
template <Entry E, class Fn = typename EntryTraits<E>::Function>
struct FakeEntry;
template <Entry E, class R, class... A>
struct FakeEntry<E, R(VKAPI*)(A...)> {
  static R VKAPI Call(A... a) { return FakeEngine::Current()->template Dispatch<E, R, A...>(a...); }
};

inline const std::array<const char*, static_cast<int>(Entry::kCount)>& FakeEngine::EntryNames() {
  static const std::array<const char*, static_cast<int>(Entry::kCount)> names = {
#define VK_FAKE_NAME(name, operation, required, forwarding) #name,
      VKGRAPH_ENTRIES(VK_FAKE_NAME)
#undef VK_FAKE_NAME
  };
  return names;
}

inline const std::array<void*, static_cast<int>(Entry::kCount)>& FakeEngine::Addresses() {
  static const std::array<void*, static_cast<int>(Entry::kCount)> addresses = {
#define VK_FAKE_ADDRESS(name, operation, required, forwarding) reinterpret_cast<void*>(&FakeEntry<Entry::name>::Call),
      VKGRAPH_ENTRIES(VK_FAKE_ADDRESS)
#undef VK_FAKE_ADDRESS
  };
  return addresses;
}

}  // namespace vk::testing
